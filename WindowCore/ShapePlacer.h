#pragma once
// Turns an application's shape into a frame for one of its windows on one display.
#include "Platform/Types.h"
#include "WindowCore/AppShape.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

namespace qb::ShapePlacer {

inline constexpr double kFallbackPointsPerMillimetre = 4.3;

// Frame width ÷ physical width; 4.3 when the display reports no physical width.
double pointsPerMillimetre(const Display& display);

// The frame to give the window (screen coordinates, y up). A width field of 0 mm or less
// (or not finite) means nothing as a target, so the shape's default width stands in for it.
Rect frame(AppShape shape, const Display& display, const GridSpec& grid, const ShapeWidths& widths,
           const Rect& windowFrame);

} // namespace qb::ShapePlacer
