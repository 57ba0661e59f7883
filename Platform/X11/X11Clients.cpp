#include "Platform/X11/X11Clients.h"

#include "Platform/Utf8.h"

#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qb {

namespace {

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

namespace {
// The properties asked for together when a client is first looked at: all that the hot keys,
// the inventory and the displays read of every window.
std::vector<xcb_atom_t> usualAtoms(X11Connection& c) {
    auto* e = c.ewmh();
    return {e->_NET_WM_PID,          XCB_ATOM_WM_CLASS,     e->_NET_WM_WINDOW_TYPE, XCB_ATOM_WM_TRANSIENT_FOR,
            e->_NET_WM_STATE,        e->_NET_FRAME_EXTENTS, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_HINTS,
            e->WM_PROTOCOLS,         e->_NET_WM_STRUT_PARTIAL, e->_NET_WM_STRUT, e->_NET_WM_DESKTOP,
            c.atom("_GTK_FRAME_EXTENTS")};
}

std::optional<X11Clients::Property> toProperty(xcb_get_property_reply_t* r) {
    if (!r || r->type == XCB_ATOM_NONE) return std::nullopt;
    X11Clients::Property p;
    p.type = r->type;
    p.format = r->format;
    // The value's length in bytes.
    p.data.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
    return p;
}
} // namespace

X11Clients::X11Clients(std::shared_ptr<X11Connection> connection) : conn_(std::move(connection)) {
    conn_->selectInput(conn_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    {
        std::lock_guard lock(mutex_);
        cached_.insert(conn_->root());
    }
    watchToken_ = conn_->onEventRead([this](const xcb_generic_event_t& e) { watch(e); });
    eventToken_ = conn_->onEvent([this](const xcb_generic_event_t& e) { handle(e); });
    known_ = clientList().value_or(std::vector<xcb_window_t>{});
    for (xcb_window_t w : known_) {
        conn_->selectInput(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        std::lock_guard lock(mutex_);
        cached_.insert(w);
    }
    prefetch(known_);
    for (xcb_window_t w : known_) {
        auto owner = pid(w);
        std::lock_guard lock(mutex_);
        pids_[w] = owner;
    }
    front_ = std::make_unique<X11FrontWindow>(*this);
    conn_->flush();
}

X11Clients::~X11Clients() = default;

bool X11Clients::cacheable(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    return cached_.count(window) > 0;
}

void X11Clients::prefetch(const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = conn_->xcb();
    auto atoms = usualAtoms(*conn_);
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
    }
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size() * atoms.size());
    for (xcb_window_t w : windows)
        for (xcb_atom_t a : atoms) cookies.push_back(xcb_get_property(c, 0, w, a, XCB_ATOM_ANY, 0, 1 << 16));
    std::vector<std::optional<Property>> values;
    values.reserve(cookies.size());
    for (auto& cookie : cookies) values.push_back(toProperty(owned(xcb_get_property_reply(c, cookie, nullptr)).get()));
    serverReads_ += cookies.empty() ? 0 : 1;
    conn_->pump();
    std::lock_guard lock(mutex_);
    // A change that came in meanwhile may have made some of these stale: keep none then.
    if (generation != generation_) return;
    size_t i = 0;
    for (xcb_window_t w : windows)
        for (xcb_atom_t a : atoms) {
            if (cached_.count(w)) cache_[{w, a}] = values[i];
            ++i;
        }
}

std::optional<X11Clients::Property> X11Clients::property(xcb_window_t window, xcb_atom_t atom, uint32_t longs) {
    // Changes already read off the socket drop what they change before it is answered.
    conn_->pump();
    bool cacheableWindow;
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find({window, atom}); it != cache_.end()) return it->second;
        cacheableWindow = cached_.count(window) > 0;
        generation = generation_;
    }
    if (cacheableWindow && window != conn_->root()) {
        // A client read for the first time: its usual properties come together.
        bool usual = false;
        for (xcb_atom_t a : usualAtoms(*conn_)) usual = usual || a == atom;
        if (usual) {
            prefetch({window});
            std::lock_guard lock(mutex_);
            if (auto it = cache_.find({window, atom}); it != cache_.end()) return it->second;
        }
    }
    xcb_connection_t* c = conn_->xcb();
    auto r = owned(xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_ANY, 0, longs), nullptr));
    ++serverReads_;
    auto value = toProperty(r.get());
    if (cacheableWindow) {
        conn_->pump();
        std::lock_guard lock(mutex_);
        if (generation == generation_ && cached_.count(window)) cache_[{window, atom}] = value;
    }
    return value;
}

