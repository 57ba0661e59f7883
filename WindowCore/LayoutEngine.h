#pragma once
// Window actions that do not depend on a grid (halves, maximise, centre, other display)
// and the engine that turns one of them into a window's target frame.
#include "Platform/Types.h"
#include "WindowCore/Display.h"
#include "WindowCore/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

// Stored and parsed by the case name.
enum class WindowAction { leftHalf, rightHalf, topHalf, bottomHalf, maximize, center, nextDisplay, previousDisplay };

// Every case, in declaration order.
const std::vector<WindowAction>& allWindowActions();
// The persistent string value: the case name ("leftHalf").
std::string rawValue(WindowAction action);
// None for any string that is not one of the eight case names.
std::optional<WindowAction> parseWindowAction(const std::string& text);
// Shown in menus and in the one-line result of the action ("Left Half").
std::string title(WindowAction action);

void to_json(json::Json& j, const WindowAction& a);
void from_json(const json::Json& j, WindowAction& a);

namespace LayoutEngine {

// Target frame in screen coordinates, edges rounded half away from zero; none without a
// display, and for the display actions when fewer than two displays are connected.
std::optional<Rect> frame(WindowAction action, const std::vector<Display>& displays, const Rect& windowFrame);

// Carries a window to the same relative place in another area; never enlarges it, keeps
// it inside the target, does not round.
Rect mapToDisplay(const Rect& window, const Rect& source, const Rect& target);

} // namespace LayoutEngine
} // namespace qb
