// The program's own wiring, the one `main` uses: every service is there, and the program
// on it survives every hot key, sleep and wake, and monitors going and coming back.
#include "Platform/Qt/QtAppWindows.h"
#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Quorbelle/AppModel.h"
#include "WindowCore/Geometry.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/QuorbelleApp.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/LogCapture.h"
#include "Support/QtApp.h"
#include "Support/TemporaryHome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

using A = ShortcutAction;

class ProgramWiringTests : public ::testing::Test {
protected:
    ProgramWiringTests() { test::ensureQtApp(); }
    std::vector<std::string> linesStarting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : logs.infos())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    test::TemporaryHome home_{"quorbelle-wiring"};
    test::LogCapture logs;
};

// The model calls its services without checking them: the program's wiring must leave none
// empty. The binding names every member, so a service added later fails to compile here
// until it is checked too.
TEST_F(ProgramWiringTests, TheProgramsWiringLeavesNoServiceEmpty) {
    auto env = makeAppEnvironment({});
    EXPECT_FALSE(env.startError);
    const auto& [runLoop, fileSystem, uuids, text, displays, workspace, applications, accessibility,
                 accessibilityObservers, windowServer, defaults, hotKeys, inputEvents, keyboardLayout,
                 menuTracking, menuPopup, opener, pasteboard, alerts, uiPreferences, windows, spaces, syntheticInput,
                 gestureSleeper, panels, pointer, bookmarks, scripting, holdAllKeys, bundlePath, x11Session,
                 writeHighlightGallery, writeRadialImage] = env.services;
    // The simulated desktop keeps the simulated system's own words.
    EXPECT_FALSE(x11Session);
    // Its keys reach the program's windows without a hold; only an X session needs one.
    EXPECT_FALSE(holdAllKeys);
    const std::map<std::string, bool> present = {
        {"runLoop", runLoop != nullptr},
        {"fileSystem", fileSystem != nullptr},
        {"uuids", uuids != nullptr},
        {"text", text != nullptr},
        {"displays", displays != nullptr},
        {"workspace", workspace != nullptr},
        {"applications", applications != nullptr},
        {"accessibility", accessibility != nullptr},
        {"accessibilityObservers", accessibilityObservers != nullptr},
        {"windowServer", windowServer != nullptr},
        {"defaults", defaults != nullptr},
        {"hotKeys", hotKeys != nullptr},
        {"inputEvents", inputEvents != nullptr},
        {"keyboardLayout", keyboardLayout != nullptr},
        {"menuTracking", menuTracking != nullptr},
        {"menuPopup", menuPopup != nullptr},
        {"opener", opener != nullptr},
        {"pasteboard", pasteboard != nullptr},
        {"alerts", alerts != nullptr},
        {"uiPreferences", uiPreferences != nullptr},
        {"windows", windows != nullptr},
        {"spaces", spaces != nullptr},
        {"syntheticInput", syntheticInput != nullptr},
        {"gestureSleeper", gestureSleeper != nullptr},
        {"panels", panels != nullptr},
        {"pointer", pointer != nullptr},
        {"bookmarks", bookmarks != nullptr},
        {"scripting", scripting != nullptr},
        {"bundlePath", !bundlePath.empty()},
        {"writeHighlightGallery", writeHighlightGallery != nullptr},
        {"writeRadialImage", writeRadialImage != nullptr},
    };
    for (const auto& [name, set] : present) EXPECT_TRUE(set) << name << " is empty";
    EXPECT_NE(env.desktop, nullptr);
}

// The user defaults' file is a settings file like the stores': on the program's own wiring a
// damaged one set aside is told at start, and a save of it that is refused is told too.
TEST_F(ProgramWiringTests, TheDefaultsFilesTroublesAreToldLikeEveryOtherSettingsFiles) {
    const auto folder = home_.dataFolder() / "Quorbelle";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "defaults.json") << "{\"showToasts\": tru";
    auto loop = std::make_shared<SimRunLoop>();
    auto env = makeAppEnvironment({}, loop);
    AppDelegate delegate(env.services);
    delegate.applicationDidFinishLaunching();
    loop->advance(2);
    AppModel& model = *delegate.model();
    EXPECT_TRUE(std::filesystem::exists(folder / "defaults.json.corrupt"));
    ASSERT_EQ(model.fileNotices.get(),
              std::vector<std::string>{"defaults.json was damaged · kept as defaults.json.corrupt"});

    // Something a save must not replace takes the file's place: the change is refused, and said.
    std::filesystem::create_directories(folder / "elsewhere");
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "defaults.json");
    model.animateMoves = false;
    loop->advance(0.1);
    const auto notices = model.fileNotices.get();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].rfind("defaults.json couldn’t be saved · ", 0), 0u) << notices[1];
    EXPECT_TRUE(std::filesystem::is_directory(folder / "elsewhere")) << "what the link leads to stays";
}

