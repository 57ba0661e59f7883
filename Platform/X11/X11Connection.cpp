#include "Platform/X11/X11Connection.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace qb {

Result<std::shared_ptr<X11Connection>> X11Connection::open(const std::string& displayName) {
    const char* env = std::getenv("DISPLAY");
    std::string name = displayName.empty() ? (env ? env : "") : displayName;
    if (name.empty()) return Result<std::shared_ptr<X11Connection>>::failure("no X display: $DISPLAY is not set");
    std::shared_ptr<X11Connection> conn(new X11Connection());
    conn->displayName_ = name;
    conn->c_ = xcb_connect(name.c_str(), &conn->screenNumber_);
    if (!conn->c_ || xcb_connection_has_error(conn->c_))
        return Result<std::shared_ptr<X11Connection>>::failure("cannot open the X display " + name);
    const xcb_setup_t* setup = xcb_get_setup(conn->c_);
    auto it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < conn->screenNumber_ && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return Result<std::shared_ptr<X11Connection>>::failure("the X display " + name + " has no such screen");
    conn->screen_ = it.data;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(conn->c_, &conn->ewmh_);
    if (!xcb_ewmh_init_atoms_replies(&conn->ewmh_, cookies, nullptr))
        return Result<std::shared_ptr<X11Connection>>::failure("cannot read the window-manager atoms of " + name);
    conn->ewmhReady_ = true;
    return conn;
}

X11Connection::~X11Connection() {
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (c_) xcb_disconnect(c_);
}

int X11Connection::fileDescriptor() const { return xcb_get_file_descriptor(c_); }

bool X11Connection::isBroken() const { return xcb_connection_has_error(c_) != 0; }

std::optional<std::string> X11Connection::windowManagerName() {
    // A compliant window manager names a check window on the root, and that window names
    // itself; a stale property left by a window manager that died fails the second test.
    xcb_window_t check = 0;
    if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, root()), &check,
                                                nullptr))
        return std::nullopt;
    xcb_window_t self = 0;
    if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, check), &self,
                                                nullptr) ||
        self != check)
        return std::nullopt;
    xcb_ewmh_get_utf8_strings_reply_t name;
    if (xcb_ewmh_get_wm_name_reply(&ewmh_, xcb_ewmh_get_wm_name(&ewmh_, check), &name, nullptr)) {
        std::string text(name.strings, name.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
        return text;
    }
    return std::string();
}

bool X11Connection::hasCompositingManager() {
    xcb_atom_t selection = atom("_NET_WM_CM_S" + std::to_string(screenNumber_));
    auto r = owned(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr));
    return r && r->owner != XCB_WINDOW_NONE;
}

xcb_atom_t X11Connection::atom(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    }
    auto r = owned(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.c_str()), nullptr));
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::lock_guard lock(mutex_);
    atoms_[name] = a;
    return a;
}

void X11Connection::pump() { read(!(queuedOnly_ && std::this_thread::get_id() == mainThread_)); }

void X11Connection::pumpQueued() { read(false); }

bool X11Connection::read(bool fromSocket) {
    if (!c_ || isBroken()) return false;
    // Nothing on the socket: only what was read already, without the system call under the
    // connection's locks. The inventory's queue pumps before every read it makes, and each
    // read of the socket there held the main loop off the connection, on a hot key's way too.
    if (fromSocket) {
        pollfd p{fileDescriptor(), POLLIN, 0};
        fromSocket = ::poll(&p, 1, 0) != 0;
        if (fromSocket) ++socketReads_;
    }
    bool any = false;
    {
        std::lock_guard lock(pumpMutex_);
        while (xcb_generic_event_t* event = fromSocket ? xcb_poll_for_event(c_) : xcb_poll_for_queued_event(c_)) {
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
                // The server hands a destroyed window's id out again (to the next client that
                // takes the closed one's place): what was selected on it must be selected anew.
                const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
                std::lock_guard selectedLock(mutex_);
                selected_.erase(e->window);
            }
            watchers_.post(*event);
            read_.emplace_back(event, &std::free);
            any = true;
        }
    }
    // The main loop, waiting on the socket, would not see what was read here.
    if (any) wakeIfOffMainThread();
    return any;
}

