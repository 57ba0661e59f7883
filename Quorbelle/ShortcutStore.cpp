#include "Quorbelle/ShortcutStore.h"
#include "WindowCore/Json.h"

namespace qb {

ShortcutStore::ShortcutStore(std::shared_ptr<FileSystem> fs) : file_(std::move(fs), "shortcuts.json") {
    overrides_ = file_.load().value_or(Overrides{});
}

std::optional<KeyCombo> ShortcutStore::effectiveCombo(ShortcutAction action) const {
    if (auto it = overrides_.find(shortcutaction::rawValue(action)); it != overrides_.end()) return it->second;
    auto& defaults = shortcutaction::defaultCombos();
    if (auto it = defaults.find(action); it != defaults.end()) return it->second;
    return std::nullopt;
}

void ShortcutStore::set(std::optional<KeyCombo> combo, ShortcutAction action) {
    if (combo) {
        for (auto other : shortcutaction::allCases) {
            if (other == action) continue;
            if (auto current = effectiveCombo(other); current && *current == *combo)
                overrides_[shortcutaction::rawValue(other)] = std::nullopt;
        }
    }
    overrides_[shortcutaction::rawValue(action)] = combo;
    file_.save(overrides_);  // a failed write is logged by the file; memory keeps the change
}

void ShortcutStore::resetAll() {
    overrides_.clear();
    file_.save(overrides_);
}

} // namespace qb
