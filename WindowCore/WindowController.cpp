#include "WindowCore/WindowController.h"

#include "WindowCore/Geometry.h"

namespace qb {

WindowController::WindowController(std::shared_ptr<RunLoop> loop, DisplaysFunction displays,
                                   FocusedWindowFunction focusedWindow, TrustFunction isTrusted)
    : loop_(std::move(loop)),
      displays_(std::move(displays)),
      focusedWindow_(std::move(focusedWindow)),
      isTrusted_(std::move(isTrusted)) {}

void WindowController::perform(WindowAction action, int pid, ResultHandler done) {
    // Without access nothing is even looked up.
    if (!isTrusted_()) return done(WindowControlError::notTrusted);
    WindowElementRef window = focusedWindow_(pid);
    if (!window) return done(WindowControlError::noWindow);
    apply(action, window, std::move(done));
}

void WindowController::apply(WindowAction action, const WindowElementRef& window, ResultHandler done) {
    applyFrame(
        window,
        [action](const std::vector<Display>& displays, const Rect& frame) {
            return LayoutEngine::frame(action, displays, frame);
        },
        std::move(done));
}

void WindowController::applyFrame(const WindowElementRef& window, const FrameFunction& frameFunction,
                                  ResultHandler done) {
    if (!isTrusted_()) return done(WindowControlError::notTrusted);
    if (!window) return done(WindowControlError::noWindow);
    auto frame = window->frame();
    if (!frame) return done(WindowControlError::noFrame);
    std::vector<Display> displays = displays_();
    double h = Geometry::primaryHeight(displays);
    auto target = frameFunction(displays, Geometry::flipped(*frame, h));
    if (!target) return done(WindowControlError::noTarget);
    run({{window, Geometry::flipped(*target, h), visibleFrameHolding(*target, displays)}}, superseded,
        [done = std::move(done)](std::vector<MoveOutcome> outcomes) { done(outcomes.front()); });
}

std::optional<Rect> WindowController::visibleFrameHolding(const Rect& target, const std::vector<Display>& displays) {
    auto display = Geometry::display(target, displays);
    if (!display) return std::nullopt;
    return Geometry::flipped(display->visibleFrame, Geometry::primaryHeight(displays));
}

void WindowController::move(const std::vector<WindowMove>& moves, OutcomesHandler done) {
    if (!isTrusted_()) return done({});
    const std::vector<Display> displays = displays_();
    double h = Geometry::primaryHeight(displays);
    std::vector<WindowMove> converted;
    converted.reserve(moves.size());
    for (const WindowMove& m : moves)
        converted.push_back({m.window, Geometry::flipped(m.target, h), visibleFrameHolding(m.target, displays)});
    run(converted, {}, std::move(done));
}

size_t WindowController::movesUnderWay() const {
    size_t n = 0;
    for (const auto& m : underWay_)
        if (m->isRunning()) ++n;
    return n;
}

void WindowController::endSupersededMoves() {
    // A copy: a completion may start the next move, which tidies the list.
    const auto moves = underWay_;
    for (const auto& m : moves) m->endIfSuperseded();
}

void WindowController::run(const std::vector<WindowMove>& moves, WindowAnimation::SupersededFunction check,
                           OutcomesHandler done) {
    // Ended moves are let go of here, not in their own completion, which runs inside them.
    std::erase_if(underWay_, [](const auto& m) { return !m->isRunning(); });
    auto move = WindowAnimation::start(moves, animating(), WindowAnimation::defaultDuration, loop_, std::move(check),
                                       std::move(done));
    if (move->isRunning()) underWay_.push_back(std::move(move));
}

} // namespace qb
