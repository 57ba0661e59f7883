#include "Platform/X11/X11WindowRecords.h"

namespace qb {

X11WindowRecords::X11WindowRecords(X11Connection& connection, const X11PropertyTable& table)
    : conn_(connection), table_(table) {
    watchToken_ = conn_.onEventRead([this](const xcb_generic_event_t& e) { watch(e); });
}

void X11WindowRecords::follow(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    records_.try_emplace(window);
}

void X11WindowRecords::forget(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (records_.erase(window)) ++generation_;
}

bool X11WindowRecords::follows(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    return records_.count(window) > 0;
}

void X11WindowRecords::prefetch(const std::vector<xcb_window_t>& windows) {
    if (windows.empty()) return;
    std::vector<X11Property> usual;
    for (size_t i = 0; i < kX11PropertyCount; ++i)
        if (table_.usual(X11Property(i))) usual.push_back(X11Property(i));
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
    }
    xcb_connection_t* c = conn_.xcb();
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size() * usual.size());
    for (xcb_window_t w : windows)
        for (X11Property p : usual)
            cookies.push_back(xcb_get_property(c, 0, w, table_.atomOf(p), XCB_ATOM_ANY, 0, table_.longs(p)));
    std::vector<std::optional<X11PropertyValue>> values;
    values.reserve(cookies.size());
    for (auto& cookie : cookies) values.push_back(X11PropertyValue::of(owned(xcb_get_property_reply(c, cookie, nullptr)).get()));
    ++serverReads_;
    conn_.pump();
    std::lock_guard lock(mutex_);
    // A change that came in meanwhile may have made some of these stale: keep none then.
    if (generation != generation_) return;
    size_t i = 0;
    for (xcb_window_t w : windows) {
        auto kept = records_.find(w);
        for (X11Property p : usual) {
            if (kept != records_.end()) {
                table_.apply(kept->second.record, p, values[i]);
                kept->second.current.set(size_t(p));
            }
            ++i;
        }
        if (kept != records_.end()) kept->second.prefetched = true;
    }
}

std::unique_lock<std::mutex> X11WindowRecords::load(xcb_window_t window, X11Property property,
                                                    X11WindowRecord& scratch) {
    // Changes already read off the socket empty what they change before it is answered.
    conn_.pump();
    const size_t field = size_t(property);
    bool followed, prefetched;
    {
        std::unique_lock lock(mutex_);
        auto kept = records_.find(window);
        if (kept != records_.end() && kept->second.current[field]) return lock;
        followed = kept != records_.end();
        prefetched = followed && kept->second.prefetched;
    }
    if (followed && !prefetched && window != conn_.root() && table_.usual(property)) {
        // A client read for the first time: its usual properties come together.
        prefetch({window});
        std::unique_lock lock(mutex_);
        auto kept = records_.find(window);
        if (kept != records_.end() && kept->second.current[field]) return lock;
    }
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
    }
    xcb_connection_t* c = conn_.xcb();
    auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, table_.atomOf(property), XCB_ATOM_ANY, 0, table_.longs(property)), nullptr));
    ++serverReads_;
    auto value = X11PropertyValue::of(reply.get());
    if (followed) {
        conn_.pump();
        std::unique_lock lock(mutex_);
        auto kept = records_.find(window);
        if (generation == generation_ && kept != records_.end()) {
            table_.apply(kept->second.record, property, value);
            kept->second.current.set(field);
            return lock;
        }
    }
    table_.apply(scratch, property, value);
    return {};
}

void X11WindowRecords::watch(const xcb_generic_event_t& event) {
    const uint8_t type = event.response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        std::lock_guard lock(mutex_);
        auto kept = records_.find(e.window);
        if (kept == records_.end()) return;
        auto property = table_.propertyOf(e.atom);
        if (!property) return;  // read by no one here
        // Emptied rather than kept stale: it is read again when next asked for.
        table_.apply(kept->second.record, *property, std::nullopt);
        kept->second.current.reset(size_t(*property));
        ++generation_;
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        std::lock_guard lock(mutex_);
        if (records_.erase(e.window)) ++generation_;
    }
}

} // namespace qb
