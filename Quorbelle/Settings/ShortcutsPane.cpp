#include "Quorbelle/Settings/ShortcutsPane.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/HotKeyCenter.h"
#include "Quorbelle/Settings/ShortcutRecorder.h"
#include "Quorbelle/ShortcutStore.h"

#include <algorithm>
#include <cctype>

namespace qb {

std::string ShortcutsPane::footer() const { return model_.words().keysIn(kFooter); }

const std::vector<std::string>& ShortcutsPane::groupTitles() {
    static const std::vector<std::string> titles{"Zones", "Move", "Resize", "Other"};
    return titles;
}

std::string ShortcutsPane::groupOf(ShortcutAction action) {
    // A numbered zone by its name; the rest by where they are declared.
    const std::string raw = shortcutaction::rawValue(action);
    if (raw.rfind("zone", 0) == 0 && raw.size() > 4 &&
        std::all_of(raw.begin() + 4, raw.end(), [](unsigned char c) { return std::isdigit(c); }))
        return "Zones";
    const auto& all = shortcutaction::allCases;
    const auto position = std::find(all.begin(), all.end(), action) - all.begin();
    if (position >= 11 && position <= 16) return "Move";
    if (position >= 17 && position <= 20) return "Resize";
    if (position == 9 || position == 10) return "Zones";
    return "Other";
}

std::vector<ShortcutAction> ShortcutsPane::actionsInGroup(const std::string& title) {
    std::vector<ShortcutAction> out;
    for (ShortcutAction action : shortcutaction::allCases)
        if (groupOf(action) == title) out.push_back(action);
    return out;
}

std::optional<std::string> ShortcutsPane::conflictRow() const {
    const auto& failed = model_.hotkeys().failed();
    if (failed.empty()) return std::nullopt;
    // A combination the program itself holds (a project's hot key is registered before the
    // actions', say) names its holder; only the rest is another program's.
    std::string own;
    std::vector<std::string> elsewhere;
    for (ShortcutAction action : failed) {
        const auto combo = model_.shortcuts().effectiveCombo(action);
        const auto owner = combo ? comboOwner(model_, *combo, action, std::nullopt) : std::nullopt;
        if (!owner) {
            elsewhere.push_back(shortcutaction::title(action));
            continue;
        }
        own += shortcutaction::title(action) + " (" + model_.words().combo(*combo) + "): Used by " + owner->name + ". ";
    }
    std::string text = own;
    if (!elsewhere.empty()) {
        text += model_.services().x11Session ? "Taken by another app or the system: " : "Taken by another app or macOS: ";
        for (size_t i = 0; i < elsewhere.size(); ++i) text += (i ? ", " : "") + elsewhere[i];
        // A title that ends in "…" ends the sentence already.
        text += text.ends_with("…") ? " " : ". ";
    }
    return text + "Pick other keys.";
}

void ShortcutsPane::resetAll() { model_.resetShortcuts(); }

} // namespace qb
