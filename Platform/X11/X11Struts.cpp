#include "Platform/X11/X11Struts.h"

#include "Platform/X11/X11PropertyTable.h"
#include "Platform/X11/X11WindowRecord.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>

namespace qb {

namespace {

enum Side { left = 0, right = 1, top = 2, bottom = 3 };

// Whether the window's place lies against the head's edge on that side (within the head
// along that edge, and not over the whole head across it).
bool liesAgainst(const Rect& place, const Rect& head, int side) {
    const bool acrossX = place.minX() < head.maxX() && place.maxX() > head.minX();
    const bool acrossY = place.minY() < head.maxY() && place.maxY() > head.minY();
    switch (side) {
    case left: return acrossY && place.minX() == head.minX() && place.maxX() < head.maxX();
    case right: return acrossY && place.maxX() == head.maxX() && place.minX() > head.minX();
    case top: return acrossX && place.minY() == head.minY() && place.maxY() < head.maxY();
    case bottom: return acrossX && place.maxY() == head.maxY() && place.minY() > head.minY();
    }
    return false;
}

} // namespace

Rect headVisibleFrame(Rect head, const std::vector<Rect>& heads, const std::vector<X11Reservation>& reservations,
                      std::optional<Rect> workArea, Size root) {
    std::vector<std::vector<uint32_t>> struts;
    double minX = head.minX(), maxX = head.maxX(), minY = head.minY(), maxY = head.maxY();
    for (const auto& r : reservations) {
        auto strut = parseStrut(r.partial, r.full, root);
        if (!strut) continue;
        if (r.place) {
            for (int side : {left, right, top, bottom}) {
                if ((*strut)[side] == 0) continue;
                const bool againstAny = std::any_of(heads.begin(), heads.end(),
                                                    [&](const Rect& h) { return liesAgainst(*r.place, h, side); });
                if (!againstAny) continue;
                // The place says which heads lose a strip on this side: the numbers count for
                // no other head. Where the numbers' strip ends inside such a head they say how
                // deep it is (a dock may draw more than it reserves); where they are measured
                // from an edge beyond it, the place does.
                const uint32_t n = (*strut)[side];
                (*strut)[side] = 0;
                if (!liesAgainst(*r.place, head, side)) continue;
                auto inside = [](double v, double from, double to) { return v > from && v < to; };
                switch (side) {
                case left: {
                    const double edge = n;
                    minX = std::max(minX, inside(edge, head.minX(), head.maxX()) ? edge : r.place->maxX());
                    break;
                }
                case right: {
                    const double edge = root.width - n;
                    maxX = std::min(maxX, inside(edge, head.minX(), head.maxX()) ? edge : r.place->minX());
                    break;
                }
                case top: {
                    const double edge = n;
                    minY = std::max(minY, inside(edge, head.minY(), head.maxY()) ? edge : r.place->maxY());
                    break;
                }
                case bottom: {
                    const double edge = root.height - n;
                    maxY = std::min(maxY, inside(edge, head.minY(), head.maxY()) ? edge : r.place->minY());
                    break;
                }
                }
            }
        }
        struts.push_back(std::move(*strut));
    }
    if (struts.empty()) return usableFrame(head, {}, workArea, root);
    const Rect byNumbers = subtractStruts(head, struts, root);
    minX = std::max(minX, byNumbers.minX());
    maxX = std::min(maxX, byNumbers.maxX());
    minY = std::max(minY, byNumbers.minY());
    maxY = std::min(maxY, byNumbers.maxY());
    if (maxX <= minX || maxY <= minY) return byNumbers;  // a reservation over the whole head is a mistake
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

X11Struts::X11Struts(std::shared_ptr<X11Clients> clients)
    : clients_(std::move(clients)), conn_(clients_->connection()) {
    // The top-level windows that come, go and move.
    conn_.selectInput(conn_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    eventToken_ = conn_.onEvent([this](const xcb_generic_event_t& e) { handle(e); });
    dispatchToken_ = conn_.onDispatched([this] {
        if (collect(false)) changed();
    });
    // A client that comes or goes may be a dock.
    listToken_ = clients_->observeClientList([this](const X11Clients::ListChange&) { changed(); });
    // The windows shown at start, looked at once and together.
    xcb_connection_t* c = conn_.xcb();
    if (auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, conn_.root()), nullptr))) {
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i)
            if (!clients_->isManaged(list[i])) ask(list[i], list[i], 0, true, true);
    }
    settle(true);
}

