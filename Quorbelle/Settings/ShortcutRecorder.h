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

#include <functional>
#include <optional>
#include <string>

namespace qb {

class AppModel;

// The state machine both recorders share; what a removal or a combination does is theirs.
class RecorderCore {
public:
    static constexpr uint32_t kEscapeKey = 53;
    static constexpr uint32_t kDeleteKey = 51;
    static constexpr const char* kRecordingText = "Type shortcut…";
    static constexpr const char* kNoneText = "None";
    static constexpr const char* kRemoveHelp = "Remove shortcut";
    static constexpr const char* kRemoveSymbol = "xmark.circle.fill";
    static constexpr double kMinimumLabelWidth = 110;

    struct Actions {
        std::function<void()> remove;
        std::function<void(const KeyCombo&)> store;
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

    // The label and whether the remove button shows, for the combination shown.
    std::string labelText(const std::optional<KeyCombo>& shown) const;
    bool showsRemove(const std::optional<KeyCombo>& shown) const { return shown && !recording_; }

    // Runs when recording starts or ends.
    ChangeNotifier changed;

private:
    AppModel& model_;
    Actions actions_;
    bool recording_ = false;
    SubscriptionToken monitor_;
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
    KeyRecorder(std::optional<KeyCombo> combo, Setter set, AppModel& model);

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
