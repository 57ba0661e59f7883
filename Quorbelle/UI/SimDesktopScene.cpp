#include "Quorbelle/UI/SimDesktopScene.h"

#include "Quorbelle/UI/SimDeskControls.h"
#include "Quorbelle/UI/SimulatedDesktop.h"

#include <algorithm>
#include <cmath>

namespace qb {

SimDesktopState SimDesktopState::read(const SimulatedDesktopParts& desktop) {
    SimDesktopState state;
    for (const auto& d : desktop.displays->displays())
        state.screens.push_back({d.id, d.name, d.frame.standardized(), d.visibleFrame.standardized(),
                                 desktop.spaces ? desktopLabel(*desktop.spaces, d) : std::nullopt});

    auto appName = [&](int pid) -> std::string {
        auto app = desktop.workspace->application(pid);
        if (app && app->localizedName) return *app->localizedName;
        if (app && app->bundleIdentifier) return *app->bundleIdentifier;
        return "pid " + std::to_string(pid);
    };
    for (const auto& listed : desktop.accessibility->listWindows()) {
        const SimWindow& w = listed.window;
        if (w.minimized || !w.onScreen || !listed.onCurrentSpace) continue;
        state.windows.push_back({listed.id, listed.pid, w.title, appName(listed.pid), w.frame.standardized()});
    }
    if (auto front = desktop.workspace->frontmostApplication()) {
        state.frontmostPid = front->pid;
        state.frontmostName = appName(front->pid);
        state.focused = desktop.accessibility->focusedWindow(front->pid);
    }
    return state;
}

namespace {
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }
}

SimDesktopScene::SimDesktopScene(const SimDesktopState& state, Size viewport, double panelScale)
    : panelScale_(panelScale) {
    if (state.screens.empty()) return;

    // The primary display: the one at the origin, else the first; its height turns
    // accessibility frames (y down from its top) into screen frames.
    const SimDesktopState::Screen* primary = &state.screens.front();
    for (const auto& s : state.screens)
        if (s.frame.x() == 0 && s.frame.y() == 0) {
            primary = &s;
            break;
        }
    primaryHeight_ = primary->frame.height();

    double minX = state.screens.front().frame.minX(), maxX = state.screens.front().frame.maxX();
    double minY = state.screens.front().frame.minY(), maxY = state.screens.front().frame.maxY();
    for (const auto& s : state.screens) {
        minX = std::min(minX, s.frame.minX());
        maxX = std::max(maxX, s.frame.maxX());
        minY = std::min(minY, s.frame.minY());
        maxY = std::max(maxY, s.frame.maxY());
    }
    const double width = maxX - minX, height = maxY - minY;
    if (width <= 0 || height <= 0) return;
    const double availW = std::max(0.0, viewport.width - 2 * kMargin);
    const double availH = std::max(0.0, viewport.height - 2 * kMargin);

    // The menu bar is the band between the primary display's top and its visible frame.
    // Where that band scales below the bar's minimum height, the bar grows upwards, above
    // the display's scaled top, so it never covers a window; the arrangement is fitted with
    // what grows past its top.
    const double menuPoints = std::max(0.0, primary->frame.maxY() - primary->visibleFrame.maxY());
    auto barExtra = [&](double s) { return std::max(0.0, kMinMenuBarHeight - std::round(menuPoints * s)); };
    auto overflow = [&](double s) { return std::max(0.0, barExtra(s) - (maxY - primary->frame.maxY()) * s); };
    scale_ = std::min(availW / width, availH / height);
    for (int i = 0; i < 4 && overflow(scale_) > 0; ++i)
        scale_ = std::min(availW / width, std::max(0.0, availH - overflow(scale_)) / height);
    const double above = overflow(scale_);
    left_ = minX;
    top_ = maxY;
    // Centred in the view, whichever side limits the scale.
    originX_ = (viewport.width - width * scale_) / 2;
    originY_ = (viewport.height - (height * scale_ + above)) / 2 + above;

    for (const auto& s : state.screens) {
        Display d{s.id, s.name, fromScreen(s.frame), &s == primary, s.desktop};
        if (d.primary) {
            // The bar ends where the visible frame begins, so windows keep their exact places.
            const double trueTop = d.frame.y();
            const double visibleTop = clampTo(fromScreen(primary->visibleFrame).minY(), trueTop, d.frame.maxY());
            const double extra = std::max(0.0, kMinMenuBarHeight - (visibleTop - trueTop));
            d.frame = Rect(d.frame.x(), trueTop - extra, d.frame.width(), d.frame.height() + extra);
            MenuBar bar;
            bar.frame = Rect(d.frame.x(), d.frame.y(), d.frame.width(), visibleTop - d.frame.y());
            const double side = clampTo(bar.frame.height() - 6, 12, 22);
            const double itemWidth = side + 16;
            bar.item = Rect(bar.frame.maxX() - 8 - itemWidth, bar.frame.y(), itemWidth, bar.frame.height());
            bar.icon = Rect(std::round(bar.item.midX() - side / 2), std::round(bar.item.midY() - side / 2), side, side);
            bar.system = Rect(bar.item.x() - itemWidth, bar.frame.y(), itemWidth, bar.frame.height());
            bar.appName = state.frontmostName;
            menuBar_ = bar;
        }
        displays_.push_back(std::move(d));
    }

    // Each display's label goes under it, unless another display lies right there.
    for (auto& d : displays_) {
        const Rect below(d.frame.x(), d.frame.maxY(), d.frame.width(), kLabelHeight);
        const bool blocked = std::any_of(displays_.begin(), displays_.end(),
                                         [&](const Display& other) { return &other != &d && other.frame.intersects(below); });
        d.label = blocked ? Rect(d.frame.x(), d.frame.maxY() - kLabelHeight - 4, d.frame.width(), kLabelHeight) : below;
    }

    const double titleHeight = clampTo(std::round(kTitleBarPoints * scale_), kMinTitleBar, kMaxTitleBar);
    for (const auto& w : state.windows) {
        Window item;
        item.id = w.id;
        item.pid = w.pid;
        item.frame = fromAccessibility(w.frame);
        item.titleBar = Rect(item.frame.x(), item.frame.y(), item.frame.width(), std::min(item.frame.height(), titleHeight));
        if (w.title && !w.title->empty()) {
            item.caption = *w.title;
            item.subtitle = w.app;
        } else {
            item.caption = w.app;
        }
        item.focused = state.focused == w.id;
        windows_.push_back(std::move(item));
    }
}

