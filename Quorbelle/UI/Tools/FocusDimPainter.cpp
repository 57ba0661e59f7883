#include "Quorbelle/UI/Tools/FocusDimPainter.h"

#include "Quorbelle/Tools/FocusMode.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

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

SolidLook focusDimSolid(const FocusDim& dim, const PanelEnvironment& environment, QSizeF size, bool composited,
                        int cutUnit) {
    (void)environment;
    const int width = int(std::ceil(size.width())), height = int(std::ceil(size.height()));
    SolidLook look;
    if (composited) {
        look.region = QRegion(0, 0, width, height);
        look.color = QColor::fromRgbF(0, 0, 0, float(std::clamp(dim.alpha(), 0.0, 1.0)));
    } else {
        // Rows top to bottom, each a band of its own: already in the region's order.
        std::vector<QRect> rows;
        const int unit = std::max(1, cutUnit);
        for (int row = 0; row * unit < height; ++row)
            if (isDimScreenRow(row, dim.alpha())) rows.emplace_back(0, row * unit, width, std::min(unit, height - row * unit));
        look.region.setRects(rows.data(), int(rows.size()));
        look.color = Qt::black;
    }
    if (auto hole = dim.holeInPanel()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(hole->x(), hole->y(), hole->width(), hole->height()), FocusDim::kCornerRadius,
                            FocusDim::kCornerRadius);
        look.region -= QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
    }
    return look;
}

} // namespace qb
