#include "WindowCore/ShapePlacer.h"

#include "WindowCore/Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qb::ShapePlacer {

double pointsPerMillimetre(const Display& display) {
    const double mm = display.fingerprint.widthMM;
    if (mm > 0) return display.frame.width() / mm;
    return kFallbackPointsPerMillimetre;
}

namespace {
double usableWidth(AppShape shape, const ShapeWidths& widths) {
    double mm = widths.width(shape);
    if (!(mm > 0) || !std::isfinite(mm)) mm = ShapeWidths{}.width(shape);
    return mm;
}

double zoneScore(AppShape shape, double w, double h, double target) {
    if (shape == AppShape::canvas) return -w - 0.01 * h;
    const double lo = 0.75 * target, hi = 1.35 * target;
    if (w < lo) return 10 + (lo - w) / lo;
    if (w > hi) return 1 + 0.2 * (w - hi) / hi;
    return std::fabs(w - target) / target;
}

double centreDistance(const Rect& a, const Rect& b) {
    const double dx = a.midX() - b.midX(), dy = a.midY() - b.midY();
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

Rect frame(AppShape shape, const Display& display, const GridSpec& grid, const ShapeWidths& widths,
           const Rect& windowFrame) {
    const Rect& v = display.visibleFrame;
    const double p = pointsPerMillimetre(display);

    if (shape == AppShape::utility) {
        const double u = p * usableWidth(shape, widths);
        const double w = std::min(v.width(), u);
        const double h = std::min(v.height(), 0.75 * u);
        return Geometry::rounded(Rect(v.midX() - w / 2, v.midY() - h / 2, w, h));
    }

    const double target = p * usableWidth(shape, widths);
    const auto zones = grid.zones();
    if (zones.empty()) return v;

    std::vector<Rect> frames;
    frames.reserve(zones.size());
    const auto edges = GridLayout::edges(grid, v);
    for (const auto& zone : zones) frames.push_back(GridLayout::frame(zone.cells, edges, v));

    size_t best = 0;
    double bestScore = zoneScore(shape, frames[0].width(), frames[0].height(), target);
    for (size_t i = 1; i < frames.size(); ++i) {
        const Rect& f = frames[i];
        const Rect& b = frames[best];
        const double score = zoneScore(shape, f.width(), f.height(), target);
        bool take;
        if (std::fabs(score - bestScore) > 0.02) take = score < bestScore;
        else if (f.height() != b.height()) take = f.height() > b.height();
        else take = centreDistance(f, windowFrame) < centreDistance(b, windowFrame);
        if (take) {
            best = i;
            bestScore = score;
        }
    }

    Rect result = frames[best];
    if (shape != AppShape::canvas && result.width() > 1.35 * target) {
        const Rect& b = frames[best];
        const double t = grid.margin + grid.gap + 1;
        const bool left = b.minX() - v.minX() <= t;
        const bool right = v.maxX() - b.maxX() <= t;
        double x;
        if (left && !right) x = b.minX();
        else if (right && !left) x = b.maxX() - target;
        else x = b.midX() - target / 2;
        result = Rect(x, b.minY(), target, b.height());
    }
    return Geometry::rounded(result);
}

} // namespace qb::ShapePlacer
