#include "WindowCore/WindowMover.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {
// Nearest whole number, halves away from zero.
double r(double v) { return std::round(v); }
} // namespace

namespace {
bool within(const Rect& a, const Rect& b, double tolerance) {
    return std::fabs(a.minX() - b.minX()) <= tolerance && std::fabs(a.minY() - b.minY()) <= tolerance &&
           std::fabs(a.width() - b.width()) <= tolerance && std::fabs(a.height() - b.height()) <= tolerance;
}
} // namespace

bool MoveOutcome::isExact() const { return actual && qb::within(*actual, requested, 0.5); }

bool MoveOutcome::leftInPlace() const {
    return actual && start && qb::within(*actual, *start, 0.5) &&
           !qb::within(*start, WindowMover::placement(requested, start->size, within), 0.5);
}

bool MoveOutcome::wasInPlace() const {
    return actual && start && qb::within(*actual, *start, 0.5) &&
           qb::within(*start, WindowMover::placement(requested, start->size, within), 0.5);
}

double Easing::easeOutCubic(double t) {
    double c = std::clamp(t, 0.0, 1.0);
    double u = 1 - c;
    return 1 - u * u * u;
}

bool WindowMover::setFrame(WindowElement& window, const Rect& target) {
    // Size first so the position fits, then the size again in case the old size or the
    // screen edge limited the first one.
    window.setSize(target.size);
    window.setPosition(target.origin);
    return window.setSize(target.size);
}

Rect WindowMover::placement(const Rect& target, Size size, const std::optional<Rect>& bounds) {
    Point origin = target.origin;
    // A window that cannot grow to the target sits in its middle.
    if (size.width < target.width() - 2 || size.height < target.height() - 2) {
        origin.x += r(std::max(0.0, (target.width() - size.width) / 2));
        origin.y += r(std::max(0.0, (target.height() - size.height) / 2));
    }
    // One that cannot shrink to it stays on its monitor: moved back in over the far edge,
    // never past the near one. A window that fits is left where the target puts it.
    if (bounds && size.width > target.width() + 0.5)
        origin.x = std::max(bounds->minX(), std::min(origin.x, bounds->maxX() - size.width));
    if (bounds && size.height > target.height() + 0.5)
        origin.y = std::max(bounds->minY(), std::min(origin.y, bounds->maxY() - size.height));
    return Rect(origin, size);
}

MoveOutcome WindowMover::move(WindowElement& window, const Rect& target, const std::optional<Rect>& within) {
    window.withEnhancedUserInterfaceOff([&] { setFrame(window, target); });
    if (auto actual = window.frame()) {
        Rect placed = placement(target, actual->size, within);
        if (placed.origin != target.origin) window.setPosition(placed.origin);
    }
    return {target, window.frame(), std::nullopt, false, within};
}

void WindowMover::moveThen(const WindowElementRef& window, const Rect& target,
                           std::function<void(MoveOutcome)> done, const std::optional<Rect>& within,
                           std::function<bool()> givenUp) {
    window->withEnhancedUserInterfaceOff([&] { setFrame(*window, target); });
    window->whenSettled([window, target, within, done = std::move(done), givenUp]() mutable {
        // A move ended meanwhile reads nothing: a newer write may be on its way, which a read
        // would wait for.
        if (givenUp && givenUp()) return;
        if (auto actual = window->frame()) {
            Rect placed = placement(target, actual->size, within);
            if (placed.origin != target.origin) window->setPosition(placed.origin);
        }
        window->whenSettled([window, target, within, done = std::move(done), givenUp] {
            if (givenUp && givenUp()) return;
            done({target, window->frame(), std::nullopt, false, within});
        });
    });
}

Rect WindowAnimation::interpolate(const Rect& start, const Rect& target, double f) {
    return {start.origin.x + (target.origin.x - start.origin.x) * f,
            start.origin.y + (target.origin.y - start.origin.y) * f,
            start.size.width + (target.size.width - start.size.width) * f,
            start.size.height + (target.size.height - start.size.height) * f};
}

