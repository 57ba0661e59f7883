#pragma once
// The controls that show, record and remove one global hot key. While one records, every
// hot key of the program is off and a local key-down monitor swallows each key press, so
// the user can press a combination the program itself uses. Every way back to idle runs
// `stop`, which removes the monitor and registers the hot keys again; one recorder records
// at a time in the program (starting one stops any other first).
#include "Platform/InputEvents.h"
#include "Platform/Subscription.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/Published.h"
#include "Quorbelle/ShortcutAction.h"
#include "WindowCore/UUID.h"

#include <functional>
#include <optional>
#include <string>

namespace qb {

class AppModel;

// Who holds a combination: another action or a project of the program, or, outside it, the
// system or the window manager (`system`), which cannot be made to let go.
struct ComboOwner {
    std::optional<ShortcutAction> action;
    std::optional<UUID> project;
    std::string name;  // as shown: “Zone 1”, the project “Desk”, the system
    bool system = false;
    bool operator==(const ComboOwner&) const = default;
};

// The action or project, other than the one recording, that holds the combination now.
// Actions come first, in declaration order, then projects in the store's order.
std::optional<ComboOwner> comboOwner(AppModel& model, const KeyCombo& combo,
                                     std::optional<ShortcutAction> exceptAction, std::optional<UUID> exceptProject);
// The owner no longer holds a combination (an action's override becomes null, a project's
// hot key is cleared); the hot keys are registered by whoever stores the combination next.
void releaseCombo(AppModel& model, const ComboOwner& owner);

// The state machine both recorders share; what a removal or a combination does is theirs.
// A combination that another action or project holds is not taken silently: the recorder
// asks, and either takes it over (the other loses it) or keeps what it had. One that the
// system or the window manager holds (a registration of it is refused) is named the same
// way before it is kept: kept anyway, it never fires while they hold it.
class RecorderCore {
public:
    static constexpr uint32_t kEscapeKey = 53;
    static constexpr uint32_t kDeleteKey = 51;
    static constexpr const char* kRecordingText = "Type shortcut…";
    static constexpr const char* kNoneText = "None";
    static constexpr const char* kRemoveHelp = "Remove shortcut";
    static constexpr const char* kRemoveSymbol = "xmark.circle.fill";
    static constexpr double kMinimumLabelWidth = 110;
    static constexpr const char* kTakeOver = "Take Over";
    static constexpr const char* kKeepOld = "Keep Old";
    static constexpr const char* kKeepAnyway = "Keep Anyway";

    struct Actions {
        std::function<void()> remove;
        std::function<void(const KeyCombo&)> store;
        // The other holder of a combination, if any.
        std::function<std::optional<ComboOwner>(const KeyCombo&)> owner;
    };
    // A combination recorded while another holds it, waiting for the user's choice.
    struct Pending {
        KeyCombo combo;
        ComboOwner owner;
    };

    RecorderCore(AppModel& model, Actions actions);
    // A recorder that goes away while recording stops first.
    ~RecorderCore();
    RecorderCore(const RecorderCore&) = delete;
    RecorderCore& operator=(const RecorderCore&) = delete;

    bool recording() const { return recording_; }
    bool hasMonitor() const { return bool(monitor_); }

    // The label button.
    void toggle();
    void start();
    void stop();
    // The monitor's handler: always swallows the key press.
    bool handleKey(const InputEvent& event);

    // The label and whether the remove button shows, for the combination shown; while a
    // choice is pending, the combination asked about.
    std::string labelText(const std::optional<KeyCombo>& shown) const;
    bool showsRemove(const std::optional<KeyCombo>& shown) const { return shown && !recording_ && !pending_; }

    const std::optional<Pending>& pending() const { return pending_; }
    // 'Used by “Zone 1”', 'Used by the project “Desk”'; empty with nothing pending.
    std::string pendingText() const;
    // The first choice's label: "Take Over", or "Keep Anyway" when the system holds it.
    std::string takeOverText() const;
    // The other holder loses the combination and this one gets it; the system keeps
    // what it holds, and this one gets it all the same.
    void takeOver();
    // Nothing changes.
    void keepOld();
    // After a take-over, whom it was taken from ('Taken from the project “Desk”'), until
    // recording starts again; empty otherwise.
    const std::string& note() const { return note_; }

    // Runs when recording starts or ends.
    ChangeNotifier changed;

private:
    AppModel& model_;
    Actions actions_;
    bool recording_ = false;
    SubscriptionToken monitor_;
    // Every key comes to the program while recording, the window manager's too.
    SubscriptionToken keyHold_;
    std::optional<Pending> pending_;
    std::string note_;
};

// Edits one action's combination in the shortcut store.
class ShortcutRecorder {
public:
    ShortcutRecorder(ShortcutAction action, AppModel& model);

    ShortcutAction action() const { return action_; }
    RecorderCore& core() { return core_; }
    const RecorderCore& core() const { return core_; }
    // The action's effective combination.
    std::optional<KeyCombo> shown() const;
    std::string labelText() const { return core_.labelText(shown()); }
    bool showsRemove() const { return core_.showsRemove(shown()); }

    // The remove button: a null override, so the action has no shortcut (not its default).
    void remove();

private:
    void store(const KeyCombo& combo);

    ShortcutAction action_;
    AppModel& model_;
    RecorderCore core_;
};

// Edits any optional combination its owner passes in and takes back through `set`; stores
// nothing itself.
class KeyRecorder {
public:
    using Setter = std::function<void(std::optional<KeyCombo>)>;
    // `project` is the project whose hot key this is: its own combination is no conflict.
    KeyRecorder(std::optional<KeyCombo> combo, Setter set, AppModel& model, std::optional<UUID> project = std::nullopt);

    RecorderCore& core() { return core_; }
    const RecorderCore& core() const { return core_; }
    const std::optional<KeyCombo>& shown() const { return combo_; }
    // The owner's combination changed.
    void setCombo(std::optional<KeyCombo> combo) { combo_ = combo; }
    std::string labelText() const { return core_.labelText(combo_); }
    bool showsRemove() const { return core_.showsRemove(combo_); }
    void remove() { set_(std::nullopt); }

private:
    std::optional<KeyCombo> combo_;
    Setter set_;
    RecorderCore core_;
};

} // namespace qb
