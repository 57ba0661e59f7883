#include "WindowCore/Geometry.h"

#include <algorithm>
#include <cmath>

namespace qb::Geometry {

Rect flipped(const Rect& r, double primaryHeight) {
    return {r.minX(), primaryHeight - r.maxY(), r.width(), r.height()};
}

double primaryHeight(const std::vector<Display>& displays) {
    for (const auto& d : displays)
        if (d.frame.origin.x == 0 && d.frame.origin.y == 0) return d.frame.height();
    // Without the primary display in the list, the first one stands in for it.
    return displays.empty() ? 0 : displays.front().frame.height();
}

Rect rounded(const Rect& r) {
    // Edges, not sizes, are rounded so that neighbouring frames meet without gaps.
    double x0 = std::round(r.minX()), y0 = std::round(r.minY());
    double x1 = std::round(r.maxX()), y1 = std::round(r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Size clampedSize(Size size, const Rect& r) {
    return {std::min(size.width, r.width()), std::min(size.height, r.height())};
}

static bool displayOrder(const Display& a, const Display& b) {
    if (a.frame.minX() != b.frame.minX()) return a.frame.minX() < b.frame.minX();
    return a.frame.maxY() > b.frame.maxY();
}

void sortDisplays(std::vector<Display>& displays) {
    std::stable_sort(displays.begin(), displays.end(), displayOrder);
}

std::vector<Display> sortedDisplays(std::vector<Display> displays) {
    sortDisplays(displays);
    return displays;
}

std::optional<Display> display(const Rect& screenRect, const std::vector<Display>& displays) {
    if (displays.empty()) return std::nullopt;

    const Display* best = nullptr;
    double bestArea = 0;
    for (const auto& d : displays) {
        Rect i = d.frame.intersection(screenRect);
        double area = i.width() * i.height();
        // Only a strictly larger overlap replaces the best: ties go to the earlier display.
        if (!best || area > bestArea) {
            best = &d;
            bestArea = area;
        }
    }
    if (bestArea > 0) return *best;

    // Off every display: the nearest centre, the earlier one on equal distances.
    best = nullptr;
    double bestDistance = 0;
    for (const auto& d : displays) {
        double distance = std::hypot(d.frame.midX() - screenRect.midX(), d.frame.midY() - screenRect.midY());
        if (!best || distance < bestDistance) {
            best = &d;
            bestDistance = distance;
        }
    }
    return *best;
}

} // namespace qb::Geometry
