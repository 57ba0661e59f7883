#include "Quorbelle/Menus/MenuContent.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Projects/ProjectRunner.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <utility>

namespace qb {

namespace {

constexpr uint32_t kCommand = 0x100;
constexpr uint32_t kKeyComma = 43;
constexpr uint32_t kKeyQ = 12;

const ShortcutAction kMotionActions[] = {ShortcutAction::cycleNext,    ShortcutAction::cyclePrevious,
                                         ShortcutAction::previousZone, ShortcutAction::nextZone,
                                         ShortcutAction::zoneUp,       ShortcutAction::zoneDown,
                                         ShortcutAction::nextDisplay,  ShortcutAction::previousDisplay};
const ShortcutAction kSizeActions[] = {ShortcutAction::growWidth, ShortcutAction::shrinkWidth, ShortcutAction::growHeight,
                                       ShortcutAction::shrinkHeight};
const ShortcutAction kWindowActions[] = {ShortcutAction::maximize, ShortcutAction::center};

// A section shown as a submenu under its header.
MenuItem asSubmenu(MenuItem section) { return MenuItem::submenu(section.title, std::move(section.items)); }

// An item whose title carries a name the user or the system chose (a project, a grid, a
// zone, a monitor): shortened where shown, whole on hover, so a long one cannot widen its menu.
MenuItem named(MenuItem item) {
    item.elides = true;
    return item;
}

const AppShape kAllShapes[] = {AppShape::list, AppShape::document, AppShape::browser, AppShape::canvas,
                               AppShape::utility};

} // namespace

MenuContent::MenuContent(AppModel& model, std::function<void()> quit) : model_(model), quit_(std::move(quit)) {}

std::optional<KeyCombo> menuKeyEquivalent(AppModel& model, ShortcutAction action) {
    std::optional<KeyCombo> combo = model.shortcuts().effectiveCombo(action);
    if (!combo || !combo->keyboardShortcut()) return std::nullopt;
    // A combination the system refused does nothing: showing it would promise a key that
    // never reaches the program.
    const auto& failed = model.hotkeys().failed();
    if (std::find(failed.begin(), failed.end(), action) != failed.end()) return std::nullopt;
    return combo;
}

std::optional<KeyCombo> zoneKeyEquivalent(AppModel& model, int zoneIndex) {
    auto action = shortcutaction::fromRawValue("zone" + std::to_string(zoneIndex + 1));
    return action ? menuKeyEquivalent(model, *action) : std::nullopt;
}

std::optional<KeyCombo> MenuContent::keyEquivalent(ShortcutAction action) { return menuKeyEquivalent(model_, action); }

void MenuContent::performFromMenu(ShortcutAction action) { model_.perform(action, AppModel::Source::menu()); }

void MenuContent::moveToZoneFromMenu(int index) { model_.moveToZone(index, AppModel::Source::menu()); }

void MenuContent::toggleFocusMode() {
    // Whatever the toggle proposed: the controller's own state decides.
    FocusMode& focus = model_.focusMode();
    if (focus.isOn()) focus.turnOff();
    else focus.turnOn();
    model_.focusModeOn = focus.isOn();
}

void MenuContent::showSettings(const std::optional<std::string>& pane) {
    model_.requestedPane = pane;
    model_.settings().show();
}

void MenuContent::quit() {
    if (quit_) quit_();
}

MenuItem MenuContent::actionItem(ShortcutAction action) {
    return MenuItem::button(shortcutaction::title(action), [this, action] { performFromMenu(action); },
                            keyEquivalent(action));
}

MenuItem MenuContent::zonesSection(const Display& display) {
    GridSpec grid = model_.grids().grid(display);
    Menu items;
    std::vector<Zone> zones = grid.zones();
    for (size_t i = 0; i < zones.size(); ++i) {
        int index = int(i);
        items.push_back(named(
            MenuItem::button(zones[i].name, [this, index] { moveToZoneFromMenu(index); }, zoneKeyEquivalent(model_, index))));
    }
    return MenuItem::section("Zones — " + isolatedName(grid.name), std::move(items));
}

MenuItem MenuContent::appRulesSection() {
    Menu items;
    std::optional<FocusTracker::Entry> entry = model_.menuTargetEntry();
    if (entry && entry->app.bundleIdentifier) {
        if (std::optional<AppRule> rule = model_.rules().rule(*entry->app.bundleIdentifier))
            items.push_back(named(MenuItem::text(isolatedName(rule->appName) + " opens in " + model_.ruleDestination(*rule))));
    }
    if (entry && entry->app.localizedName) {
        items.push_back(named(MenuItem::button("Always Open " + isolatedName(*entry->app.localizedName) + " Here",
                                               [this] { performFromMenu(ShortcutAction::rememberPlace); },
                                               keyEquivalent(ShortcutAction::rememberPlace))));
    }
    items.push_back(MenuItem::button("Apply App Rules", [this] { performFromMenu(ShortcutAction::applyRules); },
                                     keyEquivalent(ShortcutAction::applyRules)));
    return MenuItem::section("App Rules", std::move(items));
}

Menu MenuContent::body() {
    Menu menu;
    if (!model_.isTrusted.get()) {
        menu.push_back(MenuItem::button(
            model_.needsReAdd.get() ? "Re-add Quorbelle in Accessibility…" : "Grant Accessibility Access…",
            [this] { model_.onboarding().show(); }));
        menu.push_back(MenuItem::separator());
    }
    menu.push_back(MenuItem::button("Arrange Windows on This Screen…",
                                    [this] { performFromMenu(ShortcutAction::arrange); },
                                    keyEquivalent(ShortcutAction::arrange)));
    menu.push_back(MenuItem::button("Shuffle Arranged Windows", [this] { performFromMenu(ShortcutAction::shuffle); },
                                    keyEquivalent(ShortcutAction::shuffle)));
    MenuItem focus = MenuItem::toggle("Focus Mode", model_.focusModeOn.get(), [this](bool) { toggleFocusMode(); });
    focus.key = keyEquivalent(ShortcutAction::focusMode);
    menu.push_back(std::move(focus));
    // Where the session has no Spaces, no control for them would ever work.
    if (model_.words().hasSpaces()) menu.push_back(MenuItem::submenu("Spaces (experimental)", spacesMenu()));
    menu.push_back(MenuItem::submenu("Projects", projectsMenu()));
    menu.push_back(MenuItem::separator());

    std::optional<FocusTracker::Entry> entry = model_.menuTargetEntry();
    std::optional<Display> display = model_.menuTargetDisplay();
    std::string header = "Arrange ";
    header += entry && entry->app.localizedName ? isolatedName(*entry->app.localizedName) : "window";
    if (display) header += " · " + isolatedName(model_.monitorName(*display));
    MenuItem headerLine = MenuItem::text(header);
    headerLine.elides = true;
    menu.push_back(std::move(headerLine));
    // The longer groups open as submenus of their own, so that the whole menu stands in one
    // column on a small screen.
    if (display) {
        MenuItem zones = asSubmenu(zonesSection(*display));
        zones.elides = true;  // the grid's name
        menu.push_back(std::move(zones));
    }
    auto actionSection = [this](auto& actions, const char* title) {
        Menu items;
        for (ShortcutAction action : actions) items.push_back(actionItem(action));
        return MenuItem::section(title, std::move(items));
    };
    menu.push_back(asSubmenu(actionSection(kMotionActions, kMoveTitle)));
    menu.push_back(asSubmenu(actionSection(kSizeActions, kSizeTitle)));
    menu.push_back(actionSection(kWindowActions, ""));

    if (entry && entry->app.bundleIdentifier) {
        std::string bundleID = *entry->app.bundleIdentifier;
        std::optional<AppShape> shape = model_.shapes().shape(bundleID);
        menu.push_back(MenuItem::submenu("Shape: " + shapeName(shape), shapeMenu(shape, bundleID)));
        menu.push_back(MenuItem::button("Fit to Shape", [this] { performFromMenu(ShortcutAction::fitShape); },
                                        keyEquivalent(ShortcutAction::fitShape), shape.has_value()));
    }
    menu.push_back(asSubmenu(appRulesSection()));
    if (const std::optional<std::string>& result = model_.lastResult.get()) {
        menu.push_back(MenuItem::separator());
        MenuItem line = MenuItem::text(*result);
        line.elides = true;  // a long name must not widen the menu; the whole line is its tooltip
        menu.push_back(std::move(line));
    }
    menu.push_back(MenuItem::separator());

    menu.push_back(MenuItem::submenu("Grid", gridMenu()));
    menu.push_back(MenuItem::toggle("Drag to Snap (hold " + model_.words().key(model_.dragKey.get()) + " while dragging)",
                                    model_.dragSnapEnabled.get(), [this](bool on) { model_.dragSnapEnabled = on; }));
    if (model_.radialTrigger.get() != RadialTrigger::off)
        menu.push_back(MenuItem::text("Radial menu: hold " + model_.words().triggerName(model_.radialTrigger.get())));
    menu.push_back(asSubmenu(restoreSection()));
    menu.push_back(MenuItem::submenu("Monitors", monitorsMenu()));
    menu.push_back(MenuItem::submenu("Diagnostics", diagnosticsMenu()));
    menu.push_back(MenuItem::separator());
    // The system's own keys for an application's settings and quitting; an X session has
    // no such keys for a program that lives in the menu.
    const PlatformWords words = model_.words();
    const auto ownKey = [&](uint32_t keyCode) {
        return words.x11() ? std::nullopt : std::optional(KeyCombo{keyCode, kCommand});
    };
    menu.push_back(MenuItem::button("Settings…", [this] { showSettings(std::nullopt); }, ownKey(kKeyComma)));
    menu.push_back(MenuItem::button("Quit Quorbelle", [this] { quit(); }, ownKey(kKeyQ)));
    nameKeys(menu, words);
    return menu;
}

// ---- Shapes and grids ----

std::string MenuContent::shapeName(const std::optional<AppShape>& shape) {
    if (!shape) return "None";
    switch (*shape) {
    case AppShape::list: return "List";
    case AppShape::document: return "Document";
    case AppShape::browser: return "Browser";
    case AppShape::canvas: return "Canvas";
    case AppShape::utility: return "Utility";
    }
    return "None";
}

std::string MenuContent::shapeLabel(AppShape shape, const PlatformWords& words) {
    return shapeName(shape) + " — " + words.shapeBlurb(shape);
}

Menu MenuContent::shapeMenu(const std::optional<AppShape>& shape, const std::string& bundleID) {
    Menu items;
    for (AppShape each : kAllShapes) {
        items.push_back(MenuItem::toggle(shapeLabel(each, model_.words()), shape == each,
                                         [this, each, bundleID](bool on) { chooseShape(on, each, bundleID); }));
    }
    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::toggle("No Shape", !shape.has_value(), [this, bundleID](bool on) { clearShape(on, bundleID); }));
    const auto& table = BuiltInShapes::table();
    if (auto builtIn = table.find(bundleID); builtIn != table.end() && !model_.shapes().isBuiltIn(bundleID)) {
        items.push_back(MenuItem::button("Use Built-in (" + shapeName(builtIn->second) + ")",
                                         [this, bundleID] { useBuiltInShape(bundleID); }));
    }
    return items;
}

