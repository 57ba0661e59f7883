#include "Quorbelle/Settings/AddRuleSheet.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/GridStore.h"

namespace qb {

AddRuleSheet::AddRuleSheet(AppModel& model, std::function<void()> done) : model_(model), done_(std::move(done)) {}

void AddRuleSheet::chooseMonitor(const std::string& monitorID) {
    if (monitorID == monitorID_) return;
    monitorID_ = monitorID;
    zone_ = 0;
}

void AddRuleSheet::prefill() {
    const auto apps = model_.runningApps();
    appPID_ = apps.empty() ? 0 : apps.front().pid;
    const auto& displays = model_.displays.get();
    chooseMonitor(displays.empty() ? std::string() : displays.front().monitorID);
}

AddRuleSheet::Body AddRuleSheet::body() {
    Body out;
    for (const auto& app : model_.runningApps())
        out.apps.push_back({app.localizedName.value_or(app.bundleIdentifier.value_or("")), app.pid});
    const auto& displays = model_.displays.get();
    for (const auto& display : displays) {
        out.monitors.push_back({model_.monitorName(display), display.monitorID});
        if (!out.display && display.monitorID == monitorID_) out.display = display;
    }
    // A monitor that went away while the sheet was open: the first display stands in.
    if (!out.display && !displays.empty()) out.display = displays.front();
    lastDisplay_ = out.display;
    if (out.display) {
        out.grid = model_.grids().grid(*out.display);
        const auto zones = out.grid->zones();
        for (size_t i = 0; i < zones.size(); ++i)
            out.zones.push_back({std::to_string(i + 1) + "  " + zones[i].name, int(i)});
        if (zone_ >= 0 && size_t(zone_) < zones.size()) out.preview = MiniZone{*out.grid, zones[size_t(zone_)].cells};
        out.caption = "Uses the " + out.grid->name + " grid on this monitor.";
    }
    out.addEnabled = appPID_ != 0;
    return out;
}

void AddRuleSheet::add() {
    std::optional<RunningApplication> chosen;
    for (auto& app : model_.runningApps())
        if (app.pid == appPID_) {
            chosen = app;
            break;
        }
    if (chosen && lastDisplay_) model_.addRule(*chosen, *lastDisplay_, zone_);
    if (done_) done_();
}

void AddRuleSheet::cancel() {
    if (done_) done_();
}

} // namespace qb
