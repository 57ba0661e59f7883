#pragma once
// The "Shortcuts" pane: every shortcut action in four fixed groups, each with its recorder,
// a warning while the system refuses some hot keys, and a reset to the defaults.
#include "Quorbelle/ShortcutAction.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class ShortcutsPane {
public:
    static constexpr const char* kTitle = "Shortcuts";
    static constexpr const char* kReset = "Reset All to Defaults";
    static constexpr const char* kWarningSymbol = "exclamationmark.triangle";
    static constexpr const char* kFooter =
        "Zone 1–9 snap to the zones of the grid on the monitor the window is on. Next Zone (⌃⌥Tab) cycles "
        "1 → 2 → 3 … and back to 1 on the same monitor. ⌃⌥← → ↑ ↓ move the window one cell in that "
        "direction, keeping its size; from the edge cell, ← and → continue onto the next monitor.";

    explicit ShortcutsPane(AppModel& model) : model_(model) {}
    // The footer with its keys as this session names them.
    std::string footer() const;

    AppModel& model() const { return model_; }
    // "Zones", "Move", "Resize", "Other".
    static const std::vector<std::string>& groupTitles();
    static std::string groupOf(ShortcutAction action);
    // The group's actions in declaration order.
    static std::vector<ShortcutAction> actionsInGroup(const std::string& title);

    // The warning while the last registration had refusals; none otherwise.
    std::optional<std::string> conflictRow() const;
    // "Reset All to Defaults".
    void resetAll();

private:
    AppModel& model_;
};

} // namespace qb
