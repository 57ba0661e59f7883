#pragma once
// The program's global hot keys: every shortcut action with a combo, numbered by its
// position (1 … 34), and the project hot keys, numbered 10000 + their position in the list
// handed over, all under the signature "QRBL". A press of an action's hot key goes to
// `onPress`; a project's runs its own callback. Refused combinations are listed in `failed`.
#include "Platform/GlobalHotKeys.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/PlatformWords.h"
#include "Quorbelle/ShortcutAction.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class ShortcutStore;

inline constexpr uint32_t kHotKeySignature = fourCharCode("QRBL");
inline constexpr uint32_t kProjectHotKeyBase = 10000;

class HotKeyCenter {
public:
    using Extra = std::pair<KeyCombo, std::function<void()>>;

    // `words` name the keys in the log as the session does.
    explicit HotKeyCenter(std::shared_ptr<GlobalHotKeys> system, PlatformWords words = PlatformWords(false));
    HotKeyCenter(const HotKeyCenter&) = delete;
    HotKeyCenter& operator=(const HotKeyCenter&) = delete;

    // Installs the one press handler of the process, once; it is never removed.
    void installHandler();
    bool hasHandler() const { return handlerInstalled_; }

    // Replaces every registration: project hot keys first, then the actions in order.
    void registerAll(const ShortcutStore& store, const std::vector<Extra>& extras);
    // Asks again for the actions' combinations refused before, as the store has them now
    // (another window manager may have let go of them); the actions taken now, in order.
    std::vector<ShortcutAction> retryFailed(const ShortcutStore& store);
    // Removes every registration; `extras` and `failed` stay as they are.
    void unregisterAll();
    // Who else holds the combination now (the system, the window manager), as the user is
    // told; none when a registration of it would go through, or when this program holds it.
    // Asked of the system as a registration is, without keeping it.
    std::optional<std::string> holder(const KeyCombo& combo);
    // A press of the hot key with this number.
    void handle(uint32_t id);

    std::function<void(ShortcutAction)> onPress;

    const std::map<uint32_t, HotKeyHandle>& refs() const { return refs_; }
    const std::map<uint32_t, ShortcutAction>& actions() const { return actions_; }
    const std::vector<ShortcutAction>& failed() const { return failed_; }
    const std::map<uint32_t, std::function<void()>>& extras() const { return extras_; }

private:
    // Registers the action's combination: none when taken, else the system's refusal.
    std::optional<int> registerAction(ShortcutAction action, const KeyCombo& combo);
    std::shared_ptr<GlobalHotKeys> system_;
    PlatformWords words_;
    std::map<uint32_t, HotKeyHandle> refs_;
    // The combinations registered now, by number.
    std::map<uint32_t, KeyCombo> combos_;
    std::map<uint32_t, ShortcutAction> actions_;
    bool handlerInstalled_ = false;
    std::vector<ShortcutAction> failed_;
    std::map<uint32_t, std::function<void()>> extras_;
    // The handler outlives nothing: it checks this token before calling into the centre.
    std::shared_ptr<HotKeyCenter*> self_ = std::make_shared<HotKeyCenter*>(this);
};

} // namespace qb
