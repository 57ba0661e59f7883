#pragma once
// The clients in the order the server stacks them. Some window managers (IceWM) keep their
// "_NET_CLIENT_LIST_STACKING" behind what they show for seconds after a raise, so the order
// is taken from where each client's top-level frame lies among the root's children. The
// root's children are followed from the server's events on the main thread, which tells the
// restacks of a client's frame apart from its moves: only a restack has the order read again.
#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace qb {

// The listed clients (bottom to top) as their frames lie among the root's children (bottom to
// top). A client whose frame is not among them goes below the others; clients of one frame (a
// tabbed window manager's) keep the list's order among them.
std::vector<xcb_window_t> stackedByFrames(const std::vector<xcb_window_t>& listed,
                                          const std::vector<xcb_window_t>& rootChildren,
                                          const std::function<std::optional<xcb_window_t>(xcb_window_t)>& frameOf);

// The root's children as the server's events say they move, to tell whether an event moved
// a client's frame in the stacking order.
class X11RootStacking {
public:
    // The children as read from the server (bottom to top), and the frames of the clients.
    void reset(std::vector<xcb_window_t> rootChildren, std::set<xcb_window_t> clientFrames);
    // A child was configured and lies right above `below` now (XCB_WINDOW_NONE: at the
    // bottom). Whether that moved a client's frame in the stacking order (a move or resize
    // without a restack does not).
    bool configured(xcb_window_t window, xcb_window_t below);
    // A child came (created, or reparented to the root): it lies on top.
    void added(xcb_window_t window);
    // A child went (destroyed, or reparented away).
    void removed(xcb_window_t window);
    // A child was put on top or at the bottom; whether it is a client's frame.
    bool circulated(xcb_window_t window, bool onTop);

    const std::vector<xcb_window_t>& children() const { return children_; }

private:
    std::vector<xcb_window_t> children_;  // bottom to top
    std::set<xcb_window_t> clientFrames_;
};

} // namespace qb