void MenuContent::chooseShape(bool proposed, AppShape shape, const std::string& bundleID) {
    if (!proposed) return;  // already the chosen shape
    model_.shapes().setShape(shape, bundleID);
    model_.changed.notify();
}

void MenuContent::clearShape(bool proposed, const std::string& bundleID) {
    if (!proposed) return;
    model_.shapes().setShape(std::nullopt, bundleID);
    model_.changed.notify();
}

void MenuContent::useBuiltInShape(const std::string& bundleID) {
    model_.shapes().reset(bundleID);
    model_.changed.notify();
}

Menu MenuContent::gridMenu() {
    Menu sections;
    for (const Display& display : model_.displays.get()) {
        // One current grid for the whole section, taken when it is built.
        std::string currentID = model_.grids().grid(display).id;
        std::vector<GridSpec> grids = model_.grids().grids(display);
        Menu items;
        for (const std::string& family : model_.grids().families(display)) {
            Menu familyItems;
            for (const GridSpec& grid : grids) {
                if (grid.family != family) continue;
                familyItems.push_back(named(MenuItem::toggle(
                    grid.name, grid.id == currentID, [this, grid, display](bool on) { chooseGrid(on, grid, display); })));
            }
            items.push_back(MenuItem::submenu(model_.gridFamilyLabel(family, display), std::move(familyItems)));
        }
        items.push_back(MenuItem::button("Edit Grid…", [this, display] { model_.gridEditor().show(display); }));
        items.push_back(MenuItem::button("Show on Screen", [this, display] { showGridOnScreen(display); }));
        sections.push_back(named(MenuItem::section(model_.monitorName(display), std::move(items))));
    }
    return sections;
}

