#pragma once
// Global hot keys of the simulated desktop. Other programs can hold combinations, so a
// registration is refused; a key typed on the simulated desktop reaches the handler when
// a registered hot key matches it.
#include "Platform/GlobalHotKeys.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qb {

class SimGlobalHotKeys : public GlobalHotKeys {
public:
    struct Registered {
        uint32_t keyCode = 0;
        uint32_t modifiers = 0;
        HotKeyID id;
    };

    bool installHandler(std::function<void(HotKeyID)> handler) override;
    HotKeyRegistration registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) override;
    int unregisterHotKey(HotKeyHandle handle) override;
    SubscriptionToken observeHolders(std::function<void()> changed) override;

    // Another program holds the combination: registering it fails with kHotKeyExistsErr.
    void takeByAnotherProgram(uint32_t keyCode, uint32_t modifiers);
    // The system's own shortcuts that are on (the desktop switches): the system takes such a
    // key before any hot key, so registering one is refused as another program's would be.
    void setSystemShortcuts(std::function<bool(uint32_t keyCode, uint32_t modifiers)> holds);
    // The other program lets go of it (it is not told to anyone).
    void releaseByAnotherProgram(uint32_t keyCode, uint32_t modifiers);
    // Another window manager took over: the holders' observers hear of it.
    void changeHolders();
    // The next registrations of the combination answer with this status (0: success
    // without a handle).
    void answerWith(uint32_t keyCode, uint32_t modifiers, int status);

    // A key typed on the simulated desktop; true when a registered hot key took it.
    bool press(uint32_t keyCode, uint32_t modifiers);

    bool hasHandler() const { return handler_ != nullptr; }
    int handlerInstallCount() const { return installs_; }
    // Live registrations in handle order.
    std::vector<Registered> registered() const;
    std::optional<HotKeyID> idFor(uint32_t keyCode, uint32_t modifiers) const;

private:
    std::function<void(HotKeyID)> handler_;
    int installs_ = 0;
    HotKeyHandle next_ = 1;
    std::map<HotKeyHandle, Registered> registered_;
    std::set<std::pair<uint32_t, uint32_t>> taken_;
    std::function<bool(uint32_t, uint32_t)> systemHolds_;
    std::map<std::pair<uint32_t, uint32_t>, int> answers_;
    std::map<uint64_t, std::function<void()>> holderObservers_;
    uint64_t nextObserver_ = 1;
};

} // namespace qb
