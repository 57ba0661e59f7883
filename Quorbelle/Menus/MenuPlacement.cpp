#include "Quorbelle/Menus/MenuPlacement.h"

#include <algorithm>

namespace qb::menuplacement {

namespace {
// A position along one axis that keeps the length inside [low, high] where it can.
double within(double at, double length, double low, double high) {
    return std::max(low, std::min(at, high - length));
}
} // namespace

Rect place(const Rect& icon, Size menu, const Rect& area) {
    // From an icon on the right of the screen the menu hangs to the left, edges aligned.
    const bool fromRight = icon.midX() > area.midX();
    const double x = within(fromRight ? icon.maxX() - menu.width : icon.minX(), menu.width, area.minX(), area.maxX());
    if (icon.maxY() + menu.height <= area.maxY()) return Rect(x, icon.maxY(), menu.width, menu.height);
    if (icon.minY() - menu.height >= area.minY()) return Rect(x, icon.minY() - menu.height, menu.width, menu.height);
    const double roomRight = area.maxX() - icon.maxX(), roomLeft = icon.minX() - area.minX();
    const double height = std::min(menu.height, area.height());
    const double y = within(icon.minY(), height, area.minY(), area.maxY());
    const bool right = roomRight >= roomLeft;
    const double side = right ? icon.maxX() : icon.minX() - menu.width;
    return Rect(side, y, menu.width, height);
}

double submenuX(const Rect& proposed, const Rect& parent, const std::vector<Rect>& openMenus, const Rect& area) {
    auto coversOne = [&](const Rect& r) {
        for (const Rect& open : openMenus)
            if (r.intersects(open)) return true;
        return false;
    };
    if (!coversOne(proposed)) return proposed.minX();
    for (double x : {parent.minX() - proposed.width(), parent.maxX()}) {
        const Rect there(x, proposed.minY(), proposed.width(), proposed.height());
        if (x >= area.minX() && there.maxX() <= area.maxX() && !coversOne(there)) return x;
    }
    return proposed.minX();
}

} // namespace qb::menuplacement
