#pragma once
// Where the program's menu opens from the icon that opened it: below the icon, else above
// it, else beside it, so that it never covers the icon; under or over it, an edge aligned
// with the icon's on the icon's side of the screen. Rectangles are in screen points,
// y down.
#include "Platform/Types.h"

namespace qb::menuplacement {

// The menu's frame on the screen's usable area. Where the menu fits nowhere whole, it
// stands beside the icon, on the side with more room, from the area's top and as tall as
// the area: it scrolls.
Rect place(const Rect& icon, Size menu, const Rect& area);

} // namespace qb::menuplacement