void MenuContent::chooseGrid(bool proposed, const GridSpec& grid, const Display& display) {
    if (!proposed) return;  // already the display's grid: no save, no flash
    model_.grids().assign(grid.id, display.monitorID);
    model_.changed.notify();
    showGridOnScreen(display);
}

void MenuContent::showGridOnScreen(const Display& display) {
    model_.overlay().flash(ZoneOverlay::Content::of(model_.grids().grid(display)), display, ZoneOverlay::kFlashSeconds);
}

// ---- Desktops, projects, restore, monitors, diagnostics ----

Menu MenuContent::spacesMenu() {
    Menu items;
    if (!model_.spacesEnabled.get()) {
        items.push_back(MenuItem::text("Moves windows between desktops by holding them and switching Space, as you would by hand."));
        items.push_back(MenuItem::button("Turn On (Experimental)", [this] { setSpacesEnabled(true); }));
        return items;
    }
    SpacesController& spaces = model_.spaces();
    for (const std::string& line : spaces.desktopLines()) items.push_back(MenuItem::text(line));
    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::button("Move Window to Next Desktop", [this] { performFromMenu(ShortcutAction::spaceNext); },
                                     keyEquivalent(ShortcutAction::spaceNext)));
    items.push_back(MenuItem::button("Move Window to Previous Desktop",
                                     [this] { performFromMenu(ShortcutAction::spacePrevious); },
                                     keyEquivalent(ShortcutAction::spacePrevious)));
    if (std::optional<Display> display = model_.menuTargetDisplay()) {
        if (std::optional<DisplaySpaces> entry = spaces.displaySpaces(*display)) {
            size_t count = entry->desktops().size();
            std::optional<int> current = entry->currentDesktopIndex();
            if (count >= 2) {
                Menu desktops;
                for (int n = 1; n <= int(count); ++n) {
                    desktops.push_back(MenuItem::button("Desktop " + std::to_string(n),
                                                        [this, n] { model_.spaces().moveTo(/*fromMenu=*/true, n); },
                                                        std::nullopt, current != n));
                }
                items.push_back(MenuItem::submenu("Move Window to Desktop", std::move(desktops)));
            }
        }
    }
    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::button("Turn Off Spaces Features", [this] { setSpacesEnabled(false); }));
    return items;
}

