#include "Quorbelle/UI/Tools/FocusDimPainter.h"

#include "Quorbelle/Tools/FocusMode.h"

#include <QPainter>

#include <cmath>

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

bool isDimScreenRow(int y, double alpha) {
    static constexpr int kOrder[kDimScreenPeriod] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int phase = ((y % kDimScreenPeriod) + kDimScreenPeriod) % kDimScreenPeriod;
    return (kOrder[phase] + 0.5) / kDimScreenPeriod < alpha;
}

void paintFocusDimScreen(QPainter& painter, const FocusDim& dim, const PanelEnvironment& environment, QSizeF size) {
    (void)environment;
    painter.save();
    // Crisp edges: the picture becomes the window's shape, pixel by pixel.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int width = int(std::ceil(size.width())), height = int(std::ceil(size.height()));
    for (int y = 0; y < height; ++y)
        if (isDimScreenRow(y, dim.alpha())) painter.fillRect(QRect(0, y, width, 1), Qt::black);
    if (auto hole = dim.holeInPanel()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(hole->x(), hole->y(), hole->width(), hole->height()), FocusDim::kCornerRadius,
                            FocusDim::kCornerRadius);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(path, Qt::transparent);
    }
    painter.restore();
}

} // namespace qb
