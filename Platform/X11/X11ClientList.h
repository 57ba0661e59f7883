#pragma once
// The window manager's list of its clients as last seen, and what changed when it is read
// again: the windows that came, in the new list's order, and those that went, in the old.
#include <xcb/xcb.h>

#include <vector>

namespace qb {

class X11ClientList {
public:
    struct Change {
        std::vector<xcb_window_t> added;
        std::vector<xcb_window_t> removed;
        bool empty() const { return added.empty() && removed.empty(); }
    };

    const std::vector<xcb_window_t>& known() const { return known_; }
    // What changed from the list known to `now`, which is the one known from then on.
    Change update(std::vector<xcb_window_t> now);

private:
    std::vector<xcb_window_t> known_;
};

} // namespace qb
