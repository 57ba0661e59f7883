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
    // `WindowAnimation::move`); none, the default, lets every move run to its end.
    WindowAnimation::SupersededFunction superseded;

    // The action on the focused window of the process.
    WindowControlResult perform(WindowAction action, int pid);
    WindowControlResult apply(WindowAction action, const WindowElementRef& window);
    WindowControlResult applyFrame(const WindowElementRef& window, const FrameFunction& frameFunction);
    // Targets in screen coordinates; one outcome per pair, in order; none without trust.
    std::vector<MoveOutcome> move(const std::vector<WindowMove>& moves);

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
};

} // namespace qb
