#include "Quorbelle/LabelPlacement.h"

#include <cmath>

namespace qb::labelplacement {

Size estimate(const std::string& text, double fontSize) {
    size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;  // UTF-8 lead bytes only
    return {0.6 * fontSize * double(characters), std::ceil(1.3 * fontSize)};
}

std::optional<Rect> place(Size size, const Rect& area, const std::vector<Rect>& obstacles, double step) {
    // An area inset past its own size has none.
    if (area.size.width < 0 || area.size.height < 0) return std::nullopt;
    if (size.width > area.width() || size.height > area.height() || step <= 0) return std::nullopt;
    const double x = area.midX() - size.width / 2;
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

} // namespace qb::labelplacement