X11Struts::~X11Struts() {
    // Replies never taken would stay in the connection's queue.
    for (const auto& a : asked_) {
        xcb_connection_t* c = conn_.xcb();
        if (a.attributes) xcb_discard_reply(c, a.attributes->sequence);
        if (a.geometry) xcb_discard_reply(c, a.geometry->sequence);
        if (a.tree) xcb_discard_reply(c, a.tree->sequence);
        xcb_discard_reply(c, a.partial.sequence);
        xcb_discard_reply(c, a.full.sequence);
    }
}

void X11Struts::ask(xcb_window_t window, xcb_window_t topLevel, int depth, bool checkMapped, bool withChildren) {
    xcb_connection_t* c = conn_.xcb();
    auto* ewmh = conn_.ewmh();
    // A change of its reservation is told from now on.
    conn_.selectInput(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
    Asked a;
    a.window = window;
    a.topLevel = topLevel;
    a.depth = depth;
    a.checkMapped = checkMapped;
    if (checkMapped) a.attributes = xcb_get_window_attributes(c, window);
    if (window == topLevel) a.geometry = xcb_get_geometry(c, window);
    if (withChildren && depth + 1 < kDepth) a.tree = xcb_query_tree(c, window);
    a.partial = xcb_get_property(c, 0, window, ewmh->_NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 0, 12);
    a.full = xcb_get_property(c, 0, window, ewmh->_NET_WM_STRUT, XCB_ATOM_CARDINAL, 0, 4);
    asked_.push_back(a);
    ++lookedAt_;
    std::lock_guard lock(mutex_);
    topOf_[window] = topLevel;
}

void X11Struts::settle(bool wait) {
    conn_.flush();
    if (collect(wait)) changed();
}

bool X11Struts::collect(bool wait) {
    xcb_connection_t* c = conn_.xcb();
    bool any = false;
    for (size_t i = 0; i < asked_.size();) {
        xcb_get_property_reply_t* full = nullptr;
        if (wait) {
            full = xcb_get_property_reply(c, asked_[i].full, nullptr);
        } else {
            // Replies come in the order asked: the last one in means all of them are.
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (!xcb_poll_for_reply(c, asked_[i].full.sequence, &reply, &error)) {
                ++i;
                continue;
            }
            std::free(error);
            full = static_cast<xcb_get_property_reply_t*>(reply);
        }
        const Asked asked = asked_[i];
        asked_.erase(asked_.begin() + long(i));
        any = take(asked, full) || any;  // may ask about its children, after the others
        std::free(full);
    }
    return any;
}

bool X11Struts::take(const Asked& a, xcb_get_property_reply_t* fullReply) {
    xcb_connection_t* c = conn_.xcb();
    auto attributes = a.attributes ? owned(xcb_get_window_attributes_reply(c, *a.attributes, nullptr))
                                   : owned<xcb_get_window_attributes_reply_t>(nullptr);
    auto geometry = a.geometry ? owned(xcb_get_geometry_reply(c, *a.geometry, nullptr))
                               : owned<xcb_get_geometry_reply_t>(nullptr);
    auto tree = a.tree ? owned(xcb_query_tree_reply(c, *a.tree, nullptr)) : owned<xcb_query_tree_reply_t>(nullptr);
    auto partial = owned(xcb_get_property_reply(c, a.partial, nullptr));
    const bool mapped = !a.checkMapped || (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE);
    // Parsed as a managed client's struts are.
    X11WindowRecord found;
    clients_->propertyTable().apply(found, X11Property::strutPartial, X11PropertyValue::of(partial.get()));
    clients_->propertyTable().apply(found, X11Property::strut, X11PropertyValue::of(fullReply));
    X11Reservation reservation{found.strutPartial, found.strut, std::nullopt};
    const bool carries = parseStrut(reservation.partial, reservation.full, Size{1, 1}).has_value();
    bool changedHere = false;
    {
        std::lock_guard lock(mutex_);
        if (a.window == a.topLevel) {
            TopLevel& t = tops_[a.window];
            if (a.checkMapped) t.mapped = mapped;
            if (geometry)
                t.place = Rect(geometry->x, geometry->y, geometry->width + 2.0 * geometry->border_width,
                               geometry->height + 2.0 * geometry->border_width);
        }
        auto top = tops_.find(a.topLevel);
        if (top == tops_.end()) return false;  // gone meanwhile
        auto& carriers = top->second.carriers;
        auto old = carriers.find(a.window);
        // A top-level window's own reservation is kept while it is hidden too: whether it
        // counts is whether the window is shown.
        if (carries && (mapped || a.window == a.topLevel)) {
            changedHere = old == carriers.end() || !(old->second == reservation);
            carriers[a.window] = reservation;
        } else if (old != carriers.end()) {
            carriers.erase(old);
            changedHere = true;
        }
        changedHere = changedHere && top->second.mapped;
    }
    if (carries || !mapped || !tree) return changedHere;
    // A window manager puts its own panel in frames of its own, as it does a client: the strut
    // is on a window inside. A frame that holds a client is left: the client's strut is
    // counted already.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    if (std::any_of(children, children + count, [&](xcb_window_t w) { return clients_->isManaged(w); }))
        return changedHere;
    for (int i = 0; i < count; ++i) ask(children[i], a.topLevel, a.depth + 1, true, true);
    conn_.flush();
    return changedHere;
}

std::vector<X11Reservation> X11Struts::reservations() {
    std::vector<X11Reservation> out;
    // The managed clients' (a dock's), as the window manager lists them.
    const auto clients = clients_->clientList().value_or(std::vector<xcb_window_t>{});
    for (xcb_window_t w : clients) {
        X11Reservation r{clients_->strutPartial(w), clients_->strut(w), std::nullopt};
        if (!parseStrut(r.partial, r.full, Size{1, 1})) continue;
        r.place = clients_->clientRect(w);
        out.push_back(std::move(r));
    }
    // And those of every other shown top-level window: a window manager's own panel is none
    // of its clients.
    const std::set<xcb_window_t> clientSet(clients.begin(), clients.end());
    std::lock_guard lock(mutex_);
    for (const auto& [window, top] : tops_) {
        if (!top.mapped || clientSet.count(window)) continue;
        for (const auto& [carrier, reservation] : top.carriers) {
            X11Reservation r = reservation;
            r.place = top.place;
            out.push_back(std::move(r));
        }
    }
    return out;
}

uint64_t X11Struts::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

SubscriptionToken X11Struts::observe(std::function<void()> handler) { return observers_.add(std::move(handler)); }

void X11Struts::changed() {
    {
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    observers_.post();
}

void X11Struts::handle(const xcb_generic_event_t& event) {
    const uint8_t type = event.response_type & 0x7f;
    bool reserving = false;  // a window that reserves a strip changed
    switch (type) {
    case XCB_MAP_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (e.event != conn_.root() || clients_->isManaged(e.window)) return;
        {
            std::lock_guard lock(mutex_);
            TopLevel& top = tops_[e.window];
            top.mapped = true;
            // A reservation found before is followed by its events: nothing to ask. A window
            // without one is looked at again (asked together, never waited for): what is
            // inside it may have changed while it was hidden.
            if (!top.carriers.empty()) {
                reserving = true;
                break;
            }
        }
        ask(e.window, e.window, 0, false, true);
        conn_.flush();
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        if (e.event != conn_.root()) return;
        std::lock_guard lock(mutex_);
        auto known = tops_.find(e.window);
        if (known == tops_.end()) return;
        known->second.mapped = false;
        reserving = !known->second.carriers.empty();
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (e.event != conn_.root()) return;
        std::lock_guard lock(mutex_);
        auto known = tops_.find(e.window);
        if (known == tops_.end()) return;
        reserving = known->second.mapped && !known->second.carriers.empty();
        std::erase_if(topOf_, [&](const auto& entry) { return entry.second == e.window; });
        tops_.erase(known);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (e.event != conn_.root() || e.window == conn_.root()) return;
        std::lock_guard lock(mutex_);
        auto known = tops_.find(e.window);
        if (known == tops_.end()) return;
        const Rect place(e.x, e.y, e.width + 2.0 * e.border_width, e.height + 2.0 * e.border_width);
        if (known->second.place == place) return;
        known->second.place = place;
        reserving = known->second.mapped && !known->second.carriers.empty();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        auto* ewmh = conn_.ewmh();
        if (e.atom != ewmh->_NET_WM_STRUT_PARTIAL && e.atom != ewmh->_NET_WM_STRUT) return;
        std::optional<xcb_window_t> top;
        {
            std::lock_guard lock(mutex_);
            if (auto it = topOf_.find(e.window); it != topOf_.end() && tops_.count(it->second)) top = it->second;
        }
        if (top) {
            ask(e.window, *top, 0, false, false);
            conn_.flush();
            return;
        }
        // A managed client's: the client cache has dropped it already.
        reserving = clients_->isManaged(e.window);
        break;
    }
    default: return;
    }
    if (reserving) changed();
}

} // namespace qb
