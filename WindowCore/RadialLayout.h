#pragma once
// The radial menu's ring: one slice per zone in the direction the zone lies from the
// screen's centre, and a zone at the very centre as the hub.
#include "Platform/Types.h"
#include "WindowCore/GridSpec.h"

#include <optional>
#include <vector>

// Qt defines `slots` as a macro; this header is also read by Qt code.
#pragma push_macro("slots")
#undef slots

namespace qb::RadialLayout {

struct Slot {
    // Index into the grid's zones.
    int zone = 0;
    // Degrees, 0 to the right, counter-clockwise, in [0, 360).
    double angle = 0;
    bool operator==(const Slot&) const = default;
};

struct Layout {
    std::optional<int> hub;
    // Ascending angle.
    std::vector<Slot> slots;
    bool operator==(const Layout&) const = default;
};

Layout make(const GridSpec& grid, const Rect& rect);
// The zone the pointer's offset from the ring's centre (y up) selects; the hub inside the
// dead radius.
std::optional<int> slotAt(const Layout& layout, Point offset, double deadRadius);

} // namespace qb::RadialLayout

#pragma pop_macro("slots")
