#pragma once
// The "App Rules" pane: every stored rule with where its application goes, whether that
// monitor is connected, and a miniature of the rule's own zone; its launch placement and
// the rule itself switch on and off, and it can be deleted. "Add Rule…" opens the sheet
// that makes a rule. Nothing is kept between evaluations: the rows are read from the store
// each time, and every change goes to the store at once.
#include "Quorbelle/Settings/MiniZone.h"
#include "WindowCore/AppRules.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

// One rule as its row shows it, built from the rule value of one evaluation.
class RuleRow {
public:
    static constexpr const char* kAtLaunch = "At launch";
    static constexpr const char* kAtLaunchHelp = "Place the first window when the app launches";
    static constexpr const char* kSwitchHelp = "Rule on/off";
    // Beside the switch, so that what it does shows without hovering.
    static constexpr const char* kSwitchLabel = "Enabled";
    static constexpr const char* kDeleteSymbol = "trash";
    static constexpr const char* kDeleteHelp = "Delete rule";
    static constexpr const char* kNotConnected = "monitor not connected";
    static constexpr double kSpacing = 12;
    static constexpr double kIconSide = 28;
    static constexpr Size kMiniZoneSize{64, 26};
    static constexpr double kDisabledOpacity = 0.55;

    RuleRow(AppRule rule, AppModel& model) : rule_(std::move(rule)), model_(&model) {}

    const AppRule& rule() const { return rule_; }
    const std::string& appName() const { return rule_.appName; }
    // The zone's name, " on ", and the monitor's name.
    std::string destination() const;
    // "monitor not connected" while no display has the rule's monitor.
    std::optional<std::string> notConnected() const;
    // The zone in the grid the rule was made with, not the grid its monitor uses now.
    MiniZone miniZone() const { return {rule_.grid, rule_.cells}; }
    bool atLaunch() const { return rule_.onLaunch; }
    bool isEnabled() const { return rule_.isEnabled; }
    // A disabled rule is drawn fainter; its controls stay usable.
    double opacity() const { return rule_.isEnabled ? 1.0 : kDisabledOpacity; }

    // The toggles store a copy of the rule with only that flag changed (same id), and the
    // model notifies so that the pane reads the stored rule again.
    void setOnLaunch(bool on);
    void setEnabled(bool on);
    // No confirmation: the pane keeps what it takes for ⌃Z (AppRulesPane::deleteRule).
    void deleteRule();

private:
    AppRule rule_;
    AppModel* model_;
};

class AppRulesPane {
public:
    static constexpr const char* kTitle = "App Rules";
    static constexpr const char* kHeader = "Each app opens in its zone on its monitor";
    static constexpr const char* kFooter =
        "A rule keeps the zone it was made with, so changing a monitor’s grid later doesn’t move where the app "
        "opens. If its monitor isn’t connected, the rule waits. ⌃⌥A applies all rules to open apps.";
    // Shown with the words between the double asterisks in bold.
    static constexpr const char* kEmpty =
        "No rules yet. Put a window where you want it, then choose **Always Open … Here** in the Quorbelle menu, or "
        "click Add Rule.";
    static constexpr const char* kAddRule = "Add Rule…";

    explicit AppRulesPane(AppModel& model) : model_(model) {}
    // The footer with its keys as this session names them.
    std::string footer() const;

    AppModel& model() const { return model_; }
    // The explanation while the store holds no rule.
    std::optional<std::string> emptyText() const;
    // One row per stored rule, by application name as the store sorts them. A file written
    // in another order is shown sorted too, so that a row's first change (which makes the
    // store sort) does not move every row under the pointer.
    std::vector<RuleRow> rows() const;

    // Deleting is not confirmed; it can be undone instead, newest first, with ⌃Z or the
    // notice's "Undo", for as long as the pane is shown.
    static constexpr const char* kUndo = "Undo";
    static constexpr const char* kUndoHelp = "Bring the deleted rule back (⌃Z)";
    void deleteRule(const RuleRow& row);
    // "Deleted the rule for “Safari”", while a deletion can be undone.
    std::optional<std::string> undoNotice() const;
    // Stores the latest deleted rule again (same id and flags); false when there is none. A
    // deleted rule whose application has a rule again is not brought back over it.
    bool undoDelete();

    // True from "Add Rule…" until the sheet's `done`.
    bool adding() const { return adding_; }
    void beginAdding() { adding_ = true; }
    void doneAdding() { adding_ = false; }

private:
    // Drops deleted rules whose application has a rule again.
    void forgetReplaced();

    AppModel& model_;
    bool adding_ = false;
    std::vector<AppRule> deleted_;
};

} // namespace qb
