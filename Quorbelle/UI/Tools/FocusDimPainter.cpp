#include "Quorbelle/UI/Tools/FocusDimPainter.h"

#include "Quorbelle/Tools/FocusMode.h"

#include <QPainter>

namespace qb {

QPainterPath focusDimPath(const FocusDim& dim, QSizeF size) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), size));
    if (auto hole = dim.holeInPanel())
        path.addRoundedRect(QRectF(hole->x(), hole->y(), hole->width(), hole->height()), FocusDim::kCornerRadius,
                            FocusDim::kCornerRadius);
    return path;
}

void paintFocusDim(QPainter& painter, const FocusDim& dim, const PanelEnvironment& environment, QSizeF size) {
    (void)environment;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(focusDimPath(dim, size), QColor::fromRgbF(0, 0, 0, float(dim.alpha())));
    painter.restore();
}

} // namespace qb
