#include "Platform/X11/X11ClientList.h"

#include <algorithm>
#include <utility>

namespace qb {

X11ClientList::Change X11ClientList::update(std::vector<xcb_window_t> now) {
    Change change;
    auto in = [](const std::vector<xcb_window_t>& list, xcb_window_t w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    for (xcb_window_t w : now)
        if (!in(known_, w)) change.added.push_back(w);
    for (xcb_window_t w : known_)
        if (!in(now, w)) change.removed.push_back(w);
    known_ = std::move(now);
    return change;
}

} // namespace qb
