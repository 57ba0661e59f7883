#pragma once
// Putting windows at target frames: one window with a fixed sequence of writes and a
// read-back, or several together after a short eased animation. Frames are in
// accessibility coordinates (top-left origin, y down).
#include "Platform/RunLoop.h"
#include "Platform/Types.h"
#include "WindowCore/WindowElement.h"

#include <functional>
#include <optional>
#include <vector>

namespace qb {

struct MoveOutcome {
    Rect requested;
    std::optional<Rect> actual;  // read back after the move; none when unreadable

    bool operator==(const MoveOutcome&) const = default;
    // The actual frame exists and its minX, minY, width and height each lie within 2
    // points of the request (2 included).
    bool isExact() const;
};

// One window and where it should go.
struct WindowMove {
    WindowElementRef window;
    Rect target;
};

namespace Easing {
// 1 − (1 − c)³ with c = t clamped to 0…1.
double easeOutCubic(double t);
} // namespace Easing

namespace WindowMover {
// Size, position, size again; the result of the last size write.
bool setFrame(WindowElement& window, const Rect& target);
// setFrame with the enhanced mode off, centring a window that stayed more than 2 points
// smaller than the target, then the frame read back.
MoveOutcome move(WindowElement& window, const Rect& target);
} // namespace WindowMover

namespace WindowAnimation {

inline constexpr double defaultDuration = 0.18;

Rect interpolate(const Rect& start, const Rect& target, double fraction);
// Animates (when asked, when the duration is positive and some window moves by more than
// 8 points), then moves every window exactly; one outcome per pair, in order. Frames are
// paced on the loop's clock and the loop sleeps between them.
std::vector<MoveOutcome> move(const std::vector<WindowMove>& moves, bool animate, double duration, RunLoop& loop);
// Runs the block inside every window's enhanced-mode-off block, the first window's outermost.
void withEnhancedUserInterfaceOff(const std::vector<WindowElementRef>& windows, const std::function<void()>& block);
// The frame loop: about 60 frames a second for the duration, cut off at 1.5 × duration.
void animate(const std::vector<WindowMove>& moves, const std::vector<std::optional<Rect>>& startFrames,
             double duration, RunLoop& loop);

} // namespace WindowAnimation
} // namespace qb
