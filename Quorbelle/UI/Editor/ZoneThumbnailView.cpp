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

void paintZoneThumbnail(QPainter& p, const QRectF& rect, const GridSpec& spec, const CellRange& cells,
                        const QWidget* palette) {
    p.save();
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(styles::quaternary(palette));
    p.drawRoundedRect(QRectF(0, 0, rect.width(), rect.height()), ZoneThumbnail::kCornerRadius,
                      ZoneThumbnail::kCornerRadius);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor lit = styles::accent(palette), unlit = styles::secondary(palette, 0.25);
    for (const auto& cell : ZoneThumbnail::cellRects(spec, cells, Size{rect.width(), rect.height()}))
        p.fillRect(QRectF(cell.frame.minX(), cell.frame.minY(), cell.frame.width(), cell.frame.height()),
                   cell.lit ? lit : unlit);
    p.restore();
}

void ZoneThumbnailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintZoneThumbnail(p, QRectF(rect()), thumbnail_.spec, thumbnail_.cells, this);
}

} // namespace qb
