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

std::vector<MoveOutcome> WindowAnimation::move(const std::vector<WindowMove>& moves, bool animateFlag,
                                               double duration, RunLoop& loop, const SupersededFunction& superseded) {
    std::vector<MoveOutcome> outcomes;
    if (moves.empty()) return outcomes;
    std::vector<std::optional<Rect>> starts;
    starts.reserve(moves.size());
    for (const WindowMove& m : moves) starts.push_back(m.window->frame());
    bool anyMoves = false;
    for (size_t i = 0; i < moves.size(); ++i)
        if (starts[i] && needsAnimating(*starts[i], moves[i].target)) anyMoves = true;
    // A non-finite duration would make the frame count meaningless: no animation then.
    if (anyMoves && animateFlag && duration > 0 && std::isfinite(duration)) {
        std::vector<WindowElementRef> windows;
        for (const WindowMove& m : moves) windows.push_back(m.window);
        if (!(superseded && superseded()))
            withEnhancedUserInterfaceOff(windows, [&] { animate(moves, starts, duration, loop, superseded); });
    }
    if (superseded && superseded()) {
        for (size_t i = 0; i < moves.size(); ++i) outcomes.push_back({moves[i].target, std::nullopt, starts[i], true});
        return outcomes;
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        outcomes.push_back(WindowMover::move(*moves[i].window, moves[i].target, moves[i].within));
        outcomes.back().start = starts[i];
    }
    return outcomes;
}

void WindowAnimation::animate(const std::vector<WindowMove>& moves, const std::vector<std::optional<Rect>>& starts,
                              double duration, RunLoop& loop, const SupersededFunction& superseded) {
    long long count = static_cast<long long>(60 * duration);
    if (count < 3) count = 2;
    double start = loop.monotonic();
    for (long long i = 1; i <= count - 1; ++i) {
        double elapsed = loop.monotonic() - start;
        // Slow applications must not stretch the animation without end.
        if (elapsed > 1.5 * duration) break;
        double t = std::max(elapsed / duration, double(i) / double(count));
        double e = Easing::easeOutCubic(t);
        for (size_t k = 0; k < moves.size() && k < starts.size(); ++k) {
            if (!starts[k]) continue;
            const Rect& s = *starts[k];
            Rect f = interpolate(s, moves[k].target, e);
            // Compared with the start size, so a window that only moves is never resized.
            if (std::fabs(f.size.width - s.size.width) > 0.5 || std::fabs(f.size.height - s.size.height) > 0.5)
                moves[k].window->setSize({r(f.size.width), r(f.size.height)});
            moves[k].window->setPosition({r(f.origin.x), r(f.origin.y)});
        }
        // Deadlines from the start time: a slow frame shortens the next sleep.
        double left = start + double(i + 1) / 60.0 - loop.monotonic();
        if (superseded) {
            if (left > 0) loop.serve(left);
            if (superseded()) return;
        } else if (left > 0) {
            loop.sleep(left);
        }
    }
}

} // namespace qb
