#include "Platform/X11/RawX.h"

#include <xcb/record.h>
#include <xcb/xcbext.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qb::test {

RawX::RawX(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

RawX::~RawX() { xcb_disconnect(c_); }

xcb_atom_t RawX::atom(const char* name) {
    auto* a = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t result = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(a);
    return result;
}

std::vector<uint32_t> RawX::cardinals(xcb_window_t window, const char* property) {
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, atom(property), XCB_ATOM_ANY, 0, 4096), nullptr);
    std::vector<uint32_t> out;
    if (r && r->format == 32) {
        auto* v = static_cast<uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

std::optional<Rect> RawX::clientRect(xcb_window_t window) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    std::optional<Rect> out;
    if (g && t) out = Rect(t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
    return out;
}

std::optional<Rect> RawX::outerRect(xcb_window_t window) {
    auto client = clientRect(window);
    if (!client) return std::nullopt;
    auto e = cardinals(window, "_NET_FRAME_EXTENTS");
    if (e.size() < 4) e = {0, 0, 0, 0};
    return Rect(client->x() - e[0], client->y() - e[2], client->width() + e[0] + e[1], client->height() + e[2] + e[3]);
}

std::optional<xcb_window_t> RawX::activeWindow() {
    auto v = cardinals(root_, "_NET_ACTIVE_WINDOW");
    if (v.empty() || v[0] == 0) return std::nullopt;
    return v[0];
}

xcb_window_t RawX::inputFocus() {
    auto* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
    std::free(reply);
    return focus;
}

// A request to the window manager about a window, sent as a pager sends it (source 2).
void RawX::askWindowManager(xcb_window_t window, const char* type, uint32_t data2) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = atom(type);
    m.data.data32[0] = 2;
    m.data.data32[2] = data2;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    sync();
}

void RawX::activate(xcb_window_t window) { askWindowManager(window, "_NET_ACTIVE_WINDOW"); }

void RawX::raise(xcb_window_t window) { askWindowManager(window, "_NET_RESTACK_WINDOW", XCB_STACK_MODE_ABOVE); }

std::optional<xcb_window_t> RawX::topmost() {
    auto stacking = cardinals(root_, "_NET_CLIENT_LIST_STACKING");
    if (stacking.empty()) return std::nullopt;
    return stacking.back();
}

xcb_keycode_t RawX::keycode(uint32_t keysym) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c_);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    xcb_keycode_t k = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return k;
}

void RawX::holdKeys(const std::vector<uint32_t>& keysyms) {
    for (uint32_t k : keysyms) xcb_test_fake_input(c_, XCB_KEY_PRESS, keycode(k), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void RawX::releaseKeys(const std::vector<uint32_t>& keysyms) {
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, keycode(*it), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void RawX::pressChord(uint32_t keysym, const std::vector<uint32_t>& modifierKeysyms) {
    std::vector<uint32_t> keys = modifierKeysyms;
    keys.push_back(keysym);
    holdKeys(keys);
    releaseKeys(keys);
}

std::vector<uint32_t> RawX::keySymbols(xcb_keycode_t code) {
    auto* map = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, code, 1), nullptr);
    std::vector<uint32_t> out;
    if (map) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        out.assign(syms, syms + map->keysyms_per_keycode);
    }
    std::free(map);
    return out;
}

void RawX::setKeySymbols(xcb_keycode_t code, const std::vector<uint32_t>& symbols) {
    xcb_change_keyboard_mapping(c_, 1, code, uint8_t(symbols.size()), symbols.data());
    sync();
}

xcb_keycode_t RawX::unusedKeycode() {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    for (int code = setup->max_keycode; code >= setup->min_keycode; --code) {
        auto row = keySymbols(xcb_keycode_t(code));
        if (std::all_of(row.begin(), row.end(), [](uint32_t s) { return s == XCB_NO_SYMBOL; })) return xcb_keycode_t(code);
    }
    return 0;
}

void RawX::sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

