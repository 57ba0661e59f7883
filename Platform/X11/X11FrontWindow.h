#pragma once
// Which window the user means: the active window, or a client that never takes the keyboard
// (a clock, a palette) which the user raised or clicked after the active window last changed;
// and for each process, its window the user had in front last. Menus, hot keys, the ring and
// the workspace all ask this one place. It follows the root's active window, and the order the
// server stacks the clients in (not the window manager's list, which may lag behind a raise),
// as the clients' record hands their changes on, on the main thread; it may be asked from any,
// and asking reads no stacking order from the server.
#include "Platform/Support/ObserverList.h"
#include "Platform/Types.h"

#include <xcb/xcb.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace qb {

class X11Clients;

class X11FrontWindow {
public:
    // Reads where things stand: the active window is in front; the clients stack as given
    // (bottom to top).
    X11FrontWindow(X11Clients& clients, std::vector<xcb_window_t> stacking);

    // The window the user brought forward last; the active window when the one remembered is gone.
    std::optional<xcb_window_t> window();
    // The process's window in front: the front window when it is the process's, else the one
    // of its windows that was in front last (while shown), else its topmost shown window: the
    // one that becomes active when the process comes to the front.
    std::optional<xcb_window_t> windowOf(int pid);
    // The user pressed the pointer there: a client that never takes the keyboard, clicked, is
    // the one in front from now on, though the click changed neither the focus nor the stacking
    // (it was on top already).
    void pressedAt(Point rootPoint);
    // The new front window (none when no window is active).
    SubscriptionToken observe(std::function<void(std::optional<xcb_window_t>)> handler);

    // ---- Told by the clients' record ----
    void activeChanged();
    // The clients as the server stacks them now, bottom to top.
    void stackingChanged(std::vector<xcb_window_t> stacking);
    // The window is no longer managed; it was the owner's.
    void forget(xcb_window_t window, std::optional<int> owner);

private:
    void setFront(std::optional<xcb_window_t> window);
    // The topmost shown client that may be a target.
    std::optional<xcb_window_t> topOf(const std::vector<xcb_window_t>& stacking);

    X11Clients& clients_;
    std::mutex mutex_;  // guards front_, lastFront_ and stacking_, which other threads read
    std::optional<xcb_window_t> active_, front_, top_;
    std::vector<xcb_window_t> stacking_;  // bottom to top
    std::map<int, xcb_window_t> lastFront_;  // by owner: its window the user had in front last
    ObserverList<std::optional<xcb_window_t>> observers_;
};

} // namespace qb
