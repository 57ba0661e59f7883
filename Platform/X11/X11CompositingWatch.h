#pragma once
// Whether a compositing manager blends the windows of the screen, followed as it comes and
// goes: the owner of "_NET_WM_CM_Sn" is watched, so a compositor started, ended or switched off
// (a window manager's own) is heard of at once. A compositor takes the selection before it
// redirects the windows, and until then the server draws them itself: a translucent window
// would show as the black it is. So one counts as blending only once the windows are seen
// redirected (a window of the watch's own, off the screen, can then be named as a pixmap).
#include "Platform/RunLoop.h"
#include "Platform/X11/X11SelectionWatch.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace qb {

class X11Connection;

class X11CompositingWatch {
public:
    // While a new owner has not redirected the windows, they are looked at this often
    // (seconds), for at most kProbeLimit; an owner that has not by then counts as blending.
    static constexpr double kProbeInterval = 0.01;
    static constexpr double kProbeLimit = 5;

    // Reads whether one runs now and calls `changed` with every change from then on (on the
    // thread that dispatches the connection's events, which runs the run loop's blocks).
    X11CompositingWatch(std::shared_ptr<X11Connection> connection, std::shared_ptr<RunLoop> runLoop,
                        std::function<void(bool composited)> changed);
    ~X11CompositingWatch();
    X11CompositingWatch(const X11CompositingWatch&) = delete;
    X11CompositingWatch& operator=(const X11CompositingWatch&) = delete;

    bool composited() const { return composited_; }

private:
    void follow(xcb_window_t owner);
    // Looks again until the windows are redirected or the limit is reached.
    void probe(double since);
    bool redirected();
    void stopProbing();
    void set(bool composited);

    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<RunLoop> runLoop_;
    std::function<void(bool)> changed_;
    bool composited_ = false;
    bool hasComposite_ = false;
    xcb_window_t probeWindow_ = XCB_NONE;  // mapped off the screen while probing
    CancellableHandle probeTimer_;
    // Last: its handler reads the members above.
    X11SelectionWatch owner_;
};

} // namespace qb