namespace {

bool needsAnimating(const Rect& start, const Rect& target) {
    double dx = start.midX() - target.midX();
    double dy = start.midY() - target.midY();
    return std::sqrt(dx * dx + dy * dy) > 8 || std::fabs(start.width() - target.width()) > 8 ||
           std::fabs(start.height() - target.height()) > 8;
}

void nest(const std::vector<WindowElementRef>& windows, size_t index, const std::function<void()>& block) {
    if (index == windows.size()) {
        block();
        return;
    }
    windows[index]->withEnhancedUserInterfaceOff([&] { nest(windows, index + 1, block); });
}

} // namespace

void WindowAnimation::withEnhancedUserInterfaceOff(const std::vector<WindowElementRef>& windows,
                                                   const std::function<void()>& block) {
    nest(windows, 0, block);
}

struct WindowAnimation::AnimatedMove::Parts {
    std::vector<WindowMove> moves;
    std::vector<std::optional<Rect>> starts;
    bool animate = false;
    double duration = 0;
    std::shared_ptr<RunLoop> loop;
    SupersededFunction superseded;
    Completion done;
    long long count = 0;
    long long next = 1;  // the frame drawn next
    double startTime = 0;
    // Put back in the reverse order of switching off: the first window's is outermost.
    std::vector<std::function<void()>> restores;
    CancellableHandle wait;
    bool running = true;
    std::vector<MoveOutcome> outcomes;  // the exact moves made so far

    bool isSuperseded() const { return superseded && superseded(); }
};

