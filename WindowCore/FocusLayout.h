#pragma once
// Geometry of focus mode: ultrawide displays, the centred reading frame, the hole around
// the focused window.
#include "Platform/Types.h"
#include "WindowCore/Display.h"

#include <optional>

namespace qb::FocusLayout {

// Frame width ÷ max(1, height) of at least 2.2.
bool isUltrawide(const Display& display);
// A frame of the given width (millimetres) centred in the visible frame inset on all sides,
// its full inset height, edges rounded.
Rect readingFrame(const Display& display, double widthMillimetres, double inset);
// The window frame grown on all sides, in the display's own coordinates (origin at its
// bottom left); none when it does not reach more than 1 point into the display.
std::optional<Rect> holeRect(const Display& display, const Rect& windowFrame, double grow);

} // namespace qb::FocusLayout
