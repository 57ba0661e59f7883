#include "Platform/X11/X11FrontWindow.h"

#include "Platform/X11/X11Clients.h"

#include <unistd.h>

#include <utility>

namespace qb {

X11FrontWindow::X11FrontWindow(X11Clients& clients, std::vector<xcb_window_t> stacking)
    : clients_(clients), stacking_(std::move(stacking)) {
    active_ = clients_.activeWindow();
    front_ = active_;
    // The window in front at start is the one its process shows when brought back, as one
    // that comes to the front later is.
    if (auto owner = front_ ? clients_.pid(*front_) : std::nullopt) lastFront_[*owner] = *front_;
    top_ = topOf(stacking_);
}

std::optional<xcb_window_t> X11FrontWindow::window() {
    std::optional<xcb_window_t> front;
    {
        std::lock_guard lock(mutex_);
        front = front_;
    }
    if (front && clients_.isManaged(*front)) return front;
    return clients_.activeWindow();
}

std::optional<xcb_window_t> X11FrontWindow::windowOf(int owner) {
    if (auto front = window(); front && clients_.pid(*front) == owner) return front;
    // The window of the process the user had in front last, as a process brought back to the
    // front shows it again, even where another of its windows now lies above it.
    std::optional<xcb_window_t> last;
    {
        std::lock_guard lock(mutex_);
        if (auto it = lastFront_.find(owner); it != lastFront_.end()) last = it->second;
    }
    const xcb_atom_t hidden = clients_.connection().ewmh()->_NET_WM_STATE_HIDDEN;
    if (last && clients_.isManaged(*last) && !clients_.hasState(*last, hidden)) return last;
    std::vector<xcb_window_t> stacking;
    {
        std::lock_guard lock(mutex_);
        stacking = stacking_;
    }
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (clients_.pid(*it) == owner && !clients_.hasState(*it, hidden)) return *it;
    return std::nullopt;
}

void X11FrontWindow::pressedAt(Point p) {
    auto hit = clients_.topmostAt(p);
    // This program's own windows (a panel, the menu) are no target.
    if (!hit || clients_.pid(*hit) == int(::getpid()) || clients_.takesFocus(*hit)) return;
    setFront(hit);
}

SubscriptionToken X11FrontWindow::observe(std::function<void(std::optional<xcb_window_t>)> handler) {
    return observers_.add(std::move(handler));
}

void X11FrontWindow::activeChanged() {
    auto now = clients_.activeWindow();
    if (now == active_) return;
    active_ = now;
    // A window that never takes the keyboard and was raised to the top stays in front while
    // the focus moves without raising another window: the window manager, asked to focus it,
    // passes the focus on (or back) behind it. A window raised with the focus is told by the
    // stacking order.
    std::optional<xcb_window_t> front;
    {
        std::lock_guard lock(mutex_);
        front = front_;
    }
    if (front && top_ == front && now != front && clients_.isManaged(*front) && !clients_.takesFocus(*front)) return;
    setFront(now);
}

std::optional<xcb_window_t> X11FrontWindow::topOf(const std::vector<xcb_window_t>& stacking) {
    const xcb_atom_t hidden = clients_.connection().ewmh()->_NET_WM_STATE_HIDDEN;
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        // This program's own windows (a toast, a panel) come and go over the others.
        if (clients_.pid(*it) == int(::getpid())) continue;
        X11WindowType t = clients_.type(*it);
        if (t != X11WindowType::normal && t != X11WindowType::dialog) continue;
        if (clients_.hasState(*it, hidden)) continue;
        return *it;
    }
    return std::nullopt;
}

void X11FrontWindow::stackingChanged(std::vector<xcb_window_t> stacking) {
    // The topmost shown client: when it changes to one that never takes the keyboard, the
    // user raised or clicked it, and it is what the next action means; when it changes back
    // to the active window, that is again.
    const std::optional<xcb_window_t> top = topOf(stacking);
    {
        std::lock_guard lock(mutex_);
        stacking_ = std::move(stacking);
    }
    if (top == top_) return;
    top_ = top;
    if (!top) return;
    if (!clients_.takesFocus(*top)) setFront(top);
    else if (top == active_) setFront(active_);
}

void X11FrontWindow::forget(xcb_window_t window, std::optional<int> owner) {
    std::lock_guard lock(mutex_);
    if (auto last = lastFront_.find(owner.value_or(0)); last != lastFront_.end() && last->second == window)
        lastFront_.erase(last);
}

void X11FrontWindow::setFront(std::optional<xcb_window_t> window) {
    const std::optional<int> owner = window ? clients_.pid(*window) : std::nullopt;
    {
        std::lock_guard lock(mutex_);
        if (window == front_) return;
        front_ = window;
        if (owner) lastFront_[*owner] = *window;
    }
    observers_.post(window);
}

} // namespace qb