WindowAnimation::AnimatedMove::AnimatedMove(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

WindowAnimation::AnimatedMove::~AnimatedMove() { cancel(); }

void WindowAnimation::AnimatedMove::cancel() {
    if (!parts_->running) return;
    parts_->running = false;
    if (parts_->wait) parts_->wait->cancel();
    restoreModes();
}

bool WindowAnimation::AnimatedMove::isRunning() const { return parts_->running; }

void WindowAnimation::AnimatedMove::endIfSuperseded() {
    Parts& p = *parts_;
    if (!p.running || !p.isSuperseded()) return;
    // The owner may let go of the move in its completion.
    auto keep = shared_from_this();
    if (p.wait) p.wait->cancel();
    restoreModes();
    // The windows already read back keep their outcomes; the newer action starts from the
    // others' targets.
    for (size_t i = p.outcomes.size(); i < p.moves.size(); ++i)
        p.outcomes.push_back({p.moves[i].target, std::nullopt, i < p.starts.size() ? p.starts[i] : std::nullopt, true});
    complete();
}

void WindowAnimation::AnimatedMove::restoreModes() {
    auto restores = std::move(parts_->restores);
    parts_->restores.clear();
    for (auto it = restores.rbegin(); it != restores.rend(); ++it)
        if (*it) (*it)();
}

void WindowAnimation::AnimatedMove::begin() {
    Parts& p = *parts_;
    p.starts.reserve(p.moves.size());
    for (const WindowMove& m : p.moves) p.starts.push_back(m.window->frame());
    bool anyMoves = false;
    for (size_t i = 0; i < p.moves.size(); ++i)
        if (p.starts[i] && needsAnimating(*p.starts[i], p.moves[i].target)) anyMoves = true;
    // A non-finite duration would make the frame count meaningless: no animation then.
    if (!(anyMoves && p.animate && p.duration > 0 && std::isfinite(p.duration)) || p.isSuperseded()) {
        finish();
        return;
    }
    for (const WindowMove& m : p.moves) p.restores.push_back(m.window->switchEnhancedUserInterfaceOff());
    p.count = static_cast<long long>(60 * p.duration);
    if (p.count < 3) p.count = 2;
    p.startTime = p.loop->monotonic();
    frame();
}

void WindowAnimation::AnimatedMove::frame() {
    Parts& p = *parts_;
    const long long i = p.next;
    const double elapsed = p.loop->monotonic() - p.startTime;
    // Slow applications must not stretch the animation without end.
    if (i > p.count - 1 || elapsed > 1.5 * p.duration) {
        restoreModes();
        finish();
        return;
    }
    double t = std::max(elapsed / p.duration, double(i) / double(p.count));
    double e = Easing::easeOutCubic(t);
    for (size_t k = 0; k < p.moves.size() && k < p.starts.size(); ++k) {
        if (!p.starts[k]) continue;
        const Rect& s = *p.starts[k];
        Rect f = interpolate(s, p.moves[k].target, e);
        // Compared with the start size, so a window that only moves is never resized.
        if (std::fabs(f.size.width - s.size.width) > 0.5 || std::fabs(f.size.height - s.size.height) > 0.5)
            p.moves[k].window->setSize({r(f.size.width), r(f.size.height)});
        p.moves[k].window->setPosition({r(f.origin.x), r(f.origin.y)});
    }
    ++p.next;
    // Deadlines from the start time: a slow frame shortens the next wait. Even a frame that is
    // late hands the loop back before the next one.
    double left = p.startTime + double(i + 1) / 60.0 - p.loop->monotonic();
    std::weak_ptr<AnimatedMove> weak = weak_from_this();
    p.wait = p.loop->asyncAfter(std::max(0.0, left), [weak] {
        if (auto self = weak.lock()) self->afterWait();
    });
}

void WindowAnimation::AnimatedMove::afterWait() {
    if (!parts_->running) return;
    // The owner may let go of the move in its completion: it stays alive until this step ends.
    auto keep = shared_from_this();
    if (parts_->isSuperseded()) {
        restoreModes();
        finish();
        return;
    }
    frame();
}

void WindowAnimation::AnimatedMove::finish() {
    Parts& p = *parts_;
    if (p.isSuperseded()) {
        for (size_t i = 0; i < p.moves.size(); ++i)
            p.outcomes.push_back({p.moves[i].target, std::nullopt, p.starts[i], true});
        complete();
        return;
    }
    exactFrom(0);
}

void WindowAnimation::AnimatedMove::exactFrom(size_t index) {
    Parts& p = *parts_;
    if (index >= p.moves.size()) {
        complete();
        return;
    }
    // One window after the other, in the pairs' order; each read-back once its writes landed.
    std::weak_ptr<AnimatedMove> weak = weak_from_this();
    WindowMover::moveThen(
        p.moves[index].window, p.moves[index].target,
        [weak, index](MoveOutcome outcome) {
            auto self = weak.lock();
            if (!self || !self->parts_->running) return;
            outcome.start = self->parts_->starts[index];
            self->parts_->outcomes.push_back(std::move(outcome));
            self->exactFrom(index + 1);
        },
        p.moves[index].within,
        [weak] {
            auto self = weak.lock();
            return !self || !self->parts_->running;
        });
}

void WindowAnimation::AnimatedMove::complete() {
    Parts& p = *parts_;
    p.running = false;
    auto done = std::move(p.done);
    p.done = nullptr;
    auto outcomes = std::move(p.outcomes);
    if (done) done(std::move(outcomes));
}

std::shared_ptr<WindowAnimation::AnimatedMove> WindowAnimation::start(const std::vector<WindowMove>& moves,
                                                                      bool animate, double duration,
                                                                      std::shared_ptr<RunLoop> loop,
                                                                      SupersededFunction superseded, Completion done) {
    auto parts = std::make_unique<AnimatedMove::Parts>();
    parts->moves = moves;
    parts->animate = animate;
    parts->duration = duration;
    parts->loop = std::move(loop);
    parts->superseded = std::move(superseded);
    parts->done = std::move(done);
    auto move = std::make_shared<AnimatedMove>(std::move(parts));
    move->begin();
    return move;
}

} // namespace qb
