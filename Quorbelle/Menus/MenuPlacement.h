#pragma once
// Where the program's menu opens from the icon that opened it: below the icon, else above
// it, else beside it, so that it never covers the icon; under or over it, an edge aligned
// with the icon's on the icon's side of the screen. Rectangles are in screen points,
// y down.
#include "Platform/Types.h"

#include <vector>

namespace qb::menuplacement {

// The menu's frame on the screen's usable area. Where the menu fits nowhere whole, it
// stands beside the icon, on the side with more room, from the area's top and as tall as
// the area: it scrolls.
Rect place(const Rect& icon, Size menu, const Rect& area);

// Where a submenu stands across: where the toolkit put it (`proposed`) unless that covers a
// menu still open above it (`openMenus`: its parent, the parent's parent, …), as a submenu
// of a menu that opened leftwards would when it opens to the right. Then beside its parent
// on the left, else on the right, where that fits the area and covers none of them; else
// where it was put.
double submenuX(const Rect& proposed, const Rect& parent, const std::vector<Rect>& openMenus, const Rect& area);

} // namespace qb::menuplacement