std::optional<std::vector<uint32_t>> X11Clients::cardinals(xcb_window_t window, xcb_atom_t atom) {
    auto p = property(window, atom);
    if (!p || p->format != 32) return std::nullopt;
    std::vector<uint32_t> out(p->data.size() / 4);
    if (!out.empty()) std::memcpy(out.data(), p->data.data(), out.size() * 4);  // an empty list has no buffer
    return out;
}

void X11Clients::watch(const xcb_generic_event_t& event) {
    uint8_t type = event.response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        std::lock_guard lock(mutex_);
        cache_.erase({e.window, e.atom});
        ++generation_;
    } else if (type == XCB_CONFIGURE_NOTIFY || type == XCB_GRAVITY_NOTIFY || type == XCB_REPARENT_NOTIFY) {
        // The window field sits at the same place in all three.
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        std::lock_guard lock(mutex_);
        places_.erase(e.window);
        // A frame may hold several clients (a tabbed window manager's): each moves with it.
        if (auto owners = frameOwners_.find(e.window); owners != frameOwners_.end())
            for (xcb_window_t client : owners->second) places_.erase(client);
        if (type == XCB_REPARENT_NOTIFY) forgetFrame(e.window);  // in another frame now: found again at the next reading
        ++placeGeneration_;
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
        ++placeGeneration_;
        cached_.erase(e.window);
        for (auto it = cache_.lower_bound({e.window, 0}); it != cache_.end() && it->first.first == e.window;)
            it = cache_.erase(it);
        ++generation_;
    }
}

std::optional<std::vector<xcb_window_t>> X11Clients::clientList() {
    return cardinals(conn_->root(), conn_->ewmh()->_NET_CLIENT_LIST);
}

std::vector<xcb_window_t> X11Clients::stackingList() {
    return cardinals(conn_->root(), conn_->ewmh()->_NET_CLIENT_LIST_STACKING).value_or(std::vector<xcb_window_t>{});
}

std::vector<xcb_window_t> X11Clients::screenStacking() {
    std::vector<xcb_window_t> listed = stackingList();
    xcb_connection_t* c = conn_->xcb();
    auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, conn_->root()), nullptr));
    if (!tree) return listed;
    std::map<xcb_window_t, int> level;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) level[children[i]] = i;
    std::vector<int> levels;
    levels.reserve(listed.size());
    for (xcb_window_t w : listed) {
        std::optional<xcb_window_t> frame;
        {
            std::lock_guard lock(mutex_);
            if (auto it = frames_.find(w); it != frames_.end()) frame = it->second;
        }
        if (!frame) {
            followFrame(w);
            std::lock_guard lock(mutex_);
            if (auto it = frames_.find(w); it != frames_.end()) frame = it->second;
        }
        if (!frame) frame = conn_->topLevel(w);
        auto it = frame ? level.find(*frame) : level.end();
        levels.push_back(it == level.end() ? -1 : it->second);
    }
    // The clients of one frame keep the list's order among them.
    std::vector<size_t> order(listed.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return levels[a] < levels[b]; });
    std::vector<xcb_window_t> out;
    out.reserve(listed.size());
    for (size_t i : order) out.push_back(listed[i]);
    return out;
}

std::optional<xcb_window_t> X11Clients::activeWindow() {
    auto list = cardinals(conn_->root(), conn_->ewmh()->_NET_ACTIVE_WINDOW);
    if (!list || list->empty() || (*list)[0] == XCB_WINDOW_NONE) return std::nullopt;
    return (*list)[0];
}

