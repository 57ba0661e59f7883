#include "WindowCore/WindowController.h"

#include "WindowCore/Geometry.h"

namespace qb {

WindowController::WindowController(std::shared_ptr<RunLoop> loop, DisplaysFunction displays,
                                   FocusedWindowFunction focusedWindow, TrustFunction isTrusted)
    : loop_(std::move(loop)),
      displays_(std::move(displays)),
      focusedWindow_(std::move(focusedWindow)),
      isTrusted_(std::move(isTrusted)) {}

WindowControlResult WindowController::perform(WindowAction action, int pid) {
    // Without access nothing is even looked up.
    if (!isTrusted_()) return WindowControlError::notTrusted;
    WindowElementRef window = focusedWindow_(pid);
    if (!window) return WindowControlError::noWindow;
    return apply(action, window);
}

WindowControlResult WindowController::apply(WindowAction action, const WindowElementRef& window) {
    return applyFrame(window, [action](const std::vector<Display>& displays, const Rect& frame) {
        return LayoutEngine::frame(action, displays, frame);
    });
}

WindowControlResult WindowController::applyFrame(const WindowElementRef& window, const FrameFunction& frameFunction) {
    if (!isTrusted_()) return WindowControlError::notTrusted;
    if (!window) return WindowControlError::noWindow;
    auto frame = window->frame();
    if (!frame) return WindowControlError::noFrame;
    std::vector<Display> displays = displays_();
    double h = Geometry::primaryHeight(displays);
    auto target = frameFunction(displays, Geometry::flipped(*frame, h));
    if (!target) return WindowControlError::noTarget;
    auto outcomes = WindowAnimation::move({{window, Geometry::flipped(*target, h), visibleFrameHolding(*target, displays)}},
                                          animating(), WindowAnimation::defaultDuration, *loop_, superseded);
    return outcomes.front();
}

std::optional<Rect> WindowController::visibleFrameHolding(const Rect& target, const std::vector<Display>& displays) {
    auto display = Geometry::display(target, displays);
    if (!display) return std::nullopt;
    return Geometry::flipped(display->visibleFrame, Geometry::primaryHeight(displays));
}

std::vector<MoveOutcome> WindowController::move(const std::vector<WindowMove>& moves) {
    if (!isTrusted_()) return {};
    const std::vector<Display> displays = displays_();
    double h = Geometry::primaryHeight(displays);
    std::vector<WindowMove> converted;
    converted.reserve(moves.size());
    for (const WindowMove& m : moves)
        converted.push_back({m.window, Geometry::flipped(m.target, h), visibleFrameHolding(m.target, displays)});
    return WindowAnimation::move(converted, animating(), WindowAnimation::defaultDuration, *loop_);
}

} // namespace qb
