#include "Quorbelle/Settings/ShortcutRecorder.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/HotKeyCenter.h"
#include "Quorbelle/ShortcutStore.h"
#include "WindowCore/Projects.h"
#include "WindowCore/ShownName.h"

namespace qb {

namespace {
// Bits 16 to 31: Caps Lock, Shift, Control, Option, Command, numeric pad, Help, Function.
constexpr uint64_t kDeviceIndependentFlags = 0xFFFF0000ull;
// The one recorder recording now, if any.
RecorderCore* activeRecorder = nullptr;
} // namespace

std::optional<ComboOwner> comboOwner(AppModel& model, const KeyCombo& combo,
                                     std::optional<ShortcutAction> exceptAction, std::optional<UUID> exceptProject) {
    for (ShortcutAction action : shortcutaction::allCases) {
        if (action == exceptAction) continue;
        if (model.shortcuts().effectiveCombo(action) == combo)
            return ComboOwner{action, std::nullopt, "“" + shortcutaction::title(action) + "”"};
    }
    for (const Project& project : model.projects().projects()) {
        if (project.id == exceptProject || !project.hasHotKey()) continue;
        if (KeyCombo{*project.keyCode, *project.modifiers} == combo)
            return ComboOwner{std::nullopt, project.id, "the project “" + isolatedName(project.name) + "”"};
    }
    return std::nullopt;
}

void releaseCombo(AppModel& model, const ComboOwner& owner) {
    if (owner.action) model.shortcuts().set(std::nullopt, *owner.action);
    if (owner.project) {
        if (auto project = model.projects().project(*owner.project)) {
            project->keyCode.reset();
            project->modifiers.reset();
            model.projects().upsert(*project);
        }
    }
}

RecorderCore::RecorderCore(AppModel& model, Actions actions) : model_(model), actions_(std::move(actions)) {}

RecorderCore::~RecorderCore() { stop(); }

void RecorderCore::toggle() {
    if (recording_) stop();
    else start();
}

void RecorderCore::start() {
    if (recording_) return;
    if (activeRecorder && activeRecorder != this) activeRecorder->stop();
    activeRecorder = this;
    recording_ = true;
    pending_.reset();
    note_.clear();
    model_.hotkeys().unregisterAll();
    if (auto& input = model_.services().inputEvents)
        monitor_ = input->addLocalMonitor(kKeyDownMask, [this](const InputEvent& e) { return handleKey(e); });
    if (const auto& hold = model_.services().holdAllKeys) keyHold_ = hold();
    changed.notify();
}

void RecorderCore::stop() {
    if (!recording_) return;
    recording_ = false;
    if (activeRecorder == this) activeRecorder = nullptr;
    monitor_.reset();
    keyHold_.reset();
    model_.registerHotkeys();
    changed.notify();
}

bool RecorderCore::handleKey(const InputEvent& event) {
    if (!recording_ || event.type != InputEventType::keyDown) return true;
    if (event.keyCode == kEscapeKey) {
        stop();
        return true;
    }
    if (event.keyCode == kDeleteKey && (event.modifierFlags & kDeviceIndependentFlags) == 0) {
        if (actions_.remove) actions_.remove();
        stop();
        return true;
    }
    auto combo = KeyCombo::fromEvent(KeyEvent{event.keyCode, event.modifierFlags});
    if (!combo) {
        if (auto& input = model_.services().inputEvents) input->beep();
        return true;
    }
    if (auto owner = actions_.owner ? actions_.owner(*combo) : std::nullopt) {
        // Asked, not taken: the hot keys come back as they were until the user chooses.
        pending_ = Pending{*combo, *owner};
        stop();
        return true;
    }
    // Our own hot keys are all off while recording, so a refusal now is someone else's.
    if (auto holder = model_.hotkeys().holder(*combo)) {
        pending_ = Pending{*combo, ComboOwner{std::nullopt, std::nullopt, *holder, true}};
        stop();
        return true;
    }
    if (actions_.store) actions_.store(*combo);
    stop();
    return true;
}

std::string RecorderCore::labelText(const std::optional<KeyCombo>& shown) const {
    if (recording_) return kRecordingText;
    if (pending_) return model_.words().combo(pending_->combo);
    return shown ? model_.words().combo(*shown) : kNoneText;
}

std::string RecorderCore::takeOverText() const {
    return pending_ && pending_->owner.system ? kKeepAnyway : kTakeOver;
}

std::string RecorderCore::pendingText() const { return pending_ ? "Used by " + pending_->owner.name : std::string(); }

void RecorderCore::takeOver() {
    if (!pending_) return;
    const Pending choice = *pending_;
    pending_.reset();
    if (!choice.owner.system) {
        releaseCombo(model_, choice.owner);
        note_ = "Taken from " + choice.owner.name;
    }
    // Storing registers the hot keys again and tells the model, the other holder's row included.
    if (actions_.store) actions_.store(choice.combo);
    changed.notify();
}

void RecorderCore::keepOld() {
    if (!pending_) return;
    pending_.reset();
    changed.notify();
}

ShortcutRecorder::ShortcutRecorder(ShortcutAction action, AppModel& model)
    : action_(action), model_(model),
      core_(model, {[this] { remove(); }, [this](const KeyCombo& combo) { store(combo); },
                    [this](const KeyCombo& combo) { return comboOwner(model_, combo, action_, std::nullopt); }}) {}

std::optional<KeyCombo> ShortcutRecorder::shown() const { return model_.shortcuts().effectiveCombo(action_); }

void ShortcutRecorder::remove() {
    model_.shortcuts().set(std::nullopt, action_);
    model_.registerHotkeys();
    model_.changed.notify();
}

void ShortcutRecorder::store(const KeyCombo& combo) {
    model_.shortcuts().set(combo, action_);
    model_.registerHotkeys();
    model_.changed.notify();
}

KeyRecorder::KeyRecorder(std::optional<KeyCombo> combo, Setter set, AppModel& model, std::optional<UUID> project)
    : combo_(combo), set_(std::move(set)),
      core_(model, {[this] { set_(std::nullopt); }, [this](const KeyCombo& c) { set_(c); },
                    [&model, project](const KeyCombo& c) { return comboOwner(model, c, std::nullopt, project); }}) {}

} // namespace qb