bool X11Clients::isManaged(xcb_window_t window) {
    auto list = clientList();
    return list && std::find(list->begin(), list->end(), window) != list->end();
}

bool X11Clients::supports(xcb_atom_t atom) {
    auto list = cardinals(conn_->root(), conn_->ewmh()->_NET_SUPPORTED);
    return list && std::find(list->begin(), list->end(), atom) != list->end();
}

bool X11Clients::takesFocus(xcb_window_t window) {
    auto hints = cardinals(window, XCB_ATOM_WM_HINTS);
    // Without the input hint a client is taken to want the keyboard, as the window manager does.
    if (!hints || hints->size() < 2 || !((*hints)[0] & XCB_ICCCM_WM_HINT_INPUT) || (*hints)[1] != 0) return true;
    auto protocols = cardinals(window, conn_->ewmh()->WM_PROTOCOLS);
    xcb_atom_t takeFocus = conn_->atom("WM_TAKE_FOCUS");
    return protocols && std::find(protocols->begin(), protocols->end(), takeFocus) != protocols->end();
}

std::optional<int> X11Clients::pid(xcb_window_t window) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = pids_.find(window); it != pids_.end() && it->second) return it->second;
    }
    if (auto value = cardinals(window, conn_->ewmh()->_NET_WM_PID); value && !value->empty() && (*value)[0] > 0)
        return int((*value)[0]);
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

namespace {
// One of the two parts of "WM_CLASS": "instance\0class\0".
std::optional<std::string> classPart(const std::optional<X11Clients::Property>& p, bool instance) {
    if (!p || p->format != 8) return std::nullopt;
    size_t split = p->data.find('\0');
    if (split == std::string::npos) return std::nullopt;
    std::string name = instance ? p->data.substr(0, split) : p->data.substr(split + 1);
    if (auto end = name.find('\0'); end != std::string::npos) name.resize(end);
    if (name.empty()) return std::nullopt;
    // Any client names itself: what is kept is valid UTF-8 and short, whatever it sent.
    return utf8::bounded(name);
}
} // namespace

std::optional<std::string> X11Clients::windowClass(xcb_window_t window) {
    return classPart(property(window, XCB_ATOM_WM_CLASS), false);
}

std::optional<std::string> X11Clients::windowInstance(xcb_window_t window) {
    return classPart(property(window, XCB_ATOM_WM_CLASS), true);
}

std::optional<std::string> X11Clients::title(xcb_window_t window) {
    // 4 KiB of a title: the program keeps far less, and a client's huge title is not copied.
    constexpr uint32_t kTitleLongs = 1024;
    constexpr size_t kTitleBytes = kTitleLongs * 4;
    if (auto name = property(window, conn_->ewmh()->_NET_WM_NAME, kTitleLongs); name && name->format == 8)
        return utf8::bounded(name->data, kTitleBytes);
    auto name = property(window, XCB_ATOM_WM_NAME, kTitleLongs);
    if (!name || name->format != 8) return std::nullopt;
    return utf8::bounded(name->type == XCB_ATOM_STRING ? latin1ToUtf8(name->data) : name->data, kTitleBytes);
}

