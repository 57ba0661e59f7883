#pragma once
// An on/off switch: a rounded track with a round knob that sits right, on the accent colour,
// while on. A check box underneath, so it toggles, takes Space and reports as a check box;
// only its drawing and size differ. Its text, if any, is the accessible name, not drawn.
#include <QCheckBox>

namespace qb {

class SwitchButton : public QCheckBox {
public:
    static constexpr int kTrackWidth = 32, kTrackHeight = 18;

    explicit SwitchButton(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace qb
