// A tiny X client for the X tests: opens titled windows with a class, optional size
// limits and type, and, on request, holds a key grab. Prints one line per window
// ("window <id>") once it has asked for them to be mapped, then "ready". Reads commands
// from standard input until it closes: "move <index> <x> <y>" asks for the window's frame at that place (a configure
// request, as a program moving its own window does), "size <index> <w> <h>" asks for that client
// size (as a program resizing its own window), "quit" ends. "--no-input" makes windows
// that never take the keyboard (WM_HINTS input false, as a clock); "--inc WxH" and "--base WxH"
// give resize steps (as a terminal); "--undo" puts a window back whenever it is moved or resized;
// "--csd L,R,T,B" makes a window that draws its own decorations, with invisible margins (shadows)
// of those widths around what it shows ("_GTK_FRAME_EXTENTS", no frame from the window manager);
// a press in its header bar (the top 30 pixels it shows) asks the window manager to move it
// ("_NET_WM_MOVERESIZE"), or with "--moves-itself" it follows the pointer itself until the release.
// "nudge N" makes its first window put itself N pixels right of every place it is moved to (as a
// window manager that lands frames a constant few pixels off), printing "nudged X Y" (the client
// area's new corner) each time; "nudge 0" stops that.
// "--app-id ID" declares the application identifier as a GTK application does, "--machine NAME" the
// machine the client says it runs on ("WM_CLIENT_MACHINE").
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The client area in root coordinates: x, y, width, height.
std::vector<int> placeOf(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
    auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    std::vector<int> out;
    if (t && g) out = {t->dst_x, t->dst_y, g->width, g->height};
    std::free(t);
    std::free(g);
    return out;
}

// "_NET_FRAME_EXTENTS": left, right, top, bottom.
std::vector<int> extentsOf(xcb_connection_t* c, xcb_window_t w) {
    xcb_atom_t a = atom(c, "_NET_FRAME_EXTENTS");
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::vector<int> out{0, 0, 0, 0};
    if (r && xcb_get_property_value_length(r) == 16) {
        auto* v = static_cast<uint32_t*>(xcb_get_property_value(r));
        out = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    }
    std::free(r);
    return out;
}

