#include "Platform/X11/X11GlobalHotKeys.h"

#include "Platform/X11/X11InputEvents.h"
#include "Platform/X11/X11Keys.h"

#include <cstdlib>
#include <set>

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

std::vector<X11GlobalHotKeys::Combination> X11GlobalHotKeys::combinations(xcb_keycode_t key, uint16_t mods,
                                                                          uint16_t numLock) {
    std::vector<Combination> out;
    for (int i = 0; i < (numLock ? 4 : 2); ++i) {
        uint16_t m = mods;
        if (i & 1) m |= XCB_MOD_MASK_LOCK;
        if (i & 2) m |= numLock;
        out.push_back({key, m});
    }
    return out;
}

// A hot key's press stops the keyboard until this program lets go of the grab it made (after
// its action, or at once for a repeat): a key typed meanwhile waits and then goes to the
// window in front. Were the keyboard left running, such a key would come to this program and
// be lost to that window; a held hot key's repeat takes the grab again each time, for as
// long as the program takes to see it.
constexpr uint8_t kKeyboardMode = XCB_GRAB_MODE_SYNC;

int X11GlobalHotKeys::grab(xcb_keycode_t key, uint16_t mods) {
    xcb_connection_t* c = conn_->xcb();
    std::vector<xcb_void_cookie_t> cookies;
    for (auto [k, m] : combinations(key, mods, numLock_))
        cookies.push_back(xcb_grab_key_checked(c, 1, conn_->root(), m, k, XCB_GRAB_MODE_ASYNC, kKeyboardMode));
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
    for (auto [k, m] : combinations(key, mods, numLock_)) xcb_ungrab_key(conn_->xcb(), k, conn_->root(), m);
}

void X11GlobalHotKeys::remap(xcb_mapping_notify_event_t& event) {
    // Another keyboard map: a hot key's symbol may sit on another code now, or Num Lock on
    // another modifier. Only the grabs that differ change, and each new one is in place
    // before an old one goes: a grab let go of for a moment hands a press in that moment
    // to the focused client, and the hot key is lost.
    std::set<Combination> before, after;
    for (const auto& [h, g] : grabs_)
        for (auto combination : combinations(g.xKey, g.xMods, numLock_)) before.insert(combination);
    xcb_refresh_keyboard_mapping(symbols_, &event);
    readNumLock();
    for (auto& [h, g] : grabs_) {
        if (auto key = xKeyCode(g.keyCode)) g.xKey = *key;
        for (auto combination : combinations(g.xKey, g.xMods, numLock_)) after.insert(combination);
    }
    xcb_connection_t* c = conn_->xcb();
    std::vector<xcb_void_cookie_t> cookies;
    for (auto [k, m] : after)
        if (!before.count({k, m}))
            cookies.push_back(xcb_grab_key_checked(c, 1, conn_->root(), m, k, XCB_GRAB_MODE_ASYNC, kKeyboardMode));
    for (auto [k, m] : before)
        if (!after.count({k, m})) xcb_ungrab_key(c, k, conn_->root(), m);
    conn_->flush();
    // A new code another client holds stays theirs, as at registration.
    for (auto cookie : cookies) std::free(xcb_request_check(c, cookie));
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

int X11GlobalHotKeys::probe(uint32_t keyCode, uint32_t modifiers) {
    for (auto& [h, g] : grabs_)
        if (g.keyCode == keyCode && g.modifiers == modifiers) return kHotKeyExistsErr;
    auto key = xKeyCode(keyCode);
    if (!key) return kHotKeyNoSuchKeyErr;
    const uint16_t mods = xModifiers(modifiers);
    if (int status = grab(*key, mods); status != 0) return status;
    ungrab(*key, mods);

    // Each modifier key of the combination pressed after some of the others: a grab of it
    // with those held belongs to someone else. Pressed first (nothing held), a modifier key
    // grabbed alone is the window manager's menu key, which lets the rest through.
    xcb_connection_t* c = conn_->xcb();
    auto map = std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)>(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr), &std::free);
    if (!map) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    std::vector<Combination> tried;
    std::vector<xcb_void_cookie_t> cookies;
    for (int index = 0; index < 8; ++index) {
        const uint16_t modifier = uint16_t(1 << index);
        if (!(mods & modifier)) continue;
        const uint16_t others = mods & ~modifier;
        // Every non-empty set of the others, as the bits of `others` count down.
        for (uint16_t held = others; held != 0; held = (held - 1) & others)
            for (int k = 0; k < perModifier; ++k)
                if (xcb_keycode_t code = codes[index * perModifier + k]) {
                    tried.push_back({code, held});
                    cookies.push_back(
                        xcb_grab_key_checked(c, 1, conn_->root(), held, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                }
    }
    int status = 0;
    for (size_t i = 0; i < cookies.size(); ++i) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookies[i])) {
            if (error->error_code == kBadAccess) status = kHotKeyExistsErr;
            std::free(error);
        } else {
            xcb_ungrab_key(c, tried[i].first, conn_->root(), tried[i].second);
        }
    }
    conn_->flush();
    return status;
}