// A copy that could hold no lock may run beside another copy: it changes nothing in the
// settings folder (no save, no damaged file set aside, no leftover removed) and says why once.
TEST_F(ProgramWiringTests, WithoutSavingNothingInTheSettingsFolderChangesAndTheUserIsToldWhyOnce) {
    const auto folder = home_.dataFolder() / "Quorbelle";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "defaults.json") << "{\"showToasts\": tru";
    std::ofstream(folder / ".rules.json.Ab12Cd") << "left by a save of the other copy";
    auto listing = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(home_.dataFolder())) {
            std::ifstream in(e.path());
            files[e.path().string()] = e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
        }
        return files;
    };
    const auto before = listing();
    const std::string why = "no lock on the settings folder could be held: for this test";
    {
        auto loop = std::make_shared<SimRunLoop>();
        auto env = makeAppEnvironment({}, loop, why);
        AppDelegate delegate(env.services);
        delegate.applicationDidFinishLaunching();
        loop->advance(2);
        AppModel& model = *delegate.model();
        model.animateMoves = false;
        model.showToasts = false;
        model.rememberSizes = false;
        loop->advance(120);  // snapshots and sizes, saved on their queue
        EXPECT_EQ(model.fileNotices.get(),
                  std::vector<std::string>{"Settings are not saved during this run · " + why});
    }
    EXPECT_EQ(listing(), before);
}

// What one press of an action's hot key must give on the desktop of the start command, in
// the order of the action table: the texts assigned to the model's result, or the
// beginning of the restorer's status.
struct Expected {
    std::vector<std::string> results;
    std::optional<std::string> restoreStatus = std::nullopt;
    bool opensKeyPanel = false;  // a panel that takes the keys, in front
};

const std::map<ShortcutAction, Expected>& expectedResults() {
    static const std::map<ShortcutAction, Expected> table = {
        {A::zone1, {{"Zone 1 → Notes"}}},
        {A::zone2, {{"Zone 2 → Notes"}}},
        {A::zone3, {{"Zone 3 → Notes"}}},
        // The laptop's grid has three zones.
        {A::zone4, {{"Nothing to do for Zone 4"}}},
        {A::zone5, {{"Nothing to do for Zone 5"}}},
        {A::zone6, {{"Nothing to do for Zone 6"}}},
        {A::zone7, {{"Nothing to do for Zone 7"}}},
        {A::zone8, {{"Nothing to do for Zone 8"}}},
        {A::zone9, {{"Nothing to do for Zone 9"}}},
        {A::cycleNext, {{"Next Zone (1 → 2 → 3) → Notes"}}},
        {A::cyclePrevious, {{"Previous Zone → Notes"}}},
        {A::nextZone, {{"Move Right → Notes"}}},
        {A::previousZone, {{"Move Left → Notes"}}},
        {A::zoneUp, {{"Nothing to do for Move Up"}}},
        {A::zoneDown, {{"Nothing to do for Move Down"}}},
        {A::nextDisplay, {{"Next Display → Notes"}}},
        {A::previousDisplay, {{"Previous Display → Notes"}}},
        {A::growWidth, {{"Nothing to do for Grow Width"}}},
        {A::shrinkWidth, {{"Shrink Width → Notes"}}},
        {A::growHeight, {{"Nothing to do for Grow Height"}}},
        {A::shrinkHeight, {{"Shrink Height → Notes"}}},
        {A::maximize, {{"Maximize → Notes"}}},
        {A::center, {{"Center → Notes"}}},
        // The four windows of the last snapshot are where it has them.
        {A::restoreWindows, {{}, "4 windows already in place · "}},
        // The menu opens at the pointer; the user closes it without a choice.
        {A::showMenu, {{}}},
        {A::applyRules, {{"No app rules to apply right now"}}},
        {A::rememberPlace, {{"Notes will open in Full on Built-in Retina Display", "Rule: Full → Notes"}}},
        {A::fitShape, {{"Fit List → Notes"}}},
        // The suggestions panel opens; nothing was arranged yet for Shuffle to work on.
        {A::arrange, {{}, std::nullopt, true}},
        {A::shuffle, {{"Arrange first (⌃⌥G), then ⌃⌥S shuffles"}}},
        // The user saves the project under the name offered.
        {A::captureProject, {{"Saved project “Project” · 4 windows"}}},
        // Focus mode stays on for the rest.
        {A::focusMode, {{"Focus mode on · ⌃⌥Z to leave"}}},
        // Moving windows between desktops is off unless the user turns it on.
        {A::spaceNext, {{"Spaces is off — Settings → General → Spaces (experimental)"}}},
        {A::spacePrevious, {{"Spaces is off — Settings → General → Spaces (experimental)"}}},
    };
    return table;
}

