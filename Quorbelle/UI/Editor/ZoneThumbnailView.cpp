#include "Quorbelle/UI/Editor/ZoneThumbnailView.h"

#include "Quorbelle/UI/Styles.h"

#include <QPainter>

namespace qb {

ZoneThumbnailView::ZoneThumbnailView(ZoneThumbnail thumbnail, QWidget* parent)
    : QWidget(parent), thumbnail_(std::move(thumbnail)) {}

void ZoneThumbnailView::setThumbnail(ZoneThumbnail thumbnail) {
    if (thumbnail.spec == thumbnail_.spec && thumbnail.cells == thumbnail_.cells && thumbnail.aspect == thumbnail_.aspect)
        return;
    thumbnail_ = std::move(thumbnail);
    update();
}

void ZoneThumbnailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(styles::quaternary(this));
    p.drawRoundedRect(QRectF(rect()), ZoneThumbnail::kCornerRadius, ZoneThumbnail::kCornerRadius);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor lit = styles::accent(this), unlit = styles::secondary(this, 0.25);
    for (const auto& cell : thumbnail_.cellRects(Size{double(width()), double(height())}))
        p.fillRect(QRectF(cell.frame.minX(), cell.frame.minY(), cell.frame.width(), cell.frame.height()),
                   cell.lit ? lit : unlit);
}

} // namespace qb