X11WindowType X11Clients::type(xcb_window_t window) {
    auto* e = conn_->ewmh();
    auto types = cardinals(window, e->_NET_WM_WINDOW_TYPE);
    if (!types || types->empty()) {
        // Without a type, a transient window is a dialog and any other a normal window.
        auto transient = cardinals(window, XCB_ATOM_WM_TRANSIENT_FOR);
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
    auto states = cardinals(window, conn_->ewmh()->_NET_WM_STATE);
    return states && std::find(states->begin(), states->end(), state) != states->end();
}

X11SizeLimits X11Clients::sizeLimits(xcb_window_t window) {
    auto hints = cardinals(window, XCB_ATOM_WM_NORMAL_HINTS);
    return hints ? parseSizeLimits(*hints) : X11SizeLimits{};
}

X11FrameExtents X11Clients::frameExtents(xcb_window_t window) {
    return parseFrameExtents(cardinals(window, conn_->ewmh()->_NET_FRAME_EXTENTS));
}

X11FrameExtents X11Clients::clientMargins(xcb_window_t window) {
    return parseFrameExtents(cardinals(window, conn_->atom("_GTK_FRAME_EXTENTS")));
}

X11FrameExtents X11Clients::visibleExtents(xcb_window_t window) {
    return qb::visibleExtents(frameExtents(window), clientMargins(window));
}

bool X11Clients::onCurrentDesktop(xcb_window_t window) {
    return onDesktop(cardinals(window, conn_->ewmh()->_NET_WM_DESKTOP),
                     cardinals(conn_->root(), conn_->ewmh()->_NET_CURRENT_DESKTOP));
}

void X11Clients::forgetFrame(xcb_window_t client) {
    auto frame = frames_.find(client);
    if (frame == frames_.end()) return;
    if (auto owners = frameOwners_.find(frame->second); owners != frameOwners_.end()) {
        owners->second.erase(client);
        if (owners->second.empty()) frameOwners_.erase(owners);
    }
    frames_.erase(frame);
}

void X11Clients::followFrame(xcb_window_t window) {
    auto top = conn_->topLevel(window);
    if (!top) return;
    // Selected before the place is read: a change after the reading is told.
    if (*top != window) conn_->selectInput(*top, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    std::lock_guard lock(mutex_);
    if (!cached_.count(window)) return;
    frames_[window] = *top;
    frameOwners_[*top].insert(window);
}

std::optional<Rect> X11Clients::clientRect(xcb_window_t window) {
    conn_->pump();
    bool followed, frameKnown;
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (auto it = places_.find(window); it != places_.end()) return it->second;
        followed = cached_.count(window) > 0 && window != conn_->root();
        frameKnown = frames_.count(window) > 0;
        generation = placeGeneration_;
    }
    if (followed && !frameKnown) followFrame(window);
    auto place = conn_->rootGeometry(window);
    ++serverReads_;
    if (place && followed) {
        // A change told while the reply was on its way may have made it stale: kept only
        // when none was.
        conn_->pump();
        std::lock_guard lock(mutex_);
        if (generation == placeGeneration_ && cached_.count(window)) places_[window] = *place;
    }
    return place;
}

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
    auto now = clientList().value_or(std::vector<xcb_window_t>{});
    ListChange change;
    for (xcb_window_t w : now) {
        if (std::find(known_.begin(), known_.end(), w) != known_.end()) continue;
        change.added.push_back(w);
        conn_->selectInput(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        std::lock_guard lock(mutex_);
        cached_.insert(w);
    }
    prefetch(change.added);
    for (xcb_window_t w : change.added) {
        auto owner = pid(w);
        std::lock_guard lock(mutex_);
        pids_[w] = owner;
    }
    for (xcb_window_t w : known_) {
        if (std::find(now.begin(), now.end(), w) != now.end()) continue;
        std::lock_guard lock(mutex_);
        auto it = pids_.find(w);
        change.removed.emplace_back(w, it != pids_.end() ? it->second : std::nullopt);
        if (it != pids_.end()) pids_.erase(it);
        // No longer followed: what is kept of it would go stale.
        cached_.erase(w);
        places_.erase(w);
        forgetFrame(w);
        for (auto c = cache_.lower_bound({w, 0}); c != cache_.end() && c->first.first == w;) c = cache_.erase(c);
    }
    known_ = std::move(now);
    conn_->flush();
    for (const auto& [w, owner] : change.removed) front_->forget(w, owner);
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
            front_->activeChanged();
        } else if (e.atom == conn_->ewmh()->_NET_CLIENT_LIST_STACKING) {
            front_->stackingChanged();
        }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // Once, from the client's own events (its parent's tell of it too while it has no frame).
        if (e.event != e.window) return;
        bool known;
        {
            std::lock_guard lock(mutex_);
            known = pids_.count(e.window) > 0;
        }
        if (known) configureObservers_.post(e.window);
    }
}

} // namespace qb