bool parsePair(const char* text, char sep, int& a, int& b) { return std::sscanf(text, sep == 'x' ? "%dx%d" : "%d,%d", &a, &b) == 2; }

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> titles;
    std::string cls = "QbTestClient", type = "normal", grab, appID, machine;
    int minW = 0, minH = 0, w = 400, h = 300, x = -1, y = -1;
    bool setPid = true, latin1 = false, stay = false, noInput = false, undo = false;
    int incW = 0, incH = 0, baseW = -1, baseH = -1;
    int strutTop = 0, strutStart = 0, strutEnd = 0;
    std::vector<uint32_t> margins;
    bool movesItself = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--title") titles.push_back(next());
        else if (a == "--class") cls = next();
        else if (a == "--min") parsePair(next(), 'x', minW, minH);
        else if (a == "--size") parsePair(next(), 'x', w, h);
        else if (a == "--pos") parsePair(next(), ',', x, y);
        else if (a == "--type") type = next();
        else if (a == "--app-id") appID = next();
        else if (a == "--machine") machine = next();
        else if (a == "--grab") grab = next();
        else if (a == "--no-pid") setPid = false;
        else if (a == "--no-input") noInput = true;
        else if (a == "--undo") undo = true;
        else if (a == "--inc") parsePair(next(), 'x', incW, incH);
        else if (a == "--base") parsePair(next(), 'x', baseW, baseH);
        else if (a == "--latin1-title") latin1 = true;
        else if (a == "--stay") stay = true;
        else if (a == "--moves-itself") movesItself = true;
        else if (a == "--csd") {
            unsigned l, r, t, b;
            if (std::sscanf(next(), "%u,%u,%u,%u", &l, &r, &t, &b) == 4) margins = {l, r, t, b};
        }  // started by the program under test: no commands come
        else if (a == "--dock-top") {
            // A panel along the top of the root between two x positions, reserving its height.
            strutTop = std::atoi(next());
            strutStart = std::atoi(next());
            strutEnd = std::atoi(next());
            type = "dock";
        }
    }
    if (titles.empty() && grab.empty()) titles.push_back("Untitled");

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // Closed on every way out: asked to quit, its input gone, or the server gone first.
    struct Disconnect {
        xcb_connection_t* c;
        ~Disconnect() { xcb_disconnect(c); }
    } disconnect{c};
    if (xcb_connection_has_error(c)) {
        std::printf("no display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_atom_t utf8 = atom(c, "UTF8_STRING"), netName = atom(c, "_NET_WM_NAME"), netPid = atom(c, "_NET_WM_PID");
    xcb_atom_t wmType = atom(c, "_NET_WM_WINDOW_TYPE");
    std::string typeAtomName = "_NET_WM_WINDOW_TYPE_" + std::string(type == "dialog" ? "DIALOG" : type == "utility" ? "UTILITY" : type == "dock" ? "DOCK" : "NORMAL");
    xcb_atom_t typeAtom = atom(c, typeAtomName.c_str());

    if (!grab.empty()) {
        // "ctrl+alt+2": the modifiers, then one character whose key symbol is its code.
        uint16_t mods = 0;
        std::stringstream parts(grab);
        std::string part, key;
        while (std::getline(parts, part, '+')) {
            if (part == "ctrl") mods |= XCB_MOD_MASK_CONTROL;
            else if (part == "alt") mods |= XCB_MOD_MASK_1;
            else if (part == "shift") mods |= XCB_MOD_MASK_SHIFT;
            else if (part == "super") mods |= XCB_MOD_MASK_4;
            else key = part;
        }
        const xcb_setup_t* setup = xcb_get_setup(c);
        int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t code = 0;
        for (int k = 0; k < count && !code; ++k)
            if (syms[k * map->keysyms_per_keycode] == xcb_keysym_t(key[0])) code = xcb_keycode_t(setup->min_keycode + k);
        std::free(map);
        bool ok = code != 0;
        for (uint16_t lock : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
            auto cookie = xcb_grab_key_checked(c, 1, screen->root, uint16_t(mods | lock), code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (auto* e = xcb_request_check(c, cookie)) {
                ok = false;
                std::free(e);
            }
        }
        std::printf("%s\n", ok ? "grabbed" : "grab refused");
    }

    std::vector<xcb_window_t> windows;
    for (size_t i = 0; i < titles.size(); ++i) {
        xcb_window_t win = xcb_generate_id(c);
        uint32_t values[2] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                                       (margins.empty() ? 0u
                                                                        : uint32_t(XCB_EVENT_MASK_BUTTON_PRESS |
                                                                                   XCB_EVENT_MASK_BUTTON_RELEASE |
                                                                                   XCB_EVENT_MASK_BUTTON_MOTION))};
        int wx = x >= 0 ? x + int(i) * 40 : 100 + int(i) * 40, wy = y >= 0 ? y + int(i) * 40 : 100 + int(i) * 40;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, int16_t(wx), int16_t(wy), uint16_t(w), uint16_t(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::string& t = titles[i];
        if (latin1) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(t.size()), t.data());
        } else {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, netName, utf8, 8, uint32_t(t.size()), t.data());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "plain");
        }
        std::string classHint = cls + std::string(1, '\0') + cls + std::string(1, '\0');
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(classHint.size()), classHint.data());
        if (setPid) {
            uint32_t pid = uint32_t(::getpid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, wmType, XCB_ATOM_ATOM, 32, 1, &typeAtom);
        if (!appID.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_GTK_APPLICATION_ID"), utf8, 8,
                                uint32_t(appID.size()), appID.data());
        if (!machine.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                                uint32_t(machine.size()), machine.data());
        if (strutTop > 0) {
            uint32_t strut[12] = {0, 0, uint32_t(strutTop), 0, 0, 0, 0, 0, uint32_t(strutStart), uint32_t(strutEnd), 0, 0};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        }
        if (!margins.empty()) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4,
                                margins.data());
            // The Motif hints' decorations: none.
            const uint32_t motif[5] = {2, 0, 0, 0, 0};
            xcb_atom_t motifAtom = atom(c, "_MOTIF_WM_HINTS");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, motifAtom, motifAtom, 32, 5, motif);
        }
        xcb_size_hints_t hints{};
        if (x >= 0) xcb_icccm_size_hints_set_position(&hints, 1, wx, wy);
        if (minW > 0) xcb_icccm_size_hints_set_min_size(&hints, minW, minH);
        if (incW > 0) xcb_icccm_size_hints_set_resize_inc(&hints, incW, incH);
        if (baseW >= 0) xcb_icccm_size_hints_set_base_size(&hints, baseW, baseH);
        xcb_icccm_set_wm_normal_hints(c, win, &hints);
        if (noInput) {
            xcb_icccm_wm_hints_t wmHints{};
            xcb_icccm_wm_hints_set_input(&wmHints, 0);
            xcb_icccm_set_wm_hints(c, win, &wmHints);
        }
        xcb_map_window(c, win);
        windows.push_back(win);
    }
    xcb_flush(c);
    // The test waits for the window manager to list the windows; this only names them.
    for (auto win : windows) std::printf("window %u\n", win);
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<std::pair<xcb_window_t, std::vector<int>>> pinned;
    int nudge = 0;
    std::vector<int> nudgedTo;  // the place the last nudge asked for
    // A header-bar drag this client carries out itself: the window and the pointer's offset in it.
    xcb_window_t dragged = XCB_WINDOW_NONE;
    int dragX = 0, dragY = 0;
    std::string pending;
    while (true) {
        pollfd fds[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
        if (stay) ::poll(fds + 1, 1, -1);  // standard input may be ever readable (/dev/null)
        else ::poll(fds, 2, -1);
        while (auto* e = xcb_poll_for_event(c)) {
            // A client that will not be moved: once pinned, every change of its place or size
            // is answered with a request for the pinned frame.
            if (undo && (e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                auto* ce = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                for (auto& [pinnedWindow, frame] : pinned) {
                    if (pinnedWindow != ce->window) continue;
                    std::vector<int> now = placeOf(c, screen->root, pinnedWindow);
                    if (!now.empty() && now != frame) {
                        auto ext = extentsOf(c, pinnedWindow);
                        // With the default gravity the window manager puts the frame's corner there.
                        uint32_t v[4] = {uint32_t(frame[0] - ext[0]), uint32_t(frame[1] - ext[2]), uint32_t(frame[2]),
                                         uint32_t(frame[3])};
                        xcb_configure_window(c, pinnedWindow,
                                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                                 XCB_CONFIG_WINDOW_HEIGHT,
                                             v);
                        xcb_flush(c);
                    }
                }
            }
            const uint8_t kind = e->response_type & 0x7f;
            if (nudge != 0 && kind == XCB_CONFIGURE_NOTIFY &&
                reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == windows[0]) {
                std::vector<int> now = placeOf(c, screen->root, windows[0]);
                if (!now.empty() && now != nudgedTo) {
                    auto ext = extentsOf(c, windows[0]);
                    nudgedTo = {now[0] + nudge, now[1], now[2], now[3]};
                    uint32_t v[2] = {uint32_t(nudgedTo[0] - ext[0]), uint32_t(nudgedTo[1] - ext[2])};
                    xcb_configure_window(c, windows[0], XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, v);
                    xcb_flush(c);
                    std::printf("nudged %d %d\n", nudgedTo[0], nudgedTo[1]);
                    std::fflush(stdout);
                }
            }
            if (!margins.empty() && kind == XCB_BUTTON_PRESS) {
                auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
                const bool header = b->detail == 1 && b->event_y >= int(margins[2]) && b->event_y < int(margins[2]) + 30;
                if (header && movesItself) {
                    dragged = b->event;
                    dragX = b->event_x;
                    dragY = b->event_y;
                } else if (header) {
                    // As a toolkit does: its own grab let go, the window manager is asked to move it.
                    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
                    xcb_client_message_event_t m{};
                    m.response_type = XCB_CLIENT_MESSAGE;
                    m.format = 32;
                    m.window = b->event;
                    m.type = atom(c, "_NET_WM_MOVERESIZE");
                    m.data.data32[0] = uint32_t(b->root_x);
                    m.data.data32[1] = uint32_t(b->root_y);
                    m.data.data32[2] = 8;  // move
                    m.data.data32[3] = 1;  // the left button
                    m.data.data32[4] = 1;  // from an application
                    xcb_send_event(c, 0, screen->root,
                                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                   reinterpret_cast<const char*>(&m));
                }
                xcb_flush(c);
            } else if (kind == XCB_MOTION_NOTIFY && dragged != XCB_WINDOW_NONE) {
                auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
                // Without a frame, the window's corner goes where it is asked.
                uint32_t v[2] = {uint32_t(m->root_x - dragX), uint32_t(m->root_y - dragY)};
                xcb_configure_window(c, dragged, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, v);
                xcb_flush(c);
            } else if (kind == XCB_BUTTON_RELEASE) {
                dragged = XCB_WINDOW_NONE;
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c)) return 0;
        if (stay) {
            if (fds[1].revents & (POLLHUP | POLLERR)) return 0;
            continue;
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
        char buf[256];
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, size_t(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::istringstream line(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            std::string command;
            line >> command;
            if (command == "quit") return 0;
            if (command == "nudge" && line >> nudge) {
                nudgedTo = placeOf(c, screen->root, windows[0]);
                std::printf("nudge %d\n", nudge);
                std::fflush(stdout);
            }
            if (command == "pin") {
                pinned.clear();
                for (auto win : windows) pinned.emplace_back(win, placeOf(c, screen->root, win));
                std::printf("pinned\n");
                std::fflush(stdout);
            }
            if (command == "size") {
                size_t index;
                int sw, sh;
                if (line >> index >> sw >> sh && index < windows.size()) {
                    uint32_t v[2] = {uint32_t(sw), uint32_t(sh)};
                    xcb_configure_window(c, windows[index], XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v);
                    xcb_flush(c);
                    std::printf("sized\n");
                    std::fflush(stdout);
                }
            }
            if (command == "move") {
                size_t index;
                int mx, my;
                if (line >> index >> mx >> my && index < windows.size()) {
                    uint32_t v[2] = {uint32_t(mx), uint32_t(my)};
                    xcb_configure_window(c, windows[index], XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, v);
                    xcb_flush(c);
                    std::printf("moved\n");
                    std::fflush(stdout);
                }
            }
        }
    }
    return 0;
}
