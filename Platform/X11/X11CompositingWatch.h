#pragma once
// Whether a compositing manager blends the windows of the screen, followed as it comes and
// goes: the owner of "_NET_WM_CM_Sn" is watched, so a compositor started, ended or switched off
// (a window manager's own) is heard of at once.
#include "Platform/X11/X11SelectionWatch.h"

#include <functional>
#include <memory>

namespace qb {

class X11Connection;

class X11CompositingWatch {
public:
    // Reads whether one runs now and calls `changed` with every change from then on (on the
    // thread that dispatches the connection's events).
    X11CompositingWatch(std::shared_ptr<X11Connection> connection, std::function<void(bool composited)> changed);
    X11CompositingWatch(const X11CompositingWatch&) = delete;
    X11CompositingWatch& operator=(const X11CompositingWatch&) = delete;

    bool composited() const { return composited_; }

private:
    std::function<void(bool)> changed_;
    bool composited_ = false;
    // Last: its handler reads the members above.
    X11SelectionWatch owner_;
};

} // namespace qb
