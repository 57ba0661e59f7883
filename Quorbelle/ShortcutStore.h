#pragma once
// The user's shortcut overrides, kept in "shortcuts.json": an action's raw value to a
// combo, or to null for "no hot key". Absent actions use their default. Members whose
// names are no action are kept and written back unchanged.
#include "Platform/FileSystem.h"
#include "Quorbelle/ShortcutAction.h"
#include "WindowCore/JSONFile.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qb {

class ShortcutStore {
public:
    using Overrides = std::map<std::string, std::optional<KeyCombo>>;

    explicit ShortcutStore(std::shared_ptr<FileSystem> fs);

    const Overrides& overrides() const { return overrides_; }
    // The override when the file holds the action (null: none), else the default.
    std::optional<KeyCombo> effectiveCombo(ShortcutAction action) const;
    // Gives the action the combo (none removes its hot key); any other action whose
    // effective combo equals it loses its hot key. Saves the whole table.
    void set(std::optional<KeyCombo> combo, ShortcutAction action);
    // Empties the overrides and saves, so every action has its default again.
    void resetAll();

private:
    JSONFile<Overrides> file_;
    Overrides overrides_;
};

} // namespace qb
