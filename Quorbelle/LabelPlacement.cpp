#include "Quorbelle/LabelPlacement.h"

#include <cmath>

namespace qb::labelplacement {

Size estimate(const std::string& text, double fontSize) {
    size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;  // UTF-8 lead bytes only
    return {0.6 * fontSize * double(characters), std::ceil(1.3 * fontSize)};
}

namespace {

std::optional<Rect> placeInColumn(Size size, const Rect& area, const std::vector<Rect>& obstacles, double step, double x) {
    const double centre = area.midY() - size.height / 2;
    const double top = area.minY(), bottom = area.maxY() - size.height;
    auto free = [&](double y) {
        const Rect r(x, y, size.width, size.height);
        for (const Rect& o : obstacles)
            if (r.intersects(o)) return false;
        return true;
    };
    // Nearest to the centre first, up before down at the same distance.
    for (double d = 0;; d += step) {
        const bool upInside = centre - d >= top, downInside = centre + d <= bottom;
        if (!upInside && !downInside) break;
        if (upInside && free(centre - d)) return Rect(x, centre - d, size.width, size.height);
        if (downInside && d > 0 && free(centre + d)) return Rect(x, centre + d, size.width, size.height);
    }
    return std::nullopt;
}

bool fits(Size size, const Rect& area, double step) {
    // An area inset past its own size has none.
    if (area.size.width < 0 || area.size.height < 0) return false;
    return size.width <= area.width() && size.height <= area.height() && step > 0;
}

} // namespace

std::optional<Rect> place(Size size, const Rect& area, const std::vector<Rect>& obstacles, double step) {
    if (!fits(size, area, step)) return std::nullopt;
    return placeInColumn(size, area, obstacles, step, area.midX() - size.width / 2);
}

std::optional<Rect> placeAnywhere(Size size, const Rect& area, const std::vector<Rect>& obstacles, double step) {
    if (!fits(size, area, step)) return std::nullopt;
    const double centre = area.midX() - size.width / 2;
    const double left = area.minX(), right = area.maxX() - size.width;
    // Nearest to the centre first, left before right at the same distance.
    for (double d = 0;; d += step) {
        const bool leftInside = centre - d >= left, rightInside = centre + d <= right;
        if (!leftInside && !rightInside) break;
        if (leftInside)
            if (auto r = placeInColumn(size, area, obstacles, step, centre - d)) return r;
        if (rightInside && d > 0)
            if (auto r = placeInColumn(size, area, obstacles, step, centre + d)) return r;
    }
    return std::nullopt;
}

} // namespace qb::labelplacement