// The program as `main` runs it (its wiring, delegate, menu and desktop view), on a virtual
// clock: with access, every action's hot key once, then the displays sleep and wake, the
// external monitor goes and comes back, and every restore pass runs. It stays up, and
// every press gives its result.
TEST_F(ProgramWiringTests, TheProgramSurvivesEveryHotKeySleepAndMonitorChanges) {
    auto loop = std::make_shared<SimRunLoop>();
    auto env = makeAppEnvironment({}, loop);
    AppDelegate delegate(env.services);
    SimDesktopView view(env.desktop, delegate.menuBarExtra().menu());
    view.followWindowWrites();
    view.showPanels(env.panels);
    view.show();
    delegate.applicationDidFinishLaunching();
    loop->advance(2);  // the first snapshot, and the use-case set-up offered 1 s after start
    QCoreApplication::processEvents();
    AppModel& model = *delegate.model();
    ASSERT_TRUE(model.isTrusted.get());
    ASSERT_TRUE(model.restoreStatus->lastSnapshotAt);

    // The user answers every question the program asks with its default button.
    std::vector<std::string> questions;
    int closedMenus = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            ++closedMenus;
            popup->close();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        questions.push_back(dialog->windowTitle().toStdString());
        if (auto* button = dialog->findChild<QPushButton*>(QStringLiteral("button0"))) button->click();
        else dialog->accept();
    });
    user.start(1);

    std::vector<std::string> results;
    auto token = model.lastResult.subscribe([&](const std::optional<std::string>& r) { results.push_back(r.value_or("")); });
    ASSERT_EQ(expectedResults().size(), shortcutaction::kCount);
    for (ShortcutAction action : shortcutaction::allCases) {
        SCOPED_TRACE(shortcutaction::rawValue(action));
        const Expected& expected = expectedResults().at(action);
        results.clear();
        const auto statusBefore = model.restoreStatus->lastRestore;

        if (auto combo = model.shortcuts().effectiveCombo(action))
            EXPECT_TRUE(env.desktop->hotKeys->press(combo->keyCode, combo->modifiers));
        else  // the two actions without a default combo
            model.perform(action, AppModel::Source::hotkey());
        loop->runPending();
        QCoreApplication::processEvents();
        // An animated move's frames run on the clock.
        EXPECT_TRUE(loop->runUntil([&] { return !model.isMoving(); }, 5));

        EXPECT_EQ(results, expected.results);
        if (expected.restoreStatus) {
            ASSERT_TRUE(model.restoreStatus->lastRestore);
            EXPECT_EQ(model.restoreStatus->lastRestore->rfind(*expected.restoreStatus, 0), 0u)
                << *model.restoreStatus->lastRestore;
        } else {
            EXPECT_EQ(model.restoreStatus->lastRestore, statusBefore);
        }
        if (expected.opensKeyPanel) {
            auto panel = env.panels->keyPanel();
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->isVisible());
        }
    }
    EXPECT_EQ(linesStarting("restore pass 1/1 (manual): ").size(), 1u);
    EXPECT_EQ(questions, std::vector<std::string>{"Save Current Layout as a Project"});
    EXPECT_EQ(closedMenus, 1);

    // The displays sleep and wake: three passes put the windows back, then snapshots resume.
    auto& workspace = *env.desktop->workspace;
    auto& displays = *env.desktop->displays;
    logs.clear();
    workspace.post(WorkspaceEvent::screensDidSleep);
    loop->advance(2);
    workspace.post(WorkspaceEvent::screensDidWake);
    loop->advance(6);
    EXPECT_EQ(linesStarting("restore pass ").size(), 3u);
    EXPECT_EQ(linesStarting("restore pass 3/3 (displays woke): ").size(), 1u);
    EXPECT_FALSE(model.restorer().isFrozen());

    // The external monitor goes and comes back: each time the model names it, and the three
    // passes of the new setup's restore run.
    struct MonitorChange {
        const char* name;
        std::function<void()> change;
        std::string text;
        size_t displays;
    };
    const std::vector<MonitorChange> changes = {
        {"unplugged", [&] { displays.remove(SimDesktopPreset::kExternalID); }, "Studio 27 disconnected · ", 1},
        {"plugged in again", [&] { displays.add(SimDesktopPreset::external27()); }, "Studio 27 connected · ", 2},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        logs.clear();
        c.change();
        displays.postScreenParametersChanged();
        loop->advance(7);
        const auto text = model.lastMonitorChange.get();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->rfind(c.text, 0), 0u) << *text;
        EXPECT_EQ(model.displays->size(), c.displays);
        // Three passes restore the new setup (the laptop alone has no snapshot yet).
        const auto passes = linesStarting("restore pass ");
        ASSERT_EQ(passes.size(), 3u);
        EXPECT_NE(passes.back().find(" (monitors changed): "), std::string::npos) << passes.back();
        EXPECT_FALSE(model.restorer().isFrozen());
    }

    // A second rule: the rule store keeps its rules sorted by name.
    results.clear();
    for (const auto& listed : env.desktop->accessibility->listWindows())
        if (listed.window.title == "zsh — 80×24") env.desktop->focusWindow(listed.pid, listed.id);
    model.perform(A::rememberPlace, AppModel::Source::hotkey());
    ASSERT_EQ(model.rules().rules().size(), 2u);
    EXPECT_EQ(model.rules().rules()[0].appName, "Notes");
    EXPECT_EQ(model.rules().rules()[1].appName, "Terminal");

    QCoreApplication::processEvents();
    EXPECT_EQ(logs.errors(), std::vector<std::string>{});
}

