#pragma once
// The "Add App Rule" sheet: the user picks a running application, a connected monitor and a
// zone of the grid that monitor uses now, and the model makes the rule. The sheet keeps
// only its three choices; the lists, the miniature and the caption are read from the model
// each time they are asked for, so an application that starts or quits while the sheet is
// open shows at the next evaluation.
#include "Platform/Workspace.h"
#include "Quorbelle/Settings/MiniZone.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class AddRuleSheet {
public:
    static constexpr const char* kTitle = "Add App Rule";
    static constexpr const char* kAppLabel = "App";
    static constexpr const char* kMonitorLabel = "Monitor";
    static constexpr const char* kZoneLabel = "Zone";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kAdd = "Add";
    static constexpr double kWidth = 480;
    static constexpr double kPadding = 20;
    static constexpr double kSpacing = 16;
    static constexpr double kPreviewHeight = 60;

    template <typename Tag>
    struct Item {
        std::string text;
        Tag tag;
        bool operator==(const Item&) const = default;
    };

    // What the sheet shows now.
    struct Body {
        std::vector<Item<int32_t>> apps;          // tag: the process identifier
        std::vector<Item<std::string>> monitors;  // tag: the monitor identifier
        // The chosen display, else the first one; none without displays.
        std::optional<Display> display;
        // The grid of that display; the zone picker, miniature and caption need one.
        std::optional<GridSpec> grid;
        std::vector<Item<int>> zones;  // tag: the 0-based zone index
        // The chosen zone lit in the grid; none while the zone is not one of the grid's.
        std::optional<MiniZone> preview;
        std::string caption;  // empty without a grid
        bool addEnabled = false;
    };

    // `done` closes the sheet; it runs after "Cancel" and after every "Add".
    AddRuleSheet(AppModel& model, std::function<void()> done);

    int32_t appPID() const { return appPID_; }
    const std::string& monitorID() const { return monitorID_; }
    int zone() const { return zone_; }

    // The pickers. Choosing another monitor starts again at its grid's first zone.
    void chooseApp(int32_t pid) { appPID_ = pid; }
    void chooseMonitor(const std::string& monitorID);
    void chooseZone(int index) { zone_ = index; }

    // When first shown: the first application and the first display.
    void prefill();
    // Evaluates what the sheet shows; "Add" acts on the display resolved here.
    Body body();
    // "Add": a rule for the chosen application on the display of the last evaluation, then
    // the sheet closes, also when nothing could be added.
    void add();
    // "Cancel".
    void cancel();

private:
    AppModel& model_;
    std::function<void()> done_;
    int32_t appPID_ = 0;  // 0: none chosen
    std::string monitorID_;
    int zone_ = 0;
    std::optional<Display> lastDisplay_;
};

} // namespace qb
