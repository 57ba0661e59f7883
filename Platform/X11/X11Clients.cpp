#include "Platform/X11/X11Clients.h"

#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>

namespace qb {

namespace {
template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* r) {
    return std::unique_ptr<T, decltype(&std::free)>(r, &std::free);
}

// "WM_NAME" in the STRING encoding is Latin-1.
std::string latin1ToUtf8(const std::string& in) {
    std::string out;
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

X11Clients::X11Clients(std::shared_ptr<X11Connection> connection) : conn_(std::move(connection)) {
    conn_->selectInput(conn_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    eventToken_ = conn_->onEvent([this](const xcb_generic_event_t& e) { handle(e); });
    known_ = clientList().value_or(std::vector<xcb_window_t>{});
    for (xcb_window_t w : known_) {
        auto owner = pid(w);
        std::lock_guard lock(mutex_);
        pids_[w] = owner;
    }
    for (xcb_window_t w : known_) conn_->selectInput(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    active_ = activeWindow();
    conn_->flush();
}

X11Clients::~X11Clients() = default;

std::optional<std::vector<xcb_window_t>> X11Clients::clientList() {
    return conn_->cardinals(conn_->root(), conn_->ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW);
}

std::vector<xcb_window_t> X11Clients::stackingList() {
    return conn_->cardinals(conn_->root(), conn_->ewmh()->_NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW)
        .value_or(std::vector<xcb_window_t>{});
}

std::optional<xcb_window_t> X11Clients::activeWindow() {
    auto list = conn_->cardinals(conn_->root(), conn_->ewmh()->_NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW);
    if (!list || list->empty() || (*list)[0] == XCB_WINDOW_NONE) return std::nullopt;
    return (*list)[0];
}

bool X11Clients::isManaged(xcb_window_t window) {
    auto list = clientList();
    return list && std::find(list->begin(), list->end(), window) != list->end();
}

std::optional<int> X11Clients::pid(xcb_window_t window) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = pids_.find(window); it != pids_.end() && it->second) return it->second;
    }
    auto* ewmh = conn_->ewmh();
    uint32_t value = 0;
    if (xcb_ewmh_get_wm_pid_reply(ewmh, xcb_ewmh_get_wm_pid(ewmh, window), &value, nullptr) && value > 0)
        return int(value);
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
    xcb_icccm_get_wm_class_reply_t cls;
    if (!xcb_icccm_get_wm_class_reply(conn_->xcb(), xcb_icccm_get_wm_class(conn_->xcb(), window), &cls, nullptr))
        return std::nullopt;
    std::string name = cls.class_name ? cls.class_name : "";
    xcb_icccm_get_wm_class_reply_wipe(&cls);
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> X11Clients::title(xcb_window_t window) {
    auto* ewmh = conn_->ewmh();
    xcb_ewmh_get_utf8_strings_reply_t name;
    if (xcb_ewmh_get_wm_name_reply(ewmh, xcb_ewmh_get_wm_name(ewmh, window), &name, nullptr)) {
        std::string text(name.strings, name.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
        return text;
    }
    xcb_icccm_get_text_property_reply_t prop;
    if (xcb_icccm_get_wm_name_reply(conn_->xcb(), xcb_icccm_get_wm_name(conn_->xcb(), window), &prop, nullptr)) {
        std::string text(prop.name, prop.name_len);
        bool latin1 = prop.encoding == XCB_ATOM_STRING;
        xcb_icccm_get_text_property_reply_wipe(&prop);
        return latin1 ? latin1ToUtf8(text) : text;
    }
    return std::nullopt;
}

X11WindowType X11Clients::type(xcb_window_t window) {
    auto* e = conn_->ewmh();
    auto types = conn_->cardinals(window, e->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM);
    if (!types || types->empty()) {
        // Without a type, a transient window is a dialog and any other a normal window.
        auto transient = conn_->cardinals(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        return transient && !transient->empty() && (*transient)[0] ? X11WindowType::dialog : X11WindowType::normal;
    }
    // The first type this program knows wins, as the types are listed by preference.
    for (uint32_t t : *types) {
        if (t == e->_NET_WM_WINDOW_TYPE_NORMAL) return X11WindowType::normal;
        if (t == e->_NET_WM_WINDOW_TYPE_DIALOG) return X11WindowType::dialog;
        if (t == e->_NET_WM_WINDOW_TYPE_UTILITY || t == e->_NET_WM_WINDOW_TYPE_TOOLBAR ||
            t == e->_NET_WM_WINDOW_TYPE_MENU)
            return X11WindowType::utility;
        if (t == e->_NET_WM_WINDOW_TYPE_SPLASH) return X11WindowType::splash;
        if (t == e->_NET_WM_WINDOW_TYPE_DOCK) return X11WindowType::dock;
        if (t == e->_NET_WM_WINDOW_TYPE_DESKTOP) return X11WindowType::desktop;
    }
    return X11WindowType::other;
}

bool X11Clients::hasState(xcb_window_t window, xcb_atom_t state) {
    auto states = conn_->cardinals(window, conn_->ewmh()->_NET_WM_STATE, XCB_ATOM_ATOM);
    return states && std::find(states->begin(), states->end(), state) != states->end();
}

X11SizeLimits X11Clients::sizeLimits(xcb_window_t window) {
    X11SizeLimits limits;
    xcb_size_hints_t hints;
    if (!xcb_icccm_get_wm_normal_hints_reply(conn_->xcb(), xcb_icccm_get_wm_normal_hints(conn_->xcb(), window),
                                             &hints, nullptr))
        return limits;
    if ((hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) && (hints.min_width > 0 || hints.min_height > 0))
        limits.minimum = Size{double(std::max(0, hints.min_width)), double(std::max(0, hints.min_height))};
    if ((hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) && hints.max_width > 0 && hints.max_height > 0)
        limits.maximum = Size{double(hints.max_width), double(hints.max_height)};
    return limits;
}

X11FrameExtents X11Clients::frameExtents(xcb_window_t window) {
    auto v = conn_->cardinals(window, conn_->ewmh()->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL);
    if (!v || v->size() < 4) return {};
    return {double((*v)[0]), double((*v)[1]), double((*v)[2]), double((*v)[3])};
}

std::optional<Rect> X11Clients::clientRect(xcb_window_t window) { return conn_->rootGeometry(window); }

std::optional<Rect> X11Clients::outerRect(xcb_window_t window) {
    auto client = clientRect(window);
    if (!client) return std::nullopt;
    X11FrameExtents e = frameExtents(window);
    return Rect(client->x() - e.left, client->y() - e.top, client->width() + e.left + e.right,
                client->height() + e.top + e.bottom);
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

std::optional<xcb_window_t> X11Clients::frontWindowOf(int owner) {
    if (auto active = activeWindow(); active && pid(*active) == owner) return active;
    auto stacking = stackingList();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (pid(*it) == owner && !hasState(*it, conn_->ewmh()->_NET_WM_STATE_HIDDEN)) return *it;
    return std::nullopt;
}

SubscriptionToken X11Clients::observeClientList(std::function<void(const ListChange&)> handler) {
    return listObservers_.add(std::move(handler));
}

SubscriptionToken X11Clients::observeActiveWindow(std::function<void(std::optional<xcb_window_t>)> handler) {
    return activeObservers_.add(std::move(handler));
}

SubscriptionToken X11Clients::observeConfigure(std::function<void(xcb_window_t)> handler) {
    return configureObservers_.add(std::move(handler));
}

void X11Clients::refreshClientList() {
    auto now = clientList().value_or(std::vector<xcb_window_t>{});
    ListChange change;
    for (xcb_window_t w : now) {
        if (std::find(known_.begin(), known_.end(), w) != known_.end()) continue;
        change.added.push_back(w);
        auto owner = pid(w);
        {
            std::lock_guard lock(mutex_);
            pids_[w] = owner;
        }
        conn_->selectInput(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
    for (xcb_window_t w : known_) {
        if (std::find(now.begin(), now.end(), w) != now.end()) continue;
        std::lock_guard lock(mutex_);
        auto it = pids_.find(w);
        change.removed.emplace_back(w, it != pids_.end() ? it->second : std::nullopt);
        if (it != pids_.end()) pids_.erase(it);
    }
    known_ = std::move(now);
    conn_->flush();
    if (!change.added.empty() || !change.removed.empty()) listObservers_.post(change);
}

void X11Clients::handle(const xcb_generic_event_t& event) {
    uint8_t type = event.response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window != conn_->root()) return;
        if (e.atom == conn_->ewmh()->_NET_CLIENT_LIST) {
            refreshClientList();
        } else if (e.atom == conn_->ewmh()->_NET_ACTIVE_WINDOW) {
            auto now = activeWindow();
            if (now == active_) return;
            active_ = now;
            activeObservers_.post(now);
        }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        bool known;
        {
            std::lock_guard lock(mutex_);
            known = pids_.count(e.window) > 0;
        }
        if (known) configureObservers_.post(e.window);
    }
}

} // namespace qb
