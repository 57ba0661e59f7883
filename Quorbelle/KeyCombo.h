#pragma once
// A key chord: a virtual key code and a modifier mask (command 0x100, shift 0x200,
// option 0x800, control 0x1000), as hot keys are registered.
#include "Platform/GlobalHotKeys.h"
#include "Platform/KeyboardLayout.h"
#include "WindowCore/JsonFwd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qb {

// The keyboard layout that key names come from; installed once at start (tests install a
// simulated one). Without one, keys without a fixed name show as "#" and their code.
void setKeyboardLayout(std::shared_ptr<KeyboardLayout> layout);
std::shared_ptr<KeyboardLayout> keyboardLayout();

// A key-down event as the shortcut recorders see it: the virtual key code and the event's
// modifier flags (shift 0x20000, control 0x40000, option 0x80000, command 0x100000).
struct KeyEvent {
    uint32_t keyCode = 0;
    uint64_t modifierFlags = 0;
};

// The hot-key modifier mask (control 0x1000, option 0x800, shift 0x200, command 0x100) of
// an event's modifier flags.
uint32_t hotKeyModifiers(uint64_t eventFlags);

// A menu key equivalent: a named key ("left", "right", "up", "down", "return", "space",
// "tab", "escape", "delete") or one lower-case character, with its modifiers as a mask.
struct KeyEquivalent {
    std::string key;
    uint32_t modifiers = 0;
    bool operator==(const KeyEquivalent&) const = default;
};

struct KeyCombo {
    uint32_t keyCode = 0;
    uint32_t modifiers = 0;

    bool operator==(const KeyCombo&) const = default;

    // Modifier symbols in the order ⌃ ⌥ ⇧ ⌘, then the key's name, no separators.
    std::string displayText() const;
    std::optional<KeyEquivalent> keyboardShortcut() const;

    static std::string keyName(uint32_t keyCode);
    // What the key types on the current layout, upper-cased; none when nothing.
    static std::optional<std::string> layoutCharacter(uint32_t keyCode);
    // A combo from a recorder's key-down event: function keys alone or with anything,
    // other keys only with control, option or command.
    static std::optional<KeyCombo> fromEvent(const KeyEvent& event);
};

void to_json(json::Json& j, const KeyCombo& c);
void from_json(const json::Json& j, KeyCombo& c);

} // namespace qb

template <>
struct std::hash<qb::KeyCombo> {
    size_t operator()(const qb::KeyCombo& c) const { return (size_t(c.keyCode) << 32) ^ c.modifiers; }
};