// ⌃⌥Space typed into the view of the simulated desktop opens the menu at the pointer, as the
// view shows the pointer, for the focused window; the zone chosen moves that window.
TEST_F(ProgramWiringTests, ThePointerMenuOpensAtThePointerAndMovesTheFocusedWindow) {
    auto loop = std::make_shared<SimRunLoop>();
    auto env = makeAppEnvironment({}, loop);
    // As the start command does: key names from this machine's layout, and windows placed
    // over the view once it exists.
    setKeyboardLayout(env.services.keyboardLayout);
    struct ClearLayout {
        ~ClearLayout() { setKeyboardLayout(nullptr); }
    } clearLayout;
    AppDelegate delegate(env.services);
    SimDesktopView view(env.desktop, delegate.menuBarExtra().menu());
    view.followWindowWrites();
    view.showPanels(env.panels);
    env.windows->setLocator([&view](Point p) { return view.globalPosition(p); });
    view.show();
    delegate.applicationDidFinishLaunching();
    loop->advance(2);
    QCoreApplication::processEvents();
    AppModel& model = *delegate.model();
    ASSERT_TRUE(model.isTrusted.get());

    const Point pointer{700, 500};
    env.desktop->pointer->setLocation(pointer);
    const std::optional<QPoint> expectedAt = view.globalPosition(pointer);
    ASSERT_TRUE(expectedAt);

    // The user picks the zone "Left" from the menu once it shows.
    std::vector<std::string> titles;
    QPoint shownAt;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) return;
        shownAt = popup->pos();
        for (QAction* action : popup->actions()) {
            titles.push_back(action->text().toStdString());
            if (action->text().section(QLatin1Char('\t'), 0, 0) == QStringLiteral("Left"))
                popup->setActiveAction(action);
        }
        if (popup->activeAction()) popup->activeAction()->trigger();
        popup->close();
    });
    user.start(1);

    SimAccessibility& ax = *env.desktop->accessibility;
    SimWindowID notes = -1;
    for (const auto& listed : ax.listWindows())
        if (listed.window.title == "Shopping List") notes = listed.id;
    const Display laptop = model.displays->front();
    ASSERT_EQ(laptop.frame.origin, (Point{0, 0}));
    const GridSpec grid = model.grids().grid(laptop);
    const Rect left = GridLayout::frame(grid.zones().front().cells, grid, laptop.visibleFrame);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(&view, &press);
    loop->runPending();
    // The menu shows without a loop of its own: the user's pick comes in a later turn of Qt's.
    QDeadlineTimer deadline(5000);
    while (titles.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    EXPECT_TRUE(loop->runUntil([&] { return !model.isMoving(); }, 5));

    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(titles[0], "Notes · Built-in Retina Display");
    EXPECT_EQ(titles[3], "Left\t⌃⌥1");
    EXPECT_EQ(shownAt, *expectedAt);
    EXPECT_EQ(model.lastResult.get(), std::optional<std::string>("Zone 1 → Notes"));
    EXPECT_EQ(ax.frame(notes), Geometry::flipped(left, Geometry::primaryHeight(model.displays.get())));
    EXPECT_EQ(env.desktop->workspace->frontmostApplication()->pid, SimDesktopPreset::kFrontmostPID);
}

} // namespace
} // namespace qb