void X11Connection::dispatchEvents() {
    if (!c_ || isBroken()) return;
    // A hold refused while another client had the keyboard is asked for again whenever
    // something happened: that grab may have ended.
    if (holdWanted_ && !holdGranted_) holdGranted_ = grabForHold();
    read(true);
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, void (*)(void*)> event(nullptr, &std::free);
        {
            std::lock_guard lock(pumpMutex_);
            if (!read_.empty()) {
                event = std::move(read_.front());
                read_.pop_front();
            }
        }
        if (!event) {
            // A handler that waited for a reply may have had events read in meanwhile: they
            // are handed out in this pass, not when the loop next wakes (it would not, for
            // them: the socket no longer shows them).
            if (!read(false)) break;
            continue;
        }
        handlers_.post(*event);
        if (isBroken()) return;
    }
    dispatched_.post();
}

SubscriptionToken X11Connection::onDispatched(std::function<void()> handler) {
    return dispatched_.add(std::move(handler));
}

SubscriptionToken X11Connection::onEventRead(std::function<void(const xcb_generic_event_t&)> watcher) {
    return watchers_.add(std::move(watcher));
}

SubscriptionToken X11Connection::onEvent(std::function<void(const xcb_generic_event_t&)> handler) {
    return handlers_.add(std::move(handler));
}

void X11Connection::setWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void X11Connection::wakeIfOffMainThread() {
    if (std::this_thread::get_id() == mainThread_) return;
    wake();
}

void X11Connection::wake() {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        wake = wake_;
    }
    if (wake) wake();
}

void X11Connection::flush() {
    queuedOnly_ = false;
    xcb_flush(c_);
}

void X11Connection::pumpQueuedUntilFlush() { queuedOnly_ = true; }

void X11Connection::keyboardGrabbed() { keyboardGrab_ = true; }

void X11Connection::releaseKeyboard(bool confirmed) {
    if (holdWanted_ || !keyboardGrab_.exchange(false)) return;
    // At the current time, not the press's: a key held down repeats, and each repeat that
    // came in meanwhile grabbed anew, later than the press.
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    if (confirmed) std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    else flush();
    if (keyboardReleased_ && std::this_thread::get_id() == mainThread_) keyboardReleased_();
}

void X11Connection::setKeyboardReleasedHandler(std::function<void()> handler) { keyboardReleased_ = std::move(handler); }

bool X11Connection::grabForHold() {
    // Not the owner's events: every key comes here as a key of the root window.
    auto r = owned(xcb_grab_keyboard_reply(
        c_, xcb_grab_keyboard(c_, 0, root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    return r && r->status == XCB_GRAB_STATUS_SUCCESS;
}

void X11Connection::holdKeyboard(bool hold) {
    if (hold == holdWanted_) return;
    holdWanted_ = hold;
    if (hold) {
        // Taking it over from a key press's grab of this connection is granted at once.
        holdGranted_ = grabForHold();
        keyboardGrab_ = false;
        return;
    }
    holdGranted_ = false;
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    flush();
}

void X11Connection::selectInput(xcb_window_t window, uint32_t mask) {
    std::lock_guard lock(mutex_);
    uint32_t& selected = selected_[window];
    if ((selected & mask) == mask) return;
    selected |= mask;
    uint32_t value = selected;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &value);
}

std::optional<std::vector<uint32_t>> X11Connection::cardinals(xcb_window_t window, xcb_atom_t property,
                                                              xcb_atom_t type) {
    auto r = owned(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, type, 0, 1 << 20), nullptr));
    if (!r || r->type == XCB_ATOM_NONE || r->format != 32) return std::nullopt;
    auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    int n = xcb_get_property_value_length(r.get()) / 4;
    return std::vector<uint32_t>(data, data + n);
}

std::optional<Rect> X11Connection::rootGeometry(xcb_window_t window) {
    auto g = xcb_get_geometry(c_, window);
    auto t = xcb_translate_coordinates(c_, window, root(), 0, 0);
    auto geometry = owned(xcb_get_geometry_reply(c_, g, nullptr));
    auto translated = owned(xcb_translate_coordinates_reply(c_, t, nullptr));
    if (!geometry || !translated) return std::nullopt;
    return Rect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
}

std::optional<xcb_window_t> X11Connection::topLevel(xcb_window_t window) {
    xcb_window_t w = window;
    for (int depth = 0; depth < 16; ++depth) {
        auto tree = owned(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!tree) return std::nullopt;
        if (tree->parent == root() || tree->parent == XCB_WINDOW_NONE) return w;
        w = tree->parent;
    }
    return w;
}

void X11Connection::waitForSocket(double seconds) {
    flush();
    pollfd p{fileDescriptor(), POLLIN, 0};
    ::poll(&p, 1, int(seconds * 1000));
}

} // namespace qb
