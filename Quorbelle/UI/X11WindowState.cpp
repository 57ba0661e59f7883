#include "Quorbelle/UI/X11WindowState.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace qb {

namespace {

// Every desktop, as _NET_WM_DESKTOP names it.
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

// The atoms a panel's showing names. A panel shows on the main loop, often beside a picture
// the server is still taking in, when every round trip waits for it: they are asked for
// together, once for the connection, and kept (an atom never changes while it lasts).
struct ShowingAtoms {
    xcb_atom_t desktop, state, skipTaskbar, skipPager, sticky;
};

const ShowingAtoms& showingAtoms(xcb_connection_t* c) {
    static xcb_connection_t* askedOf = nullptr;
    static ShowingAtoms atoms{};
    if (askedOf == c) return atoms;
    const char* const names[] = {"_NET_WM_DESKTOP", "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                                 "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t* fields[] = {&atoms.desktop, &atoms.state, &atoms.skipTaskbar, &atoms.skipPager, &atoms.sticky};
    bool all = true;
    for (size_t i = 0; i < std::size(names); ++i) {
        auto* r = xcb_intern_atom_reply(c, cookies[i], nullptr);
        *fields[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && r;
        std::free(r);
    }
    // A failed request is asked for again next time.
    askedOf = all ? c : nullptr;
    return atoms;
}

void askRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type, std::vector<uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (size_t i = 0; i < data.size() && i < 5; ++i) event.data.data32[i] = data[i];
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

void keepOutOfTaskbar(QWidget& widget, bool everyDesktop) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t window = xcb_window_t(widget.winId());
    const ShowingAtoms& atoms = showingAtoms(c);
    const xcb_atom_t desktop = atoms.desktop, state = atoms.state, skipTaskbar = atoms.skipTaskbar,
                     skipPager = atoms.skipPager, sticky = atoms.sticky;

    // What either case needs, asked for at once: one wait, not three.
    const auto attributesAsked = xcb_get_window_attributes(c, window);
    const auto statesAsked = xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64);
    const auto geometryAsked = xcb_get_geometry(c, window);
    auto* attributes = xcb_get_window_attributes_reply(c, attributesAsked, nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    if (mapped) {
        xcb_discard_reply(c, statesAsked.sequence);
        auto* geometry = xcb_get_geometry_reply(c, geometryAsked, nullptr);
        const xcb_window_t root = geometry ? geometry->root : XCB_NONE;
        std::free(geometry);
        if (root == XCB_NONE) return;
        if (everyDesktop) askRoot(c, root, window, desktop, {kAllDesktops, kSourceApplication});
        askRoot(c, root, window, state, {kStateAdd, skipTaskbar, skipPager, kSourceApplication});
        xcb_flush(c);
        return;
    }
    xcb_discard_reply(c, geometryAsked.sequence);
    // Not mapped yet: the window's own properties, which the toolkit adds its states to.
    if (everyDesktop) xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
    std::vector<xcb_atom_t> states;
    if (auto* r = xcb_get_property_reply(c, statesAsked, nullptr)) {
        if (r->format == 32) {
            auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            states.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
    }
    std::vector<xcb_atom_t> wanted{skipTaskbar, skipPager};
    // xfwm4 takes every desktop from _NET_WM_DESKTOP only for a window with a title bar; for
    // the others it clamps the number to its last desktop, unless the window is sticky.
    if (everyDesktop) wanted.push_back(sticky);
    for (xcb_atom_t a : wanted)
        if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.data());
    xcb_flush(c);
}

} // namespace qb
