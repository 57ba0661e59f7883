#pragma once
// Putting windows at target frames: one window with a fixed sequence of writes and a
// read-back, or several together after a short eased animation. Frames are in
// accessibility coordinates (top-left origin, y down).
#include "Platform/RunLoop.h"
#include "Platform/Types.h"
#include "WindowCore/WindowElement.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qb {

struct MoveOutcome {
    Rect requested;
    std::optional<Rect> actual;  // read back after the move; none when unreadable
    // Where the window was before the move, when it was read (the animated mover reads it).
    std::optional<Rect> start = std::nullopt;
    // A newer action on the window took over before this move ended: the window was left
    // on its way, for the newer move to take from there, and nothing was read back.
    bool superseded = false;
    // The visible frame of the monitor the move kept the window within, when it had one.
    std::optional<Rect> within = std::nullopt;

    // Outcomes are equal by their requested and actual frames.
    bool operator==(const MoveOutcome& o) const { return requested == o.requested && actual == o.actual; }
    // The actual frame exists and its minX, minY, width and height each lie within half a
    // point of the request: a window a pixel off is not where it was asked to go.
    bool isExact() const;
    // The actual frame was read and is where the window started (within half a point), though
    // the window was not where the move puts it: nothing moved.
    bool leftInPlace() const;
    // The window started where the move puts a window of its size, and stayed there: there
    // was nothing to do (a window that keeps to its size steps or minimum counts as placed).
    bool wasInPlace() const;
};

// One window and where it should go.
struct WindowMove {
    WindowElementRef window;
    Rect target;
    // A window that cannot shrink to the target is kept within this (its monitor's visible
    // frame), shifted in from the target's side; none: left where its size puts it.
    std::optional<Rect> within = std::nullopt;
};

namespace Easing {
// 1 − (1 − c)³ with c = t clamped to 0…1.
double easeOutCubic(double t);
} // namespace Easing

namespace WindowMover {
// Size, position, size again; the result of the last size write.
bool setFrame(WindowElement& window, const Rect& target);
// Where a window of `size` ends for the target: at the target's origin, or in its middle when
// it is more than 2 points smaller in either direction; then, with `within`, shifted back
// inside it where it would run over its edge.
Rect placement(const Rect& target, Size size, const std::optional<Rect>& within = std::nullopt);
// setFrame with the enhanced mode off, placing a window that stayed smaller or larger than the
// target as `placement` says, then the frame read back.
MoveOutcome move(WindowElement& window, const Rect& target, const std::optional<Rect>& within = std::nullopt);
// The same writes and reads, each read-back once the writes before it have landed
// (`WindowElement::whenSettled`): nothing waits; `done` gets the outcome. Once `given up`
// answers true (the caller has ended the move meanwhile) nothing more is read or written
// and `done` is not called.
void moveThen(const WindowElementRef& window, const Rect& target, std::function<void(MoveOutcome)> done,
              const std::optional<Rect>& within = std::nullopt, std::function<bool()> givenUp = {});
} // namespace WindowMover

namespace WindowAnimation {

inline constexpr double defaultDuration = 0.18;

Rect interpolate(const Rect& start, const Rect& target, double fraction);
// Tells whether a newer action has taken over the move (checked before it starts, after
// each frame's wait and before the exact move).
using SupersededFunction = std::function<bool()>;
// Receives one outcome per pair, in the pairs' order.
using Completion = std::function<void(std::vector<MoveOutcome>)>;

// A move under way. Its frames are steps on the main loop's timer, each in a turn of its own,
// so input, timers and window events are handled between frames against windows that are
// where the last frame put them, never in the middle of a frame.
class AnimatedMove : public std::enable_shared_from_this<AnimatedMove> {
public:
    struct Parts;
    explicit AnimatedMove(std::unique_ptr<Parts> parts);
    ~AnimatedMove();
    AnimatedMove(const AnimatedMove&) = delete;
    AnimatedMove& operator=(const AnimatedMove&) = delete;

    // Stops the move where it is: no more frames, no exact move and no completion; the
    // applications' enhanced modes are put back.
    void cancel();
    // When a newer action has taken over (its `SupersededFunction`), ends the move now as
    // superseded, whether between frames or waiting for its exact move's write to land: the
    // windows not yet read back get superseded outcomes, and the completion runs before this
    // returns. A move still under way otherwise goes on.
    void endIfSuperseded();
    // False once the completion has run or the move was cancelled.
    bool isRunning() const;

private:
    friend std::shared_ptr<AnimatedMove> start(const std::vector<WindowMove>&, bool, double, std::shared_ptr<RunLoop>,
                                               SupersededFunction, Completion);
    void begin();
    void frame();
    void afterWait();
    void restoreModes();
    void finish();
    void exactFrom(size_t index);
    void complete();
    std::unique_ptr<Parts> parts_;
};

// Animates (when asked, when the duration is positive and some window moves by more than
// 8 points), then moves every window exactly and hands the outcomes to `done`. Frames are
// paced on the loop's clock from the start time (a slow frame shortens the next wait), about
// 60 a second, cut off at 1.5 × duration. With nothing to animate the exact moves are made at
// once and `done` runs before this returns. Once `superseded` holds the move ends where it
// is: no more frames, no exact move, outcomes marked so. The caller keeps the handle for as
// long as the move may run: dropping it cancels the move.
std::shared_ptr<AnimatedMove> start(const std::vector<WindowMove>& moves, bool animate, double duration,
                                    std::shared_ptr<RunLoop> loop, SupersededFunction superseded, Completion done);
// Runs the block inside every window's enhanced-mode-off block, the first window's outermost.
void withEnhancedUserInterfaceOff(const std::vector<WindowElementRef>& windows, const std::function<void()>& block);

} // namespace WindowAnimation
} // namespace qb
