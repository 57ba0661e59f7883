#pragma once
// Paints a `ZoneThumbnail`: every block of the grid, the zone's in the accent colour.
#include "Quorbelle/Editor/ZoneThumbnail.h"

#include <QWidget>

namespace qb {

class ZoneThumbnailView : public QWidget {
    Q_OBJECT
public:
    explicit ZoneThumbnailView(ZoneThumbnail thumbnail = {}, QWidget* parent = nullptr);
    void setThumbnail(ZoneThumbnail thumbnail);
    const ZoneThumbnail& thumbnail() const { return thumbnail_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZoneThumbnail thumbnail_;
};

} // namespace qb
