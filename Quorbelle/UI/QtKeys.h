#pragma once
// Qt's keys in the program's terms: the virtual key codes of the ANSI layout and the
// modifier flags of input events. Control is ⌃, Alt is ⌥, Meta (the Super key) is ⌘.
#include "Quorbelle/KeyCombo.h"

#include <optional>

class QKeyEvent;

namespace qb::qtkeys {

// The virtual key code of a Qt key, shifted symbols mapped to their unshifted key ("!" is
// the "1" key); none for keys without one.
std::optional<uint32_t> keyCode(int qtKey, bool keypad = false);
// The event flags (shift 0x20000, control 0x40000, option 0x80000, command 0x100000).
uint64_t modifierFlags(int qtModifiers);
// Both, for a key-press event; none when the key has no code (a lone modifier, say).
std::optional<KeyEvent> keyEvent(const QKeyEvent& event);
// A modifier key pressed or released, as a flags-changed event gives it: the key's own
// left or right key code (from the native key symbol) and the flags after the change. None
// for any other key.
std::optional<KeyEvent> modifierChange(const QKeyEvent& event, bool pressed);

} // namespace qb::qtkeys
