#pragma once
// Paints a `ZoneThumbnail`: every block of the grid, the zone's in the accent colour.
#include "Quorbelle/Editor/ZoneThumbnail.h"

#include <QRectF>
#include <QWidget>

class QPainter;

namespace qb {

// Paints the thumbnail of the range on the grid into the rectangle, in the colours of the
// widget's palette.
void paintZoneThumbnail(QPainter& painter, const QRectF& rect, const GridSpec& spec, const CellRange& cells,
                        const QWidget* palette);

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
