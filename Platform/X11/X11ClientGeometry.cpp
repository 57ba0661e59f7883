#include "Platform/X11/X11ClientGeometry.h"

namespace qb {

X11ClientGeometry::X11ClientGeometry(X11Connection& connection) : conn_(connection) {
    watchToken_ = conn_.onEventRead([this](const xcb_generic_event_t& e) { watch(e); });
}

void X11ClientGeometry::follow(xcb_window_t client) {
    std::lock_guard lock(mutex_);
    followed_.insert(client);
}

void X11ClientGeometry::forget(xcb_window_t client) {
    std::lock_guard lock(mutex_);
    followed_.erase(client);
    places_.erase(client);
    forgetFrame(client);
}

void X11ClientGeometry::watch(const xcb_generic_event_t& event) {
    const uint8_t type = event.response_type & 0x7f;
    if (type == XCB_CONFIGURE_NOTIFY || type == XCB_GRAVITY_NOTIFY || type == XCB_REPARENT_NOTIFY) {
        // The window field sits at the same place in all three.
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        std::lock_guard lock(mutex_);
        places_.erase(e.window);
        // A frame may hold several clients (a tabbed window manager's): each moves with it.
        if (auto owners = frameOwners_.find(e.window); owners != frameOwners_.end())
            for (xcb_window_t client : owners->second) places_.erase(client);
        if (type == XCB_REPARENT_NOTIFY) forgetFrame(e.window);  // in another frame now: found again at the next reading
        ++generation_;
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        std::lock_guard lock(mutex_);
        places_.erase(e.window);
        if (auto owners = frameOwners_.find(e.window); owners != frameOwners_.end()) {
            for (xcb_window_t client : owners->second) {
                places_.erase(client);
                frames_.erase(client);
            }
            frameOwners_.erase(owners);
        }
        forgetFrame(e.window);
        followed_.erase(e.window);
        ++generation_;
    }
}

void X11ClientGeometry::forgetFrame(xcb_window_t client) {
    auto frame = frames_.find(client);
    if (frame == frames_.end()) return;
    if (auto owners = frameOwners_.find(frame->second); owners != frameOwners_.end()) {
        owners->second.erase(client);
        if (owners->second.empty()) frameOwners_.erase(owners);
    }
    frames_.erase(frame);
}

void X11ClientGeometry::followFrame(xcb_window_t client) {
    auto top = conn_.topLevel(client);
    if (!top) return;
    // Selected before the place is read: a change after the reading is told.
    if (*top != client) conn_.selectInput(*top, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    std::lock_guard lock(mutex_);
    if (!followed_.count(client)) return;
    frames_[client] = *top;
    frameOwners_[*top].insert(client);
}

std::optional<xcb_window_t> X11ClientGeometry::frameOf(xcb_window_t window) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = frames_.find(window); it != frames_.end()) return it->second;
    }
    followFrame(window);
    {
        std::lock_guard lock(mutex_);
        if (auto it = frames_.find(window); it != frames_.end()) return it->second;
    }
    return conn_.topLevel(window);
}

std::optional<Rect> X11ClientGeometry::clientRect(xcb_window_t window) {
    conn_.pump();
    bool followed, frameKnown;
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (auto it = places_.find(window); it != places_.end()) return it->second;
        followed = followed_.count(window) > 0;
        frameKnown = frames_.count(window) > 0;
        generation = generation_;
    }
    if (followed && !frameKnown) followFrame(window);
    auto place = conn_.rootGeometry(window);
    ++serverReads_;
    if (place && followed) {
        // A change told while the reply was on its way may have made it stale: kept only
        // when none was.
        conn_.pump();
        std::lock_guard lock(mutex_);
        if (generation == generation_ && followed_.count(window)) places_[window] = *place;
    }
    return place;
}

} // namespace qb
