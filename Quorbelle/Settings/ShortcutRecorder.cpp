#include "Quorbelle/Settings/ShortcutRecorder.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/HotKeyCenter.h"
#include "Quorbelle/ShortcutStore.h"

namespace qb {

namespace {
// Bits 16 to 31: Caps Lock, Shift, Control, Option, Command, numeric pad, Help, Function.
constexpr uint64_t kDeviceIndependentFlags = 0xFFFF0000ull;
// The one recorder recording now, if any.
RecorderCore* activeRecorder = nullptr;
} // namespace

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
    model_.hotkeys().unregisterAll();
    if (auto& input = model_.services().inputEvents)
        monitor_ = input->addLocalMonitor(kKeyDownMask, [this](const InputEvent& e) { return handleKey(e); });
    changed.notify();
}

void RecorderCore::stop() {
    if (!recording_) return;
    recording_ = false;
    if (activeRecorder == this) activeRecorder = nullptr;
    monitor_.reset();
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
    if (actions_.store) actions_.store(*combo);
    stop();
    return true;
}

std::string RecorderCore::labelText(const std::optional<KeyCombo>& shown) const {
    if (recording_) return kRecordingText;
    return shown ? model_.words().combo(*shown) : kNoneText;
}

ShortcutRecorder::ShortcutRecorder(ShortcutAction action, AppModel& model)
    : action_(action), model_(model),
      core_(model, {[this] { remove(); }, [this](const KeyCombo& combo) { store(combo); }}) {}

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

KeyRecorder::KeyRecorder(std::optional<KeyCombo> combo, Setter set, AppModel& model)
    : combo_(combo), set_(std::move(set)),
      core_(model, {[this] { set_(std::nullopt); }, [this](const KeyCombo& c) { set_(c); }}) {}

} // namespace qb
