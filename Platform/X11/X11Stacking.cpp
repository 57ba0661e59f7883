#include "Platform/X11/X11Stacking.h"

#include <algorithm>
#include <map>
#include <utility>

namespace qb {

std::vector<xcb_window_t> stackedByFrames(const std::vector<xcb_window_t>& listed,
                                          const std::vector<xcb_window_t>& rootChildren,
                                          const std::function<std::optional<xcb_window_t>(xcb_window_t)>& frameOf) {
    std::map<xcb_window_t, int> level;
    for (size_t i = 0; i < rootChildren.size(); ++i) level[rootChildren[i]] = int(i);
    std::vector<int> levels;
    levels.reserve(listed.size());
    for (xcb_window_t w : listed) {
        const std::optional<xcb_window_t> frame = frameOf(w);
        auto it = frame ? level.find(*frame) : level.end();
        levels.push_back(it == level.end() ? -1 : it->second);
    }
    std::vector<size_t> order(listed.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return levels[a] < levels[b]; });
    std::vector<xcb_window_t> out;
    out.reserve(listed.size());
    for (size_t i : order) out.push_back(listed[i]);
    return out;
}

void X11RootStacking::reset(std::vector<xcb_window_t> rootChildren, std::set<xcb_window_t> clientFrames) {
    children_ = std::move(rootChildren);
    clientFrames_ = std::move(clientFrames);
}

bool X11RootStacking::configured(xcb_window_t window, xcb_window_t below) {
    auto it = std::find(children_.begin(), children_.end(), window);
    const bool known = it != children_.end();
    const xcb_window_t before = !known || it == children_.begin() ? xcb_window_t(XCB_WINDOW_NONE) : *(it - 1);
    if (known && before == below) return false;  // moved or resized in place
    if (known) children_.erase(it);
    auto under = below == XCB_WINDOW_NONE ? children_.begin() : std::find(children_.begin(), children_.end(), below);
    children_.insert(under == children_.end() ? children_.end() : under + (below == XCB_WINDOW_NONE ? 0 : 1), window);
    return clientFrames_.count(window) > 0;
}

void X11RootStacking::added(xcb_window_t window) {
    removed(window);
    children_.push_back(window);
}

void X11RootStacking::removed(xcb_window_t window) {
    children_.erase(std::remove(children_.begin(), children_.end(), window), children_.end());
}

bool X11RootStacking::circulated(xcb_window_t window, bool onTop) {
    removed(window);
    children_.insert(onTop ? children_.end() : children_.begin(), window);
    return clientFrames_.count(window) > 0;
}

} // namespace qb
