#pragma once
// Pure functions relating window frames to displays.
#include "Platform/Types.h"
#include "WindowCore/Display.h"

#include <optional>
#include <vector>

namespace qb::Geometry {

// (minX, H − maxY, width, height): converts screen ↔ accessibility coordinates.
Rect flipped(const Rect& r, double primaryHeight);
// Height of the primary display's frame (origin exactly (0, 0)); else the first display's; 0 when empty.
double primaryHeight(const std::vector<Display>& displays);
// Each edge rounded half away from zero; width and height from the rounded edges.
Rect rounded(const Rect& r);
Size clampedSize(Size size, const Rect& r);
// Left to right by frame minX, then upper (larger maxY) first; stable.
void sortDisplays(std::vector<Display>& displays);
std::vector<Display> sortedDisplays(std::vector<Display> displays);
// The display with the largest overlap of its frame, else the nearest centre; earlier wins ties.
std::optional<Display> display(const Rect& screenRect, const std::vector<Display>& displays);

} // namespace qb::Geometry
