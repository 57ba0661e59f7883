#include "Platform/X11/X11GlobalHotKeys.h"

#include "Platform/X11/X11Keys.h"

#include <cstdlib>

namespace qb {

namespace {
constexpr uint16_t kRelevantMods =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr uint8_t kBadAccess = 10;
} // namespace

X11GlobalHotKeys::X11GlobalHotKeys(std::shared_ptr<X11Connection> connection) : conn_(std::move(connection)) {
    symbols_ = xcb_key_symbols_alloc(conn_->xcb());
    readNumLock();
    eventToken_ = conn_->onEvent([this](const xcb_generic_event_t& e) { handle(e); });
}

X11GlobalHotKeys::~X11GlobalHotKeys() {
    eventToken_.reset();
    if (!conn_->isBroken()) {
        for (auto& [handle, g] : grabs_) ungrab(g.xKey, g.xMods);
        conn_->flush();
    }
    if (symbols_) xcb_key_symbols_free(symbols_);
}

uint16_t X11GlobalHotKeys::xModifiers(uint32_t modifiers) {
    uint16_t m = 0;
    if (modifiers & kControlKey) m |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kOptionKey) m |= XCB_MOD_MASK_1;
    if (modifiers & kShiftKey) m |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kCmdKey) m |= XCB_MOD_MASK_4;
    return m;
}

std::optional<xcb_keycode_t> X11GlobalHotKeys::xKeyCode(uint32_t keyCode) {
    auto keysym = keysymForKeyCode(keyCode);
    if (!keysym) return std::nullopt;
    return firstKeyCode(symbols_, *keysym);
}

void X11GlobalHotKeys::readNumLock() {
    numLock_ = 0;
    xcb_connection_t* c = conn_->xcb();
    xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(symbols_, kKeysymNumLock);
    auto map = std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)>(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr), &std::free);
    if (numLockCodes && map) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
        int perModifier = map->keycodes_per_modifier;
        for (int mod = 0; mod < 8; ++mod)
            for (int k = 0; k < perModifier; ++k)
                for (xcb_keycode_t* n = numLockCodes; *n != XCB_NO_SYMBOL; ++n)
                    if (codes[mod * perModifier + k] == *n && *n != 0) numLock_ = uint16_t(1 << mod);
    }
    std::free(numLockCodes);
}

uint16_t X11GlobalHotKeys::lockVariant(int i) const { return lockVariant(i, numLock_); }

uint16_t X11GlobalHotKeys::lockVariant(int i, uint16_t numLock) {
    uint16_t m = 0;
    if (i & 1) m |= XCB_MOD_MASK_LOCK;
    if (i & 2) m |= numLock;
    return m;
}

int X11GlobalHotKeys::grab(xcb_keycode_t key, uint16_t mods) {
    xcb_connection_t* c = conn_->xcb();
    int variants = numLock_ ? 4 : 2;
    std::vector<xcb_void_cookie_t> cookies;
    for (int i = 0; i < variants; ++i)
        cookies.push_back(xcb_grab_key_checked(c, 1, conn_->root(), uint16_t(mods | lockVariant(i)), key,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int status = 0;
    for (auto cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            status = error->error_code == kBadAccess ? kHotKeyExistsErr : -int(error->error_code);
            std::free(error);
        }
    }
    if (status != 0) ungrab(key, mods);  // keep none of the variants that went through
    return status;
}

void X11GlobalHotKeys::ungrab(xcb_keycode_t key, uint16_t mods) {
    int variants = numLock_ ? 4 : 2;
    for (int i = 0; i < variants; ++i) xcb_ungrab_key(conn_->xcb(), key, conn_->root(), uint16_t(mods | lockVariant(i)));
}

void X11GlobalHotKeys::ungrabStale(xcb_keycode_t oldKey, uint16_t mods, uint16_t oldNumLock, xcb_keycode_t newKey) {
    const int oldVariants = oldNumLock ? 4 : 2, newVariants = numLock_ ? 4 : 2;
    for (int i = 0; i < oldVariants; ++i) {
        const uint16_t m = uint16_t(mods | lockVariant(i, oldNumLock));
        bool held = false;
        for (int k = 0; k < newVariants; ++k) held = held || (oldKey == newKey && uint16_t(mods | lockVariant(k)) == m);
        if (!held) xcb_ungrab_key(conn_->xcb(), oldKey, conn_->root(), m);
    }
}

bool X11GlobalHotKeys::installHandler(std::function<void(HotKeyID)> handler) {
    handler_ = std::move(handler);
    return true;
}

HotKeyRegistration X11GlobalHotKeys::registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) {
    // This program holding the combination already is a refusal too, as elsewhere.
    for (auto& [h, g] : grabs_)
        if (g.keyCode == keyCode && g.modifiers == modifiers) return {kHotKeyExistsErr, std::nullopt};
    auto key = xKeyCode(keyCode);
    if (!key) return {kHotKeyNoSuchKeyErr, std::nullopt};
    uint16_t mods = xModifiers(modifiers);
    if (int status = grab(*key, mods); status != 0) return {status, std::nullopt};
    HotKeyHandle handle = next_++;
    grabs_[handle] = {keyCode, modifiers, id, *key, mods};
    return {0, handle};
}

int X11GlobalHotKeys::unregisterHotKey(HotKeyHandle handle) {
    auto it = grabs_.find(handle);
    if (it == grabs_.end()) return -9876;  // an unknown handle, as the platform answers
    ungrab(it->second.xKey, it->second.xMods);
    conn_->flush();
    grabs_.erase(it);
    return 0;
}

void X11GlobalHotKeys::handle(const xcb_generic_event_t& event) {
    uint8_t type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        // Another keyboard map: the same keys may sit on other codes now. Only a grab whose
        // key moved is taken anew, and its old one let go after: the server sends a map
        // whenever another keyboard (a second one, or synthetic input) types first, mostly the
        // same, and a hot key pressed while its grab was away would go to the window in front.
        auto e = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        if (e.request == XCB_MAPPING_POINTER) return;
        xcb_refresh_keyboard_mapping(symbols_, &e);
        const uint16_t oldNumLock = numLock_;
        readNumLock();
        for (auto& [h, g] : grabs_) {
            const xcb_keycode_t oldKey = g.xKey;
            if (auto key = xKeyCode(g.keyCode)) g.xKey = *key;
            if (g.xKey == oldKey && numLock_ == oldNumLock) continue;
            grab(g.xKey, g.xMods);
            ungrabStale(oldKey, g.xMods, oldNumLock, g.xKey);
        }
        conn_->flush();
        return;
    }
    if (type != XCB_KEY_PRESS) return;
    const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
    uint16_t mods = e.state & kRelevantMods;
    for (auto& [h, g] : grabs_) {
        if (g.xKey == e.detail && g.xMods == mods) {
            // The press made the grab an active one, held by this connection until the key
            // comes up: let go of it now, or a menu or panel the hot key opens could not take
            // the keyboard and the pointer for itself (its own grab is refused while this holds).
            xcb_ungrab_keyboard(conn_->xcb(), e.time);
            conn_->flush();
            if (handler_) handler_(g.id);
            return;
        }
    }
}

} // namespace qb