void MenuContent::setSpacesEnabled(bool on) { model_.spacesEnabled = on; }

Menu MenuContent::projectsMenu() {
    Menu items;
    const std::vector<Project>& projects = model_.projects().projects();
    for (const Project& project : projects) {
        std::optional<KeyCombo> key;
        if (project.hasHotKey()) {
            KeyCombo combo{*project.keyCode, *project.modifiers};
            if (combo.keyboardShortcut()) key = combo;
        }
        items.push_back(named(MenuItem::button(project.name, [this, project] { model_.projectRunner().run(project); }, key)));
    }
    if (projects.empty()) items.push_back(MenuItem::text("No projects yet"));
    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::button("Capture Current Layout as Project…",
                                     [this] { performFromMenu(ShortcutAction::captureProject); },
                                     keyEquivalent(ShortcutAction::captureProject)));
    items.push_back(MenuItem::button("Edit Projects…", [this] { showSettings("Projects"); }));
    return items;
}

MenuItem MenuContent::restoreSection() {
    Menu items;
    items.push_back(MenuItem::button("Restore Window Positions", [this] { model_.restorer().restoreNow(); },
                                     keyEquivalent(ShortcutAction::restoreWindows)));
    items.push_back(MenuItem::toggle("Restore After Sleep & Replug", model_.autoRestore.get(),
                                     [this](bool) { model_.autoRestore = !model_.autoRestore.get(); }));
    items.push_back(MenuItem::text(model_.restoreStatusText()));
    if (const std::optional<std::string>& last = model_.restoreStatus->lastRestore) items.push_back(MenuItem::text(*last));
    items.push_back(MenuItem::button("Take Snapshot Now", [this] { takeSnapshotNow(); }));
    return MenuItem::section("Restore", std::move(items));
}

