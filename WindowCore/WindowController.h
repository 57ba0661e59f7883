#pragma once
// The one entry through which the application moves windows: checks trust, reads the
// window's frame, converts between accessibility and screen coordinates, computes the
// target, and hands the move to the animated mover.
#include "Platform/RunLoop.h"
#include "WindowCore/Display.h"
#include "WindowCore/LayoutEngine.h"
#include "WindowCore/WindowMover.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace qb {

enum class WindowControlError {
    notTrusted,  // accessibility access is not granted
    noWindow,    // the process has no focused window
    noFrame,     // the window's frame cannot be read
    noTarget,    // no target frame exists for the request
};

// A move's outcome, or why there was no move.
class WindowControlResult {
public:
    WindowControlResult(MoveOutcome outcome) : v_(std::move(outcome)) {}
    WindowControlResult(WindowControlError error) : v_(error) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const MoveOutcome& outcome() const { return std::get<MoveOutcome>(v_); }
    WindowControlError error() const { return std::get<WindowControlError>(v_); }
    bool operator==(const WindowControlResult&) const = default;

private:
    std::variant<MoveOutcome, WindowControlError> v_;
};

class WindowController {
public:
    using DisplaysFunction = std::function<std::vector<Display>()>;
    using FocusedWindowFunction = std::function<WindowElementRef(int pid)>;
    using TrustFunction = std::function<bool()>;
    // (displays, window frame in screen coordinates) → target in screen coordinates.
    using FrameFunction = std::function<std::optional<Rect>(const std::vector<Display>&, const Rect&)>;

    // The loop paces and sleeps the move animation.
    WindowController(std::shared_ptr<RunLoop> loop, DisplaysFunction displays, FocusedWindowFunction focusedWindow,
                     TrustFunction isTrusted);

    // Whether moves are animated; replaceable, and false until replaced.
    std::function<bool()> animate = [] { return false; };
    // For a single window's move: whether a newer action on that window has taken over (see
    // `WindowAnimation::start`); none, the default, lets every move run to its end. Read when
    // a move starts.
    WindowAnimation::SupersededFunction superseded;

    using ResultHandler = std::function<void(const WindowControlResult&)>;
    using OutcomesHandler = std::function<void(std::vector<MoveOutcome>)>;

    // Each operation hands its answer to `done`: at once for an error or a move without
    // animation, after the last frame otherwise (the frames run on the loop's timer; nothing
    // here waits). The controller keeps the moves under way and cancels them when it goes.
    // The action on the focused window of the process.
    void perform(WindowAction action, int pid, ResultHandler done);
    void apply(WindowAction action, const WindowElementRef& window, ResultHandler done);
    void applyFrame(const WindowElementRef& window, const FrameFunction& frameFunction, ResultHandler done);
    // Targets in screen coordinates; one outcome per pair, in order; none without trust.
    void move(const std::vector<WindowMove>& moves, OutcomesHandler done);
    // Whether accessibility access is granted now.
    bool isTrusted() const { return isTrusted_(); }
    // Moves started and not yet ended.
    size_t movesUnderWay() const;
    // A newer action has come in: the moves under way that it takes over (their superseded
    // check says so) end now instead of after their frames or their wait for the window to
    // settle, their completions run before this returns.
    void endSupersededMoves();

    // The outcomes' frames are in accessibility coordinates.

private:
    std::shared_ptr<RunLoop> loop_;
    DisplaysFunction displays_;
    FocusedWindowFunction focusedWindow_;
    TrustFunction isTrusted_;

    bool animating() const { return animate && animate(); }
    // The visible frame (accessibility coordinates) of the display that holds the target
    // (screen coordinates): a window larger than its target stays within it.
    static std::optional<Rect> visibleFrameHolding(const Rect& target, const std::vector<Display>& displays);
    void run(const std::vector<WindowMove>& moves, WindowAnimation::SupersededFunction superseded,
             OutcomesHandler done);

    std::vector<std::shared_ptr<WindowAnimation::AnimatedMove>> underWay_;
};

} // namespace qb