GrabWatch::GrabWatch(const std::string& display, xcb_window_t window) : c_(xcb_connect(display.c_str(), nullptr)) {
    uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    // Selected before anything the test does next.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

GrabWatch::~GrabWatch() { xcb_disconnect(c_); }

void GrabWatch::read() {
    while (auto* e = xcb_poll_for_event(c_)) {
        const uint8_t type = e->response_type & 0x7f;
        // A grab moves the focus away with mode Grab and back with mode Ungrab.
        if (type == XCB_FOCUS_OUT && reinterpret_cast<xcb_focus_out_event_t*>(e)->mode == XCB_NOTIFY_MODE_GRAB)
            ++taken_;
        else if (type == XCB_FOCUS_IN && reinterpret_cast<xcb_focus_in_event_t*>(e)->mode == XCB_NOTIFY_MODE_UNGRAB)
            ++givenBack_;
        else if (type == XCB_KEY_PRESS)
            pressed_.push_back(reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
        std::free(e);
    }
}

int GrabWatch::taken() {
    read();
    return taken_;
}

int GrabWatch::givenBack() {
    read();
    return givenBack_;
}

int GrabWatch::presses(xcb_keycode_t code) {
    read();
    return int(std::count(pressed_.begin(), pressed_.end(), code));
}

KeyPressRecord::KeyPressRecord(const std::string& display)
    : control_(xcb_connect(display.c_str(), nullptr)), data_(xcb_connect(display.c_str(), nullptr)) {
    context_ = xcb_generate_id(control_);
    xcb_record_range_t range{};
    range.device_events.first = XCB_KEY_PRESS;
    range.device_events.last = XCB_KEY_PRESS;
    xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
    std::free(xcb_request_check(control_, xcb_record_create_context_checked(control_, context_, 0, 1, 1, &clients, &range)));
    const auto cookie = xcb_record_enable_context(data_, context_);
    sequence_ = cookie.sequence;
    // Recording once the server has answered with the start of the data.
    std::free(xcb_record_enable_context_reply(data_, cookie, nullptr));
}

KeyPressRecord::~KeyPressRecord() {
    xcb_record_disable_context(control_, context_);
    xcb_record_free_context(control_, context_);
    std::free(xcb_get_input_focus_reply(control_, xcb_get_input_focus(control_), nullptr));
    xcb_disconnect(data_);
    xcb_disconnect(control_);
}

void KeyPressRecord::read() {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (xcb_poll_for_reply(data_, sequence_, &reply, &error) && reply) {
        auto* r = static_cast<xcb_record_enable_context_reply_t*>(reply);
        if (r->category == 0 /* from the server */) {
            const uint8_t* data = xcb_record_enable_context_data(r);
            const int length = xcb_record_enable_context_data_length(r);
            // The device events themselves, 32 bytes each.
            for (int at = 0; at + 32 <= length; at += 32)
                if ((data[at] & 0x7f) == XCB_KEY_PRESS) pressed_.push_back(data[at + 1]);
        }
        std::free(reply);
        reply = nullptr;
    }
    std::free(error);
}

int KeyPressRecord::presses(xcb_keycode_t code) {
    read();
    return int(std::count(pressed_.begin(), pressed_.end(), code));
}

xcb_window_t RawX::clientTitled(const std::string& prefix) {
    const xcb_atom_t name = atom("_NET_WM_NAME"), utf8 = atom("UTF8_STRING");
    for (uint32_t w : cardinals(root_, "_NET_CLIENT_LIST")) {
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, utf8, 0, 256), nullptr);
        std::string title;
        if (r) title.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        if (title.rfind(prefix, 0) == 0) return w;
    }
    return XCB_NONE;
}

void RawX::greyDesktop() {
    const uint32_t grey = 0x808080;
    xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXEL, &grey);
    xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_pixmap_t wallpaper = xcb_generate_id(c_);
    xcb_create_pixmap(c_, screen->root_depth, wallpaper, root_, 8, 8);
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    xcb_create_gc(c_, gc, wallpaper, XCB_GC_FOREGROUND, &grey);
    const xcb_rectangle_t all{0, 0, 8, 8};
    xcb_poly_fill_rectangle(c_, wallpaper, gc, 1, &all);
    xcb_free_gc(c_, gc);
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom(name), XCB_ATOM_PIXMAP, 32, 1, &wallpaper);
    sync();
}

} // namespace qb::test
