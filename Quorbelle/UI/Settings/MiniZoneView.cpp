#include "Quorbelle/UI/Settings/MiniZoneView.h"

#include "Quorbelle/UI/Styles.h"

#include <QPainter>

namespace qb {

MiniZoneView::MiniZoneView(MiniZone zone, QWidget* parent) : QWidget(parent), zone_(std::move(zone)) {}

void MiniZoneView::setZone(MiniZone zone) {
    if (zone.spec == zone_.spec && zone.cells == zone_.cells) return;
    zone_ = std::move(zone);
    update();
}

void MiniZoneView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(styles::quaternary(this));
    p.drawRoundedRect(QRectF(rect()), MiniZone::kCornerRadius, MiniZone::kCornerRadius);
    const Rect lit = zone_.litRect(Size{double(width()), double(height())});
    p.setBrush(styles::accent(this));
    p.drawRoundedRect(QRectF(lit.minX(), lit.minY(), lit.width(), lit.height()), MiniZone::kLitCornerRadius,
                      MiniZone::kLitCornerRadius);
}

} // namespace qb
