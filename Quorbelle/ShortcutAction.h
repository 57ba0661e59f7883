#pragma once
// Every command that can carry a global hot key. The declaration order is fixed: it is the
// order of registration and gives each action its hot-key number (position from 1). The
// raw value (the case name) is the persistent key in "shortcuts.json".
#include "Quorbelle/KeyCombo.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace qb {

enum class ShortcutAction {
    zone1, zone2, zone3, zone4, zone5, zone6, zone7, zone8, zone9,
    cycleNext, cyclePrevious, nextZone, previousZone, zoneUp, zoneDown,
    nextDisplay, previousDisplay, growWidth, shrinkWidth, growHeight, shrinkHeight,
    maximize, center, restoreWindows, showMenu, applyRules, rememberPlace, fitShape,
    arrange, shuffle, captureProject, focusMode, spaceNext, spacePrevious,
};

namespace shortcutaction {
inline constexpr size_t kCount = 34;
extern const std::array<ShortcutAction, kCount> allCases;

std::string rawValue(ShortcutAction action);
// The action whose raw value equals the text exactly (case-sensitive).
std::optional<ShortcutAction> fromRawValue(const std::string& text);
std::string title(ShortcutAction action);
// For raw values "zone" followed by a decimal number: that number; none otherwise.
std::optional<int> zoneNumber(ShortcutAction action);
// Position in the declaration order, counted from 1.
uint32_t hotKeyNumber(ShortcutAction action);
// Built once; rememberPlace and captureProject have no entry.
const std::map<ShortcutAction, KeyCombo>& defaultCombos();
} // namespace shortcutaction

} // namespace qb
