#pragma once
// Global hot keys on X11: key grabs on the root window. A combination is grabbed once for
// each state of Num Lock and Caps Lock, so it works whichever is on. The virtual key code
// becomes a key symbol, then this keyboard's key code; ⌃ is Control, ⌥ Alt (Mod1), ⇧ Shift
// and ⌘ Super (Mod4). A grab another client holds is refused by the server, which is the
// system's refusal of the combination.
#include "Platform/GlobalHotKeys.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11SelectionWatch.h"

#include <xcb/xcb_keysyms.h>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

namespace qb {

// The status of a registration whose key this keyboard does not have.
inline constexpr int kHotKeyNoSuchKeyErr = -50;

class X11GlobalHotKeys : public GlobalHotKeys {
public:
    explicit X11GlobalHotKeys(std::shared_ptr<X11Connection> connection);
    ~X11GlobalHotKeys() override;

    bool installHandler(std::function<void(HotKeyID)> handler) override;
    HotKeyRegistration registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) override;
    int unregisterHotKey(HotKeyHandle handle) override;
    // A combination is taken when another client grabs it, or when it grabs one of its
    // modifier keys with some of the others held: pressed in that order, the other client's
    // grab takes the keyboard and the combination never comes here.
    int probe(uint32_t keyCode, uint32_t modifiers) override;
    const char* holderName() const override { return "the window manager or another app"; }
    // A window manager taking over ("WM_Sn" changes owner, or the window that
    // "_NET_SUPPORTING_WM_CHECK" names changes) lets go of its grabs and takes its own.
    SubscriptionToken observeHolders(std::function<void()> changed) override;

    // The X modifier mask of a hot-key modifier mask.
    static uint16_t xModifiers(uint32_t modifiers);
    // This keyboard's key code for a virtual key code; none when it has no such key.
    std::optional<xcb_keycode_t> xKeyCode(uint32_t keyCode);
    // Takes the keys that come to this connection through its grabs (the hold for a panel, a
    // hot key's) other than the hot keys, which act as ever: as virtual key codes with their
    // event flags.
    void setHeldKeyHandler(std::function<void(uint32_t keyCode, uint64_t modifierFlags)> handler);

private:
    struct Grab {
        uint32_t keyCode = 0;
        uint32_t modifiers = 0;
        HotKeyID id;
        xcb_keycode_t xKey = 0;
        uint16_t xMods = 0;
    };
    // Grabs the key with every lock variant; on a refusal nothing stays grabbed.
    int grab(xcb_keycode_t key, uint16_t mods);
    void ungrab(xcb_keycode_t key, uint16_t mods);
    // A key code with a modifier mask, as the server grabs it.
    using Combination = std::pair<xcb_keycode_t, uint16_t>;
    // The combination with each state of Caps Lock and of Num Lock (when it has a modifier).
    static std::vector<Combination> combinations(xcb_keycode_t key, uint16_t mods, uint16_t numLock);
    void remap(xcb_mapping_notify_event_t& event);
    void readNumLock();
    void handle(const xcb_generic_event_t& event);

    std::shared_ptr<X11Connection> conn_;
    xcb_key_symbols_t* symbols_ = nullptr;
    uint16_t numLock_ = 0;
    std::function<void(HotKeyID)> handler_;
    std::map<HotKeyHandle, Grab> grabs_;
    HotKeyHandle next_ = 1;
    SubscriptionToken eventToken_;
    std::function<void(uint32_t, uint64_t)> heldKey_;
    void holdersChanged();
    // Those told when the window manager changes, by number; the watches are made with the first.
    std::map<uint64_t, std::function<void()>> holderObservers_;
    uint64_t nextObserver_ = 1;
    std::unique_ptr<X11SelectionWatch> windowManager_;
    xcb_atom_t supportingCheck_ = XCB_ATOM_NONE;
    std::optional<xcb_window_t> supportingWindow_;
    // The key event read last, when it was a release: its key code and time.
    std::optional<std::pair<xcb_keycode_t, xcb_timestamp_t>> lastRelease_;
};

} // namespace qb
