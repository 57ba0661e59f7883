#pragma once
// The simulated desktop the start command shows: a built-in 14-inch laptop panel with the
// menu bar, and an external 27-inch monitor to its right, bottom edges aligned.
#include "Platform/Sim/SimDisplays.h"

#include <vector>

namespace qb::SimDesktopPreset {

inline constexpr uint32_t kLaptopID = 1;
inline constexpr uint32_t kExternalID = 2;

// 1512 × 982 points (3024 × 1964 pixels, 302 × 196 mm), menu bar 24 points.
SimDisplay laptop();
// 2560 × 1440 points and pixels, 597 × 336 mm, at x = 1512, menu bar 24 points.
SimDisplay external27();
// Both, laptop first.
std::vector<SimDisplay> defaultDisplays();

} // namespace qb::SimDesktopPreset
