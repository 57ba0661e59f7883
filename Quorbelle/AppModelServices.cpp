// Small services of the model that the menu and the settings window call: setup names and
// layouts, where rules and placements put windows, the menu's target, and monitor texts.
#include "Quorbelle/AppModel.h"

#include "WindowCore/Format.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/ShapePlacer.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace qb {

namespace {

std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

} // namespace

std::string AppModel::currentSetupKey() const { return MonitorConfiguration(displays.get()).key(); }

std::string AppModel::monitorIDName(const std::string& monitorID) {
    if (auto known = watcher().registry().known(monitorID)) return known->displayName();
    return "a monitor";
}

// ---- Setups and pinned layouts ----------------------------------------------------------

std::vector<std::string> AppModel::knownSetupKeys() {
    std::set<std::string> keys;
    for (const auto& key : restorer().snapshotKeys()) keys.insert(key);
    for (const auto& [key, profile] : setups().profiles()) keys.insert(key);
    std::string current = currentSetupKey();
    keys.insert(current);
    keys.erase("");
    std::vector<std::pair<std::string, std::string>> others;  // name, key
    for (const auto& key : keys)
        if (key != current) others.emplace_back(setupName(key), key);
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> result;
    if (!current.empty()) result.push_back(current);
    for (const auto& [name, key] : others) result.push_back(key);
    return result;
}

std::string AppModel::describeSetup(const std::string& key) {
    std::vector<std::string> ids;
    std::stringstream in(key);
    std::string piece;
    while (std::getline(in, piece, '+'))
        if (!piece.empty()) ids.push_back(piece);
    std::sort(ids.begin(), ids.end());
    return watcher().registry().describe(ids);
}

std::string AppModel::setupName(const std::string& key) {
    if (auto name = setups().profile(key).name) return *name;
    return describeSetup(key);
}

void AppModel::saveLayoutForSetup() {
    WindowSnapshot snapshot = restorer().captureLayout();
    std::string key = currentSetupKey();
    setups().update(key, [&](SetupProfile& profile) { profile.pinned = snapshot; });
    changed.notify();
    lastResult = "Saved layout for " + isolatedName(setupName(key)) + " · " + std::to_string(snapshot.records.size()) + " windows";
}

void AppModel::applyLayoutForSetup() {
    std::string key = currentSetupKey();
    auto profile = setups().profile(key);
    if (!profile.pinned) {
        lastResult = std::string("No saved layout for this setup");
        return;
    }
    restorer().applySnapshot(*profile.pinned);
    lastResult = "Applied saved layout for " + isolatedName(setupName(key));
}

// ---- App rules and placements -----------------------------------------------------------

std::string AppModel::ruleDestination(const AppRule& rule) {
    return isolatedName(rule.zoneName) + " on " + isolatedName(monitorIDName(rule.monitorID));
}

std::string AppModel::placementDescription(const Placement& placement) {
    std::string text = isolatedName(placement.zoneName.value_or("captured position")) + " on " + isolatedName(monitorIDName(placement.monitorID));
    bool connected = std::any_of(displays->begin(), displays->end(),
                                 [&](const Display& d) { return d.monitorID == placement.monitorID; });
    if (!connected) text += " (not connected — main screen)";
    return text;
}

bool AppModel::isRuleMonitorConnected(const AppRule& rule) {
    return std::any_of(displays->begin(), displays->end(), [&](const Display& d) { return d.monitorID == rule.monitorID; });
}

void AppModel::addRule(const RunningApplication& app, const Display& display, int zoneIndex) {
    GridSpec grid = grids().grid(display);
    if (!app.bundleIdentifier) return;
    auto zones = grid.zones();
    if (zoneIndex < 0 || size_t(zoneIndex) >= zones.size()) return;
    const Zone& zone = zones[size_t(zoneIndex)];
    AppRule rule;
    rule.id = UUID::make(*services_.uuids);
    rule.bundleID = *app.bundleIdentifier;
    rule.appName = app.localizedName.value_or(*app.bundleIdentifier);
    rule.monitorID = display.monitorID;
    rule.grid = grid;
    rule.cells = zone.cells;
    rule.zoneName = zone.name;
    rule.isEnabled = true;
    rule.onLaunch = true;
    // The application's rule is replaced, not doubled.
    if (auto old = rules().rule(rule.bundleID)) rule.id = old->id;
    rules().upsert(rule);
    changed.notify();
}

// ---- The menu's target ----------------------------------------------------------------------

std::optional<FocusTracker::Entry> AppModel::menuTargetEntry() {
    // While a menu is open its items name the window its actions will act on: the one the
    // tracker fixed when it opened, not one the rule would pick now.
    if (focus().openMenus() > 0 && focus().menuTarget()) return focus().menuTarget();
    const auto& history = focus().history();
    if (history.empty()) return std::nullopt;
    Date now = services_.runLoop->now();
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (now.timeIntervalSince(it->at) > FocusTracker::kMenuTargetAge) return *it;
    return history.back();
}

std::optional<Display> AppModel::menuTargetDisplay() {
    const auto& current = displays.get();
    if (auto target = menuTargetEntry()) {
        if (auto frame = target->window->frame()) {
            Rect screen = Geometry::flipped(*frame, Geometry::primaryHeight(current));
            if (auto d = Geometry::display(screen, current)) return d;
        }
    }
    for (const auto& d : current)
        if (d.isPrimary()) return d;
    if (!current.empty()) return current.front();
    return std::nullopt;
}

