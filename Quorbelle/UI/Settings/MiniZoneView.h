#pragma once
// Paints a `MiniZone`: a faint rounded background with the lit range in the accent colour.
// It has no size of its own; its caller sets one.
#include "Quorbelle/Settings/MiniZone.h"

#include <QWidget>

namespace qb {

class MiniZoneView : public QWidget {
    Q_OBJECT
public:
    explicit MiniZoneView(MiniZone zone = {}, QWidget* parent = nullptr);
    void setZone(MiniZone zone);
    const MiniZone& zone() const { return zone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MiniZone zone_;
};

} // namespace qb