void MenuContent::takeSnapshotNow() { model_.restorer().takeSnapshot("manual", /*force=*/false); }

Menu MenuContent::monitorsMenu() {
    Menu items;
    std::string key = MonitorConfiguration(model_.displays.get()).key();
    items.push_back(named(MenuItem::text("Setup: " + isolatedName(model_.setupName(key)))));
    items.push_back(MenuItem::button("Save Layout for This Setup", [this] { model_.saveLayoutForSetup(); }));
    if (model_.setups().profile(key).pinned)
        items.push_back(MenuItem::button("Apply Saved Layout", [this] { model_.applyLayoutForSetup(); }));
    items.push_back(MenuItem::button("Monitor Setups…", [this] { showSettings("Monitor Setups"); }));
    items.push_back(MenuItem::separator());
    if (const std::optional<std::string>& change = model_.lastMonitorChange.get()) items.push_back(MenuItem::text(*change));
    for (const Display& display : model_.displays.get()) {
        Menu section{MenuItem::text(model_.displaySummary(display)),
                     MenuItem::text("ID " + display.monitorID.substr(0, 8)),
                     MenuItem::button("Rename…", [this, display] { model_.renameMonitor(display); })};
        items.push_back(named(MenuItem::section(model_.monitorName(display), std::move(section))));
    }
    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::button("Refresh", [this] { model_.watcher().settle(); }));
    items.push_back(MenuItem::button("Copy Monitor Info", [this] { model_.copyMonitorInfo(); }));
    return items;
}

Menu MenuContent::diagnosticsMenu() {
    Menu items;
    if (model_.words().hasAccessPermission()) {
        std::string access = model_.isTrusted.get()    ? "working"
                             : model_.needsReAdd.get() ? "on but blocked — re-add"
                                                       : "not granted";
        items.push_back(MenuItem::text("Accessibility: " + access));
    }
    // A combination the system refused is no key of the menu: the row goes, as it does
    // without a combination.
    const auto& refused = model_.hotkeys().failed();
    std::optional<KeyCombo> combo = model_.shortcuts().effectiveCombo(ShortcutAction::showMenu);
    if (combo && std::find(refused.begin(), refused.end(), ShortcutAction::showMenu) == refused.end())
        items.push_back(MenuItem::text("Menu at pointer: " + model_.words().combo(*combo)));
    // What happened to the settings files this session stays readable here, and what the
    // latest project could not open, whole.
    for (const std::string& notice : model_.fileNotices.get()) items.push_back(MenuItem::text(notice));
    if (const auto& failure = model_.projectRunner().lastFailure()) items.push_back(MenuItem::text(*failure));
    items.push_back(MenuItem::button("Show Settings Folder", [this] { model_.showSettingsFolder(); }));
    return items;
}

} // namespace qb