// ---- Shortcuts ----------------------------------------------------------------------------

void AppModel::resetShortcuts() {
    shortcuts().resetAll();
    registerHotkeys();
    changed.notify();
}

// ---- Status and monitor texts -------------------------------------------------------------

std::string AppModel::restoreStatusText() {
    const auto& status = restoreStatus.get();
    if (!status.lastSnapshotAt) return "No snapshot yet";
    std::string text = "Snapshot " + services_.text->shortTime(*status.lastSnapshotAt) + " · " +
                       std::to_string(status.windowsInSnapshot) + " windows";
    if (status.isFrozen) text += " · paused (monitors changing)";
    return text;
}

std::string AppModel::displaySummary(const Display& display) {
    std::vector<std::string> pieces;
    const std::string size = whole(display.frame.size.width) + "×" + whole(display.frame.size.height);
    pieces.push_back(size + " " + words().sizeUnit());
    const auto& f = display.fingerprint;
    const std::string pixels = std::to_string(f.pixelWidth) + "×" + std::to_string(f.pixelHeight);
    // Where the session's sizes are pixels already, the same size is not said twice.
    if (f.pixelWidth > 0 && !(words().sizeUnit() == "px" && pixels == size)) pieces.push_back(pixels + " px");
    if (auto inches = display.diagonalInches()) pieces.push_back(format("%.0f″", *inches));
    if (f.widthMM > 0) pieces.push_back(whole(f.widthMM) + " mm wide");
    if (display.isPrimary()) pieces.push_back("main");
    std::string text;
    for (const auto& p : pieces) text += (text.empty() ? "" : " · ") + p;
    return text;
}

std::string AppModel::monitorLine(const Display& display) {
    const auto& f = display.fingerprint;
    return monitorName(display) + " | id " + display.monitorID + " | uuid " + display.uuid + " | vendor " +
           std::to_string(f.vendor) + " model " + std::to_string(f.model) + " serial " + std::to_string(f.serial) +
           " | " + displaySummary(display) + " | frame " + formatRect(display.frame);
}

void AppModel::copyMonitorInfo() {
    std::string text = "Setup: " + watcher().registry().describe(MonitorConfiguration(displays.get()).monitorIDs);
    for (const auto& d : displays.get()) text += "\n" + monitorLine(d);
    services_.pasteboard->clearContents();
    services_.pasteboard->setString(text);
}

std::string AppModel::gridFamilyLabel(const std::string& family, const Display& display) {
    if (family != "For This Screen") return family;
    return family + " · " + whole(display.frame.size.width) + " × " + whole(display.frame.size.height) + " " +
           words().sizeUnit();
}

std::string AppModel::pointsText(double millimetres) {
    std::string text;
    for (const auto& d : displays.get()) {
        double points = millimetres * ShapePlacer::pointsPerMillimetre(d);
        text += (text.empty() ? "" : " · ") + whole(points) + " " + words().sizeUnit() + " on " + isolatedName(monitorName(d));
    }
    return text;
}

void AppModel::renameMonitor(const Display& display) {
    auto known = watcher().registry().known(display.monitorID);
    TextFieldAlert alert;
    alert.message = "Rename Monitor";
    alert.informativeText = "Shown in menus and layouts. Leave empty to use “" + isolatedName(display.name) + "”.";
    alert.buttons = {"Rename", "Cancel"};
    alert.fieldValue = known && known->nickname ? *known->nickname : "";
    alert.fieldPlaceholder = display.name;
    alert.fieldSize = Size{260, 24};
    std::weak_ptr<AppModel> weak = weak_from_this();
    services_.alerts->runTextFieldAlert(alert, [weak, monitor = display.monitorID](AlertAnswer answer) {
        auto model = weak.lock();
        if (!model || answer.button != 0) return;  // Cancel
        model->watcher().registry().setNickname(answer.text, monitor);
        model->displays = model->watcher().displays();
    });
}

// ---- Running applications and the settings folder ------------------------------------------

std::vector<RunningApplication> AppModel::runningApps() {
    auto& workspace = *services_.workspace;
    int self = workspace.currentProcessIdentifier();
    std::vector<RunningApplication> apps;
    // Several processes of one application (two terminals) are one application: the first.
    std::set<std::string> seen;
    for (auto& app : workspace.runningApplications())
        if (app.activationPolicy == ActivationPolicy::regular && app.bundleIdentifier && app.pid != self &&
            seen.insert(*app.bundleIdentifier).second)
            apps.push_back(app);
    std::stable_sort(apps.begin(), apps.end(), [](const RunningApplication& a, const RunningApplication& b) {
        return a.localizedName.value_or("") < b.localizedName.value_or("");
    });
    return apps;
}

void AppModel::showSettingsFolder() {
    auto folder = jsonfile::folder(*services_.fileSystem);
    (void)services_.fileSystem->createDirectories(folder);  // a failure still tries to open it
    if (services_.opener->openFolder(folder)) return;
    // Nothing opens folders here: the user gets the path, copied, to open it another way.
    services_.pasteboard->clearContents();
    services_.pasteboard->setString(folder.string());
    toasts().showNotice("No file manager opened the settings folder. Its path is copied: " + folder.string());
}

} // namespace qb
