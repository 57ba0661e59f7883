#pragma once
// The modifier key held while dragging a window to snap it, stored by its case name.
#include "Platform/InputEvents.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qb {

enum class DragKey { shift, option, control, command };

namespace dragkey {
inline constexpr std::array<DragKey, 4> allCases{DragKey::shift, DragKey::option, DragKey::control, DragKey::command};

std::string rawValue(DragKey key);
// The case whose raw value equals the text exactly.
std::optional<DragKey> fromRawValue(const std::string& text);
// "⇧", "⌥", "⌃", "⌘".
std::string symbol(DragKey key);
// "⇧ Shift", "⌥ Option", "⌃ Control", "⌘ Command".
std::string label(DragKey key);
// The event flag that shows the key held.
uint64_t modifierFlag(DragKey key);
// The key that widens the snap to a span while this is the drag key, and its symbol.
uint64_t spanKeyFlag(DragKey key);
std::string spanKeySymbol(DragKey key);
} // namespace dragkey

} // namespace qb
