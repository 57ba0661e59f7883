#pragma once
// Where a small label goes inside an area so that it meets nothing already drawn over it
// (other labels, handles): centred if it can be, else moved up or down in steps, nearest to
// the centre first, and left out when no place inside the area is free.
#include "Platform/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb::labelplacement {

// The size a text takes in the label's font.
using TextSize = std::function<Size(const std::string& text)>;

// A rough measure for plain logic and tests: 0.6 em a character, 1.3 em a line.
Size estimate(const std::string& text, double fontSize);

// The frame of a box of `size` in `area`, horizontally centred, or none when it does not
// fit the area or every position meets one of the obstacles.
std::optional<Rect> place(Size size, const Rect& area, const std::vector<Rect>& obstacles, double step = 2);

// As `place`, but where every height of the centred column meets an obstacle (a divider
// running down the middle, say), columns to either side are tried, nearest first.
std::optional<Rect> placeAnywhere(Size size, const Rect& area, const std::vector<Rect>& obstacles, double step = 2);

} // namespace qb::labelplacement
