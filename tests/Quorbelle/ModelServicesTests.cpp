// The model's services for menus and settings, remembering a window's place, and the names
// under which displays and monitors are shown.
#include "Platform/Sim/SimTextServices.h"
#include "Support/AppModelFixture.h"
#include "Support/GeometryPrinters.h"
#include "WindowCore/Geometry.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using A = ShortcutAction;
using Strings = std::vector<std::string>;

class ModelServicesTests : public test::DesktopModelFixture {
protected:
    const Display& laptop() { return model->displays->at(0); }
    const Display& external() { return model->displays->at(1); }
    std::string timeNow() { return SimTextServices().shortTime(loop->now()); }
};

TEST_F(ModelServicesTests, RememberingAPlaceMakesARuleAndSnapsTheWindowIntoIt) {
    startModel();
    auto& results = recordResults();
    model->perform(A::rememberPlace, AppModel::Source::hotkey());
    finishMoves();
    auto rule = model->rules().rule("com.apple.Notes");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->monitorID, laptop().monitorID);
    EXPECT_TRUE(rule->isEnabled && rule->onLaunch);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], "Notes will open in " + rule->zoneName + " on Built-in Retina Display");
    EXPECT_EQ(results[1], "Rule: " + rule->zoneName + " → Notes");
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), Geometry::flipped(*rule->frame(model->displays.get()), 982));
}

TEST_F(ModelServicesTests, RememberingAgainKeepsTheRulesIdentityAndLaunchSetting) {
    startModel();
    model->addRule(*desktop->workspace->application(kMail), external(), 0);
    auto old = *model->rules().rule("com.apple.mail");
    old.isEnabled = false;
    old.onLaunch = false;
    model->rules().upsert(old);
    model->rememberPlace(AppModel::Source::capturedEntry(entryOf(kMail, "Inbox")));
    ASSERT_EQ(model->rules().rules().size(), 1u);
    auto rule = model->rules().rules()[0];
    EXPECT_EQ(rule.id, old.id);
    EXPECT_FALSE(rule.onLaunch);
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(rule.monitorID, external().monitorID);
}

TEST_F(ModelServicesTests, NoWindowToRemember) {
    startModel();
    ax().setFocusedWindow(kNotes, std::nullopt);
    ax().setMainWindow(kNotes, std::nullopt);
    model->rememberPlace(AppModel::Source::hotkey());
    EXPECT_EQ(model->lastResult.get(), "No window to remember");
    auto noBundle = entryOf(kNotes, "Shopping List");
    noBundle.app.bundleIdentifier.reset();
    model->rememberPlace(AppModel::Source::capturedEntry(noBundle));
    EXPECT_EQ(model->lastResult.get(), "No window to remember");
    EXPECT_TRUE(model->rules().rules().empty());
}

TEST_F(ModelServicesTests, DisplaysAreNamedByNicknameThenFingerprintThenTheirOwnName) {
    startModel();
    EXPECT_EQ(model->monitorName(laptop()), "Built-in Retina Display");
    Display renamed = laptop();
    renamed.name = "Color LCD";  // the registry's fingerprint name still wins
    EXPECT_EQ(model->monitorName(renamed), "Built-in Retina Display");
    model->watcher().registry().setNickname(std::string("Laptop"), laptop().monitorID);
    EXPECT_EQ(model->monitorName(laptop()), "Laptop");
    Display stranger = renamed;
    stranger.monitorID = "never-seen";
    EXPECT_EQ(model->monitorName(stranger), "Color LCD");
}

