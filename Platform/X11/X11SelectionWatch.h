#pragma once
// Who owns a selection of the screen, followed as owners come and go: the window manager's
// "WM_Sn", the tray manager's "_NET_SYSTEM_TRAY_Sn". XFixes tells of every new owner and of
// an owner's window or client going, so a replacement is heard of at once.
#include "Platform/Subscription.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>

namespace qb {

class X11Connection;

class X11SelectionWatch {
public:
    // Reads the owner now and calls `changed` with every change of owner from then on (none
    // as XCB_NONE), on the thread that dispatches the connection's events. `name` is the
    // selection's name without the screen number ("WM_S" watches "WM_S0" on screen 0).
    X11SelectionWatch(std::shared_ptr<X11Connection> connection, const std::string& name,
                      std::function<void(xcb_window_t owner)> changed);
    ~X11SelectionWatch();
    X11SelectionWatch(const X11SelectionWatch&) = delete;
    X11SelectionWatch& operator=(const X11SelectionWatch&) = delete;

    xcb_window_t owner() const { return owner_; }
    // Whether the server tells of owners changing (it has XFixes).
    bool watching() const { return firstEvent_ != 0; }

private:
    void handle(const xcb_generic_event_t& event);

    std::shared_ptr<X11Connection> connection_;
    std::function<void(xcb_window_t)> changed_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    uint8_t firstEvent_ = 0;  // XFixes' first event code; 0 without the extension
    xcb_window_t owner_ = XCB_NONE;
    SubscriptionToken events_;
};

} // namespace qb
