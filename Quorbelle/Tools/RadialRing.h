#pragma once
// The plain geometry of the radial ring, apart from any drawing: where each pill sits and
// how it aligns, what the hub and the caption hold, and where the pointer arc points. The
// view is laid out at 700 × 420 points and scaled by the state's scale.
#include "Platform/Types.h"
#include "Quorbelle/Tools/RadialState.h"

#include <optional>
#include <string>
#include <vector>

namespace qb::RadialRing {

inline constexpr Size kView{700, 420};
inline constexpr Size kCanvas{700, 360};
inline constexpr double kRadius = 132;
inline constexpr double kHub = 104;
inline constexpr double kPillWidth = 210;
inline constexpr double kCaptionSpacing = 10;
// The arc covers this share of its circle (50.4°), just outside the hub.
inline constexpr double kArcFraction = 0.14;
inline constexpr double kArcDiameter = kHub + 18;
// A lit pill grows a little, unless motion is reduced.
inline constexpr double kLitPillScale = 1.06;
// The lit pill's edge: a highlight of this corner radius and glow, without fill.
inline constexpr double kPillEdgeCornerRadius = 40;
inline constexpr double kPillEdgeGlow = 10;

enum class Alignment { leading, centre, trailing };

// From the cosine of the slot's angle: right-hand pills start at their anchor, left-hand
// pills end at it, pills near the top and bottom are centred on it.
Alignment alignment(double angleDegrees);
// The centre of the frame (pillWidth wide) that places the pill, in canvas points (y down).
Point anchor(double angleDegrees);
// The pill of the given ideal size placed by that frame.
Rect pillRect(double angleDegrees, Size ideal);
// The pill's scale for how lit it is (0 off, 1 on, a spring passing on the way).
double pillScale(double lit, bool reduceMotion);

struct Hub {
    std::optional<int> zone;  // none: the "xmark" and "Cancel" hub
    std::string name;
    std::optional<std::string> combo;
    bool on = false;
};
Hub hub(const RadialState& state);

// The arc for a painter whose angles run counter-clockwise from 3 o'clock: its start and
// its span in degrees, centred on the pointer's direction.
struct Arc {
    double startDegrees = 0;
    double spanDegrees = 0;
    double opacity = 0;
    bool shown = false;
};
Arc arc(const RadialState& state);
// The arc at a pointer angle and opacity on their way (animated).
Arc arc(double pointerAngle, double opacity);

// The caption's pieces, in order.
std::vector<std::string> caption(const RadialState& state);

} // namespace qb::RadialRing
