#pragma once
// System-wide hot keys. Key codes are the virtual key codes of the ANSI layout that the
// rest of the program uses (18 is "1", 49 Space, 123…126 the arrows) and modifier masks
// are the classic masks: command 0x100, shift 0x200, option 0x800, control 0x1000.
#include "Platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace qb {

inline constexpr uint32_t kCmdKey = 0x100;
inline constexpr uint32_t kShiftKey = 0x200;
inline constexpr uint32_t kOptionKey = 0x800;
inline constexpr uint32_t kControlKey = 0x1000;

// The four-character signature and number that a hot key is registered under.
struct HotKeyID {
    uint32_t signature = 0;
    uint32_t id = 0;
    bool operator==(const HotKeyID&) const = default;
};

constexpr uint32_t fourCharCode(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

using HotKeyHandle = uint64_t;

// What a registration call returned: a status (0 is success) and, on success, a handle.
struct HotKeyRegistration {
    int status = 0;
    std::optional<HotKeyHandle> handle;
};

// The status the system gives when another program holds the combination.
inline constexpr int kHotKeyExistsErr = -9878;

class GlobalHotKeys {
public:
    virtual ~GlobalHotKeys() = default;

    // Installs the one press handler of the process; it runs on the main loop with the
    // identifier of the pressed hot key. Returns false when it could not be installed.
    virtual bool installHandler(std::function<void(HotKeyID)> handler) = 0;
    virtual HotKeyRegistration registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) = 0;
    // Returns the status of the call.
    virtual int unregisterHotKey(HotKeyHandle handle) = 0;
    // Whether a registration of the combination would go through now, without keeping it: the
    // status a registration gives (kHotKeyExistsErr when someone else holds it). Asked while
    // this program holds none of its own hot keys (a recorder records), so a refusal is theirs.
    virtual int probe(uint32_t keyCode, uint32_t modifiers) {
        auto r = registerHotKey(keyCode, modifiers, {});
        if (r.handle) unregisterHotKey(*r.handle);
        return r.status;
    }
    // Who holds a combination that registration refuses, as the user is told: "the system".
    virtual const char* holderName() const { return "the system"; }
    // Calls `changed` on the main loop whenever whoever else holds combinations may have
    // changed (another window manager took over): a combination refused before may be free
    // now. None where the system tells of no such change.
    virtual SubscriptionToken observeHolders(std::function<void()> changed) {
        (void)changed;
        return nullptr;
    }
};

} // namespace qb
