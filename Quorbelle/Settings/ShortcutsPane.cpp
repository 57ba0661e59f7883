#include "Quorbelle/Settings/ShortcutsPane.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/HotKeyCenter.h"

#include <algorithm>
#include <cctype>

namespace qb {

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
    std::string text = model_.services().x11Session ? "Taken by another app or the system: " : "Taken by another app or macOS: ";
    for (size_t i = 0; i < failed.size(); ++i) text += (i ? ", " : "") + shortcutaction::title(failed[i]);
    return text + ". Pick other keys.";
}

void ShortcutsPane::resetAll() { model_.resetShortcuts(); }

} // namespace qb
