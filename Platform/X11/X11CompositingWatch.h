#pragma once
// Whether a compositing manager blends the windows of the screen, followed as it comes and
// goes: the owner of "_NET_WM_CM_Sn" is watched through XFixes selection events, so a
// compositor started, ended or switched off (a window manager's own) is heard of at once.
#include "Platform/Subscription.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace qb {

class X11Connection;

class X11CompositingWatch {
public:
    // Reads whether one runs now and calls `changed` with every change from then on (on the
    // thread that dispatches the connection's events).
    X11CompositingWatch(std::shared_ptr<X11Connection> connection, std::function<void(bool composited)> changed);
    ~X11CompositingWatch();
    X11CompositingWatch(const X11CompositingWatch&) = delete;
    X11CompositingWatch& operator=(const X11CompositingWatch&) = delete;

    bool composited() const { return composited_; }

private:
    void handle(const xcb_generic_event_t& event);

    std::shared_ptr<X11Connection> connection_;
    std::function<void(bool)> changed_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    uint8_t firstEvent_ = 0;  // XFixes' first event code; 0 without the extension
    bool composited_ = false;
    SubscriptionToken events_;
};

} // namespace qb