TEST_F(ModelServicesTests, DefaultPlacementsCycleThroughTheMainDisplaysZones) {
    model = makeModel();
    Placement none = model->defaultPlacement(0);
    EXPECT_EQ(none.monitorID, "");
    EXPECT_FALSE(none.grid || none.cells || none.zoneName || none.relativeFrame || none.areaSize);
    startModel();
    ASSERT_EQ(model->grids().grid(laptop()).id, "halves");
    for (auto [index, name] : {std::pair{0, "Left"}, {1, "Right"}, {2, "Full"}, {5, "Full"}, {7, "Right"}}) {
        Placement p = model->defaultPlacement(index);
        EXPECT_EQ(p.zoneName, std::string(name)) << index;
        EXPECT_EQ(p.monitorID, laptop().monitorID);
        EXPECT_FALSE(p.relativeFrame);
    }
}

TEST_F(ModelServicesTests, SetupKeysNamesAndPinnedLayouts) {
    model = makeModel();
    EXPECT_TRUE(model->knownSetupKeys().empty());  // no displays, nothing stored
    startModel();
    std::string current = MonitorConfiguration(model->displays.get()).key();
    EXPECT_EQ(model->knownSetupKeys(), (Strings{current}));  // its first snapshot
    EXPECT_EQ(model->setupName(current), "Built-in Retina Display + Studio 27");

    // Other setups sort by name after the current one; a named one shows its name only.
    model->setups().update("zz-old", [](SetupProfile& p) { p.name = "Away"; });
    model->setups().update(laptop().monitorID, [](SetupProfile&) {});
    EXPECT_EQ(model->knownSetupKeys(), (Strings{current, "zz-old", laptop().monitorID}));
    model->setups().update(current, [](SetupProfile& p) { p.name = "Desk"; });
    EXPECT_EQ(model->setupName(current), "Desk");
    EXPECT_EQ(model->describeSetup(current), "Built-in Retina Display + Studio 27");
    EXPECT_EQ(model->describeSetup("zz-old"), "Unknown");

    model->applyLayoutForSetup();
    EXPECT_EQ(model->lastResult.get(), "No saved layout for this setup");
    int changes = 0;
    auto token = model->changed.subscribe([&] { ++changes; });
    model->saveLayoutForSetup();
    EXPECT_EQ(model->lastResult.get(), "Saved layout for Desk · 4 windows");
    EXPECT_GE(changes, 1);
    ASSERT_TRUE(model->setups().profile(current).pinned);
    ax().updateWindow(windowTitled("Inbox"), [](SimWindow& w) { w.frame = Rect(1600, 0, 900, 700); });
    model->applyLayoutForSetup();
    EXPECT_EQ(model->lastResult.get(), "Applied saved layout for Desk");
    EXPECT_EQ(ax().frame(windowTitled("Inbox")), Rect(3000, -300, 900, 700));
}

TEST_F(ModelServicesTests, WhereRulesAndPlacementsPutWindows) {
    startModel();
    model->addRule(*desktop->workspace->application(kNotes), laptop(), 1);
    auto rule = *model->rules().rule("com.apple.Notes");
    EXPECT_EQ(rule.zoneName, "Right");
    EXPECT_EQ(model->ruleDestination(rule), "Right on Built-in Retina Display");
    EXPECT_TRUE(model->isRuleMonitorConnected(rule));
    rule.monitorID = "gone";
    EXPECT_EQ(model->ruleDestination(rule), "Right on a monitor");
    EXPECT_FALSE(model->isRuleMonitorConnected(rule));

    Placement zone = model->defaultPlacement(0);
    EXPECT_EQ(model->placementDescription(zone), "Left on Built-in Retina Display");
    Placement captured = Placement::captured(external(), Rect(1600, 100, 800, 600));
    EXPECT_EQ(model->placementDescription(captured), "captured position on Studio 27");
    captured.monitorID = "gone";
    EXPECT_EQ(model->placementDescription(captured), "captured position on a monitor (not connected — main screen)");
}