SubscriptionToken X11GlobalHotKeys::observeHolders(std::function<void()> changed) {
    if (!windowManager_) {
        supportingCheck_ = conn_->atom("_NET_SUPPORTING_WM_CHECK");
        conn_->selectInput(conn_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
        windowManager_ = std::make_unique<X11SelectionWatch>(conn_, "WM_S", [this](xcb_window_t) { holdersChanged(); });
        if (auto check = conn_->cardinals(conn_->root(), supportingCheck_, XCB_ATOM_WINDOW); check && !check->empty())
            supportingWindow_ = (*check)[0];
    }
    const uint64_t number = nextObserver_++;
    holderObservers_[number] = std::move(changed);
    return std::make_unique<Subscription>([this, number] { holderObservers_.erase(number); });
}

void X11GlobalHotKeys::holdersChanged() {
    // Copied: an observer may subscribe or leave while being told.
    auto observers = holderObservers_;
    for (auto& [number, observer] : observers)
        if (observer) observer();
}

void X11GlobalHotKeys::handle(const xcb_generic_event_t& event) {
    uint8_t type = event.response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY && supportingCheck_ != XCB_ATOM_NONE) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window != conn_->root() || e.atom != supportingCheck_) return;
        // A window manager that takes no "WM_Sn" still names its check window once it runs.
        std::optional<xcb_window_t> now;
        if (auto check = conn_->cardinals(conn_->root(), supportingCheck_, XCB_ATOM_WINDOW); check && !check->empty())
            now = (*check)[0];
        if (now == supportingWindow_) return;
        supportingWindow_ = now;
        if (now) holdersChanged();
        return;
    }
    if (type == XCB_MAPPING_NOTIFY) {
        auto e = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        if (e.request == XCB_MAPPING_POINTER) return;
        remap(e);
        return;
    }
    if (type == XCB_KEY_RELEASE) {
        const auto& e = reinterpret_cast<const xcb_key_release_event_t&>(event);
        lastRelease_ = {e.detail, e.time};
        return;
    }
    if (type != XCB_KEY_PRESS) return;
    const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
    // A key held down repeats as a release and a press of the same time, one after the other.
    const bool repeat = lastRelease_ && lastRelease_->first == e.detail && lastRelease_->second == e.time;
    lastRelease_.reset();
    uint16_t mods = e.state & kRelevantMods;
    for (auto& [h, g] : grabs_) {
        if (g.xKey == e.detail && g.xMods == mods) {
            // The press made the grab an active one, held by this connection until the key
            // comes up. It is let go of once the action is done, not before: the focus coming
            // back from a grab makes a window manager redraw its frames, and it would do that
            // before carrying out a move asked for after. A window of this program that shows
            // meanwhile has it let go of at once (a menu or panel the hot key opens could not
            // take the keyboard and the pointer for itself while it holds).
            conn_->keyboardGrabbed();
            if (repeat) {
                // The hot key acts once for each press, however long it is held: a repeat
                // neither acts again nor keeps the keyboard from a menu its press opened.
                conn_->releaseKeyboard(true);
                return;
            }
            conn_->pumpQueuedUntilFlush();
            if (handler_) handler_(g.id);
            conn_->releaseKeyboard();
            conn_->flush();
            return;
        }
    }
    // Any other key comes here only through a grab: the hold for a panel of this program, or
    // a hot key's just before the panel it opened took over (and such a key is the panel's
    // even when the panel closed meanwhile: its monitors decide).
    if (!conn_->holdsKeyboard()) {
        // Without a hold, the grab of a combination let go of meanwhile, made active by this
        // press all the same: the keyboard stopped with it until it is let go of.
        conn_->keyboardGrabbed();
        conn_->releaseKeyboard(true);
    }
    if (!heldKey_) return;
    const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols_, e.detail, 0);
    // Modifier keys are followed by the input monitors, as the toolkit does for its windows.
    if ((keysym >= 0xffe1 && keysym <= 0xffee) || keysym == 0xfe03) return;
    if (auto code = keyCodeForKeysym(keysym)) heldKey_(*code, eventFlags(e.state));
}

void X11GlobalHotKeys::setHeldKeyHandler(std::function<void(uint32_t keyCode, uint64_t modifierFlags)> handler) {
    heldKey_ = std::move(handler);
}

} // namespace qb
