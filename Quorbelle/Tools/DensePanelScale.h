#pragma once
// The scale of the panels that grow on a dense monitor (the radial ring, the arrange panel):
// screen units per point of their layout.
#include "WindowCore/Display.h"

#include <algorithm>

namespace qb {

// The monitor's points per millimetre ÷ 5, within 1 … 1.9 (1 when it reports no size), times
// `interfaceScale`, the screen units one point of the program's interface takes there. The
// density is counted in those points: where screen units are device pixels at twice the
// interface's scale, a 4K monitor of 600 mm has 3.2 of them a millimetre, not 6.4, and its
// panel doubles for the interface alone instead of growing by both.
inline double densePanelScale(const Display& display, double interfaceScale) {
    if (!(interfaceScale > 0)) interfaceScale = 1;
    const auto ppmm = display.pointsPerMillimetre();
    const double dense = !ppmm || *ppmm <= 0 ? 1 : std::clamp(*ppmm / interfaceScale / 5, 1.0, 1.9);
    return dense * interfaceScale;
}

} // namespace qb