TEST_F(ModelServicesTests, AddingARuleReplacesTheApplicationsRuleAndIgnoresBadInput) {
    startModel();
    auto notes = *desktop->workspace->application(kNotes);
    int changes = 0;
    auto token = model->changed.subscribe([&] { ++changes; });
    model->addRule(notes, laptop(), 0);
    auto first = *model->rules().rule("com.apple.Notes");
    model->addRule(notes, external(), 2);
    ASSERT_EQ(model->rules().rules().size(), 1u);
    EXPECT_EQ(model->rules().rules()[0].id, first.id);
    EXPECT_EQ(model->rules().rules()[0].monitorID, external().monitorID);
    EXPECT_EQ(changes, 2);

    model->addRule(notes, laptop(), 3);   // halves has three zones
    model->addRule(notes, laptop(), -1);
    RunningApplication nameless = notes;
    nameless.bundleIdentifier.reset();
    model->addRule(nameless, laptop(), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(model->rules().rules()[0].monitorID, external().monitorID);
}

TEST_F(ModelServicesTests, TheMenuTargetIsTheNewestWindowFocusedLongerThanSixTenths) {
    startModel();  // Notes has focus since 0 s
    loop->advance(2.8);
    desktop->focusWindow(kMail, windowTitled("Inbox"));
    loop->advance(0.2);
    ASSERT_EQ(model->focus().history().size(), 2u);
    EXPECT_EQ(model->menuTargetEntry()->app.pid, kNotes);
    EXPECT_EQ(model->menuTargetDisplay()->monitorID, laptop().monitorID);
    loop->advance(1);
    EXPECT_EQ(model->menuTargetEntry()->app.pid, kMail);
    EXPECT_EQ(model->menuTargetDisplay()->monitorID, external().monitorID);
}

TEST_F(ModelServicesTests, WithoutATargetTheMenuActsOnTheMainDisplay) {
    desktop->accessibility->setTrusted(false);  // nothing enters the history
    model = makeModel();
    model->start();
    EXPECT_FALSE(model->menuTargetEntry());
    EXPECT_EQ(model->menuTargetDisplay()->monitorID, model->displays->at(0).monitorID);
}

TEST_F(ModelServicesTests, ResettingShortcutsRegistersTheDefaultsAgain) {
    startModel();
    model->shortcuts().set(std::nullopt, A::zone1);
    model->registerHotkeys();
    EXPECT_EQ(desktop->hotKeys->registered().size(), 31u);
    int changes = 0;
    auto token = model->changed.subscribe([&] { ++changes; });
    model->resetShortcuts();
    EXPECT_TRUE(model->shortcuts().overrides().empty());
    EXPECT_EQ(desktop->hotKeys->registered().size(), 32u);
    EXPECT_EQ(changes, 1);
}

TEST_F(ModelServicesTests, StatusAndMonitorTexts) {
    model = makeModel();
    EXPECT_EQ(model->restoreStatusText(), "No snapshot yet");
    startModel();
    EXPECT_EQ(model->restoreStatusText(), "Snapshot " + timeNow() + " · 4 windows");
    desktop->displays->postScreenParametersChanged();
    EXPECT_EQ(model->restoreStatusText(), "Snapshot " + timeNow() + " · 4 windows · paused (monitors changing)");

    EXPECT_EQ(model->displaySummary(laptop()), "1512×982 pt · 3024×1964 px · 14″ · 302 mm wide · main");
    EXPECT_EQ(model->displaySummary(external()), "2560×1440 pt · 2560×1440 px · 27″ · 597 mm wide");
    EXPECT_EQ(model->gridFamilyLabel("For This Screen", external()), "For This Screen · 2560 × 1440 pt");
    EXPECT_EQ(model->gridFamilyLabel("Classic", external()), "Classic");
    EXPECT_EQ(model->pointsText(100), "500 pt on Built-in Retina Display · 428 pt on Studio 27");
    EXPECT_EQ(model->monitorLine(external()),
              "Studio 27 | id " + external().monitorID +
                  " | uuid 9C1B5E4A-7F2D-4E3B-8A61-2D5C0F9E7B14 | vendor 19501 model 28994 serial 1244673330 | "
                  "2560×1440 pt · 2560×1440 px · 27″ · 597 mm wide | frame {{1512, 0}, {2560, 1440}}");

    pasteboard->setString("old");
    model->copyMonitorInfo();
    EXPECT_EQ(pasteboard->clearCount, 1);
    EXPECT_EQ(pasteboard->string(), "Setup: Built-in Retina Display + Studio 27\n" + model->monitorLine(laptop()) +
                                        "\n" + model->monitorLine(external()));
}

TEST_F(ModelServicesTests, RenamingAMonitorAsksAndStoresTheTrimmedNickname) {
    startModel();
    int changes = 0;
    auto token = model->displays.subscribe([&](const std::vector<Display>&) { ++changes; });
    alerts->script(0, "  Desk  ");
    model->renameMonitor(external());
    ASSERT_EQ(alerts->shown.size(), 1u);
    const auto& alert = alerts->shown[0];
    EXPECT_EQ(alert.message, "Rename Monitor");
    EXPECT_EQ(alert.informativeText, "Shown in menus and layouts. Leave empty to use “Studio 27”.");
    EXPECT_EQ(alert.buttons, (Strings{"Rename", "Cancel"}));
    EXPECT_EQ(alert.fieldValue, "");
    EXPECT_EQ(alert.fieldPlaceholder, "Studio 27");
    EXPECT_EQ(alert.fieldSize, (Size{260, 24}));
    EXPECT_EQ(model->monitorName(external()), "Desk");
    EXPECT_EQ(changes, 1);

    alerts->script(1, "Other");  // Cancel
    model->renameMonitor(external());
    EXPECT_EQ(alerts->shown[1].fieldValue, "Desk");
    EXPECT_EQ(model->monitorName(external()), "Desk");
    EXPECT_EQ(changes, 1);

    alerts->script(0, "");  // empty: back to the fingerprint name
    model->renameMonitor(external());
    EXPECT_EQ(model->monitorName(external()), "Studio 27");
}

TEST_F(ModelServicesTests, RunningAppsAndTheSettingsFolder) {
    startModel();
    desktop->workspace->addApplication(RunningApplication{800, std::string("com.example.agent"), std::string("Agent"),
                                                          ActivationPolicy::accessory});
    desktop->workspace->addApplication(RunningApplication{801, std::nullopt, std::string("Tool")});
    // A second process of an application (another terminal) is the same application.
    desktop->workspace->addApplication(RunningApplication{802, std::string("com.apple.Terminal"), std::string("Terminal")});
    desktop->workspace->addApplication(RunningApplication{desktop->workspace->currentProcessIdentifier(),
                                                          std::string("com.ternwick.quorbelle"), std::string("Quorbelle")});
    Strings names;
    for (const auto& app : model->runningApps()) names.push_back(*app.localizedName);
    EXPECT_EQ(names, (Strings{"Finder", "Mail", "Notes", "Safari", "Terminal"}));
    EXPECT_EQ(model->runningApps().back().pid, kTerminal) << "the first process of the application";

    model->showSettingsFolder();
    EXPECT_TRUE(fs->fileExists(fs->settingsFolder()));
    EXPECT_EQ(opener->openedFolders, (std::vector<std::filesystem::path>{fs->settingsFolder()}));
    EXPECT_FALSE(model->toasts().state().isNotice());

    // Without a file manager the user is told, with the path copied to open it another way.
    opener->noFileManager = true;
    model->showSettingsFolder();
    EXPECT_EQ(opener->openedFolders.size(), 2u);
    EXPECT_EQ(pasteboard->string(), fs->settingsFolder().string());
    EXPECT_TRUE(model->toasts().state().isNotice());
    EXPECT_EQ(model->toasts().state().text(),
              "No file manager opened the settings folder. Its path is copied: " + fs->settingsFolder().string());
}

} // namespace
} // namespace qb