std::optional<SimDesktopScene::Window> SimDesktopScene::focusedWindow() const {
    for (const auto& w : windows_)
        if (w.focused) return w;
    return std::nullopt;
}

Rect SimDesktopScene::fromScreen(const Rect& r) const {
    const double x0 = std::round(originX_ + (r.minX() - left_) * scale_);
    const double x1 = std::round(originX_ + (r.maxX() - left_) * scale_);
    const double y0 = std::round(originY_ + (top_ - r.maxY()) * scale_);
    const double y1 = std::round(originY_ + (top_ - r.minY()) * scale_);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Point SimDesktopScene::toScreen(Point p) const {
    if (scale_ <= 0) return {};
    return {left_ + (p.x - originX_) / scale_, top_ - (p.y - originY_) / scale_};
}

Rect SimDesktopScene::panelRect(const Rect& frame) const {
    const Rect at = fromScreen(frame);
    if (scale_ <= 0 || scale_ >= panelScale_ || displays_.empty() || at.isEmpty()) return at;
    double left = displays_.front().frame.minX(), top = displays_.front().frame.minY();
    double right = displays_.front().frame.maxX(), bottom = displays_.front().frame.maxY();
    for (const auto& d : displays_) {
        left = std::min(left, d.frame.minX()), top = std::min(top, d.frame.minY());
        right = std::max(right, d.frame.maxX()), bottom = std::max(bottom, d.frame.maxY());
        if (d.frame.contains(at.center()) && at.width() >= d.frame.width() - 1) return at;
    }
    const double grow = std::min({panelScale_ / scale_, (right - left) / at.width(), (bottom - top) / at.height()});
    if (grow <= 1) return at;
    const double w = std::round(at.width() * grow), h = std::round(at.height() * grow);
    const double x = std::round(clampTo(at.midX() - w / 2, left, right - w));
    const double y = std::round(clampTo(at.midY() - h / 2, top, bottom - h));
    return Rect(x, y, w, h);
}

Point SimDesktopScene::panelScreenPoint(const Rect& frame, const Rect& drawn, Point p) {
    if (drawn.isEmpty()) return frame.origin;
    return {frame.minX() + (p.x - drawn.minX()) / drawn.width() * frame.width(),
            frame.maxY() - (p.y - drawn.minY()) / drawn.height() * frame.height()};
}

Rect SimDesktopScene::fromAccessibility(const Rect& r) const {
    return fromScreen(Rect(r.minX(), primaryHeight_ - r.maxY(), r.width(), r.height()));
}

std::optional<SimDesktopScene::Window> SimDesktopScene::windowAt(Point p) const {
    if (menuBar_ && menuBar_->frame.contains(p)) return std::nullopt;
    for (const auto& w : windows_)
        if (w.frame.contains(p)) return w;
    return std::nullopt;
}

bool SimDesktopScene::isOnMenuItem(Point p) const { return menuBar_ && menuBar_->item.contains(p); }
bool SimDesktopScene::isOnSystemItem(Point p) const { return menuBar_ && menuBar_->system.contains(p); }

} // namespace qb
