#include "Platform/X11/X11Clients.h"

#include <xcb/res.h>

#include <algorithm>
#include <map>
#include <set>

namespace qb {

namespace {

// The table's atoms, interned together: all requests first, then the replies.
std::unique_ptr<X11PropertyTable> propertyTableFor(X11Connection& conn) {
    std::vector<std::string> names;
    X11PropertyTable([&](const std::string& name) {
        names.push_back(name);
        return xcb_atom_t(XCB_ATOM_NONE);
    });
    xcb_connection_t* c = conn.xcb();
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const auto& name : names) cookies.push_back(xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()));
    std::map<std::string, xcb_atom_t> atoms;
    for (size_t i = 0; i < names.size(); ++i) {
        auto r = owned(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[names[i]] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return std::make_unique<X11PropertyTable>([&](const std::string& name) { return atoms[name]; });
}

template <class T>
bool contains(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

X11Clients::X11Clients(std::shared_ptr<X11Connection> connection)
    : conn_(std::move(connection)), table_(propertyTableFor(*conn_)),
      records_(std::make_unique<X11WindowRecords>(*conn_, *table_)),
      geometry_(std::make_unique<X11ClientGeometry>(*conn_)) {
    // The root's children too: a frame raised or lowered is told by them at once.
    conn_->selectInput(conn_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    records_->follow(conn_->root());
    eventToken_ = conn_->onEvent([this](const xcb_generic_event_t& e) { handle(e); });
    const X11ClientList::Change initial = list_.update(clientList().value_or(std::vector<xcb_window_t>{}));
    const std::vector<xcb_window_t>& known = initial.added;
    for (xcb_window_t w : known) follow(w);
    records_->prefetch(known);
    for (xcb_window_t w : known) {
        auto owner = pid(w);
        std::lock_guard lock(mutex_);
        pids_[w] = owner;
    }
    front_ = std::make_unique<X11FrontWindow>(*this, followStacking());
    conn_->flush();
}

X11Clients::~X11Clients() = default;

void X11Clients::follow(xcb_window_t window) {
    conn_->selectInput(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    records_->follow(window);
    geometry_->follow(window);
}

std::optional<std::vector<xcb_window_t>> X11Clients::clientList() {
    return field(conn_->root(), X11Property::clientList, [](const X11WindowRecord& r) { return r.clientList; });
}

std::vector<xcb_window_t> X11Clients::stackingList() {
    return field(conn_->root(), X11Property::clientListStacking, [](const X11WindowRecord& r) {
        return r.clientListStacking.value_or(std::vector<xcb_window_t>{});
    });
}

std::optional<std::vector<xcb_window_t>> X11Clients::rootChildren() {
    xcb_connection_t* c = conn_->xcb();
    auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, conn_->root()), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

std::vector<xcb_window_t> X11Clients::stackedAmong(const std::vector<xcb_window_t>& listed,
                                                   const std::vector<xcb_window_t>& children) {
    return stackedByFrames(listed, children, [this](xcb_window_t w) { return geometry_->frameOf(w); });
}

std::vector<xcb_window_t> X11Clients::screenStacking() {
    std::vector<xcb_window_t> listed = stackingList();
    auto children = rootChildren();
    if (!children) return listed;
    return stackedAmong(listed, *children);
}

std::vector<xcb_window_t> X11Clients::followStacking() {
    std::vector<xcb_window_t> listed = stackingList();
    auto children = rootChildren();
    if (!children) return listed;
    std::set<xcb_window_t> frames;
    for (xcb_window_t w : listed)
        if (auto frame = geometry_->frameOf(w)) frames.insert(*frame);
    std::vector<xcb_window_t> order = stackedAmong(listed, *children);
    rootStacking_.reset(std::move(*children), std::move(frames));
    return order;
}

void X11Clients::restack() { front_->stackingChanged(followStacking()); }

std::optional<xcb_window_t> X11Clients::activeWindow() {
    return field(conn_->root(), X11Property::activeWindow, [](const X11WindowRecord& r) { return r.activeWindow; });
}

bool X11Clients::isManaged(xcb_window_t window) {
    return field(conn_->root(), X11Property::clientList,
                 [&](const X11WindowRecord& r) { return r.clientList && contains(*r.clientList, window); });
}

bool X11Clients::supports(xcb_atom_t atom) {
    return field(conn_->root(), X11Property::supported,
                 [&](const X11WindowRecord& r) { return contains(r.supported, atom); });
}

bool X11Clients::takesFocus(xcb_window_t window) {
    // Without the input hint a client is taken to want the keyboard, as the window manager does.
    if (field(window, X11Property::hints, [](const X11WindowRecord& r) { return r.input.value_or(true); })) return true;
    xcb_atom_t takeFocus = conn_->atom("WM_TAKE_FOCUS");
    return field(window, X11Property::protocols,
                 [&](const X11WindowRecord& r) { return contains(r.protocols, takeFocus); });
}

std::optional<int> X11Clients::pid(xcb_window_t window) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = pids_.find(window); it != pids_.end() && it->second) return it->second;
    }
    if (auto named = field(window, X11Property::pid, [](const X11WindowRecord& r) { return r.pid; })) return named;
    // A client that does not name its process: the server knows the connection's process
    // when it is local.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto r = owned(xcb_res_query_client_ids_reply(conn_->xcb(), xcb_res_query_client_ids(conn_->xcb(), 1, &spec),
                                                  nullptr));
    if (!r) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if (it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID &&
            xcb_res_client_id_value_value_length(it.data) >= 1)
            return int(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
}

std::optional<std::string> X11Clients::windowClass(xcb_window_t window) {
    return field(window, X11Property::windowClass, [](const X11WindowRecord& r) { return r.windowClass; });
}

std::optional<std::string> X11Clients::windowInstance(xcb_window_t window) {
    return field(window, X11Property::windowClass, [](const X11WindowRecord& r) { return r.instance; });
}

std::optional<std::string> X11Clients::title(xcb_window_t window) {
    if (auto name = field(window, X11Property::netName, [](const X11WindowRecord& r) { return r.netName; }))
        return name;
    return field(window, X11Property::name, [](const X11WindowRecord& r) { return r.name; });
}

X11WindowType X11Clients::type(xcb_window_t window) {
    if (auto declared = field(window, X11Property::windowType, [](const X11WindowRecord& r) { return r.declaredType; }))
        return *declared;
    // Without a type, a transient window is a dialog and any other a normal window.
    return field(window, X11Property::transientFor, [](const X11WindowRecord& r) { return r.transientFor.has_value(); })
               ? X11WindowType::dialog
               : X11WindowType::normal;
}

bool X11Clients::hasState(xcb_window_t window, xcb_atom_t state) {
    return field(window, X11Property::state, [&](const X11WindowRecord& r) { return contains(r.states, state); });
}

X11SizeLimits X11Clients::sizeLimits(xcb_window_t window) {
    return field(window, X11Property::normalHints,
                 [](const X11WindowRecord& r) { return r.sizeLimits.value_or(X11SizeLimits{}); });
}

X11FrameExtents X11Clients::frameExtents(xcb_window_t window) {
    return field(window, X11Property::frameExtents,
                 [](const X11WindowRecord& r) { return r.frameExtents.value_or(X11FrameExtents{}); });
}

X11FrameExtents X11Clients::clientMargins(xcb_window_t window) {
    return field(window, X11Property::clientMargins,
                 [](const X11WindowRecord& r) { return r.clientMargins.value_or(X11FrameExtents{}); });
}

X11FrameExtents X11Clients::visibleExtents(xcb_window_t window) {
    return qb::visibleExtents(frameExtents(window), clientMargins(window));
}

namespace {
// A number as the one-item list the desktop rules read.
std::optional<std::vector<uint32_t>> listOf(std::optional<uint32_t> n) {
    return n ? std::optional<std::vector<uint32_t>>(std::vector<uint32_t>{*n}) : std::nullopt;
}
} // namespace

bool X11Clients::onCurrentDesktop(xcb_window_t window) {
    return onDesktop(listOf(field(window, X11Property::desktop, [](const X11WindowRecord& r) { return r.desktop; })),
                     listOf(field(conn_->root(), X11Property::currentDesktop,
                                  [](const X11WindowRecord& r) { return r.currentDesktop; })));
}

std::optional<std::string> X11Clients::clientMachine(xcb_window_t window) {
    return field(window, X11Property::clientMachine, [](const X11WindowRecord& r) { return r.clientMachine; });
}

std::optional<std::string> X11Clients::applicationID(xcb_window_t window) {
    return field(window, X11Property::applicationID, [](const X11WindowRecord& r) { return r.applicationID; });
}

std::optional<std::vector<uint32_t>> X11Clients::strutPartial(xcb_window_t window) {
    return field(window, X11Property::strutPartial, [](const X11WindowRecord& r) { return r.strutPartial; });
}

std::optional<std::vector<uint32_t>> X11Clients::strut(xcb_window_t window) {
    return field(window, X11Property::strut, [](const X11WindowRecord& r) { return r.strut; });
}

std::optional<Rect> X11Clients::workArea() {
    const xcb_window_t root = conn_->root();
    return workAreaOf(field(root, X11Property::workArea, [](const X11WindowRecord& r) { return r.workAreas; }),
                      listOf(field(root, X11Property::currentDesktop,
                                   [](const X11WindowRecord& r) { return r.currentDesktop; })));
}

std::optional<Rect> X11Clients::clientRect(xcb_window_t window) { return geometry_->clientRect(window); }

std::optional<Rect> X11Clients::outerRect(xcb_window_t window) {
    auto client = clientRect(window);
    if (!client) return std::nullopt;
    return grownBy(*client, visibleExtents(window));
}

bool X11Clients::isViewable(xcb_window_t window) {
    auto attributes = owned(xcb_get_window_attributes_reply(
        conn_->xcb(), xcb_get_window_attributes(conn_->xcb(), window), nullptr));
    // A client of another desktop stays mapped inside an unmapped frame: it is not viewable.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
           !hasState(window, conn_->ewmh()->_NET_WM_STATE_HIDDEN);
}

std::vector<xcb_window_t> X11Clients::windowsOf(int owner) {
    std::vector<xcb_window_t> out;
    for (xcb_window_t w : clientList().value_or(std::vector<xcb_window_t>{}))
        if (pid(w) == owner) out.push_back(w);
    return out;
}

std::optional<xcb_window_t> X11Clients::topmostAt(Point p, std::optional<int> owner) {
    xcb_connection_t* c = conn_->xcb();
    std::vector<xcb_window_t> order;
    auto stacking = screenStacking();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (!owner || pid(*it) == owner) order.push_back(*it);
    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    std::vector<Asked> asked;
    asked.reserve(order.size());
    for (xcb_window_t w : order)
        asked.push_back({xcb_get_window_attributes(c, w), xcb_get_geometry(c, w), xcb_translate_coordinates(c, w, conn_->root(), 0, 0)});
    std::optional<xcb_window_t> hit;
    for (size_t i = 0; i < order.size(); ++i) {
        if (hit) {
            // Answered already: the rest are not waited for.
            xcb_discard_reply(c, asked[i].attributes.sequence);
            xcb_discard_reply(c, asked[i].geometry.sequence);
            xcb_discard_reply(c, asked[i].origin.sequence);
            continue;
        }
        auto attributes = owned(xcb_get_window_attributes_reply(c, asked[i].attributes, nullptr));
        auto geometry = owned(xcb_get_geometry_reply(c, asked[i].geometry, nullptr));
        auto origin = owned(xcb_translate_coordinates_reply(c, asked[i].origin, nullptr));
        if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (hasState(order[i], conn_->ewmh()->_NET_WM_STATE_HIDDEN)) continue;
        // A click in a client's invisible margin (its shadow) goes to the window beneath.
        const Rect outer = grownBy(Rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
                                   visibleExtents(order[i]));
        if (outer.contains(p)) hit = order[i];
    }
    return hit;
}

SubscriptionToken X11Clients::observeClientList(std::function<void(const ListChange&)> handler) {
    return listObservers_.add(std::move(handler));
}

SubscriptionToken X11Clients::observeConfigure(std::function<void(xcb_window_t)> handler) {
    return configureObservers_.add(std::move(handler));
}

void X11Clients::refreshClientList() {
    const X11ClientList::Change listed = list_.update(clientList().value_or(std::vector<xcb_window_t>{}));
    ListChange change;
    change.added = listed.added;
    for (xcb_window_t w : change.added) follow(w);
    records_->prefetch(change.added);
    for (xcb_window_t w : change.added) {
        auto owner = pid(w);
        std::lock_guard lock(mutex_);
        pids_[w] = owner;
    }
    for (xcb_window_t w : listed.removed) {
        // No longer followed: what is kept of it would go stale.
        records_->forget(w);
        geometry_->forget(w);
        std::lock_guard lock(mutex_);
        auto it = pids_.find(w);
        change.removed.emplace_back(w, it != pids_.end() ? it->second : std::nullopt);
        if (it != pids_.end()) pids_.erase(it);
    }
    conn_->flush();
    for (const auto& [w, owner] : change.removed) front_->forget(w, owner);
    if (!listed.empty()) listObservers_.post(change);
}

void X11Clients::handle(const xcb_generic_event_t& event) {
    uint8_t type = event.response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window != conn_->root()) return;
        if (e.atom == conn_->ewmh()->_NET_CLIENT_LIST) {
            refreshClientList();
        } else if (e.atom == conn_->ewmh()->_NET_ACTIVE_WINDOW) {
            front_->activeChanged();
        } else if (e.atom == conn_->ewmh()->_NET_CLIENT_LIST_STACKING) {
            restack();
        }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // A frame raised or lowered: the window manager's own list may tell of it only later.
        if (e.event == conn_->root()) {
            if (rootStacking_.configured(e.window, e.above_sibling)) restack();
            return;
        }
        // Once, from the client's own events (its parent's tell of it too while it has no frame).
        if (e.event != e.window) return;
        bool known;
        {
            std::lock_guard lock(mutex_);
            known = pids_.count(e.window) > 0;
        }
        if (known) configureObservers_.post(e.window);
    } else if (type == XCB_CREATE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        if (e.parent == conn_->root()) rootStacking_.added(e.window);
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (e.event == conn_->root()) rootStacking_.removed(e.window);
    } else if (type == XCB_REPARENT_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (e.event != conn_->root()) return;
        if (e.parent == conn_->root()) rootStacking_.added(e.window);
        else rootStacking_.removed(e.window);
    } else if (type == XCB_CIRCULATE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
        if (e.event == conn_->root() && rootStacking_.circulated(e.window, e.place == XCB_PLACE_ON_TOP)) restack();
    }
}

} // namespace qb
