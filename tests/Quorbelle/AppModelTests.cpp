#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using A = ShortcutAction;

class AppModelTests : public test::AppModelFixture {};

TEST_F(AppModelTests, EmptyDefaultsGiveTheDefaultSettingsAndNothingIsWrittenAtStart) {
    auto model = makeModel();
    EXPECT_TRUE(model->rememberSizes);
    EXPECT_TRUE(model->showToasts);
    EXPECT_TRUE(model->dragSnapEnabled);
    EXPECT_TRUE(model->animateMoves);
    EXPECT_TRUE(model->autoRestore);
    EXPECT_FALSE(model->reopenWhereLast);
    EXPECT_FALSE(model->spacesEnabled);
    EXPECT_FALSE(model->focusCentre);
    EXPECT_FALSE(model->focusModeOn);
    EXPECT_DOUBLE_EQ(model->focusDim, 0.55);
    EXPECT_EQ(model->radialTrigger.get(), RadialTrigger::rightOption);
    EXPECT_EQ(model->dragKey.get(), DragKey::shift);
    EXPECT_EQ(model->lastResult.get(), std::nullopt);
    EXPECT_TRUE(model->displays->empty());
    // Creating the model installs no timers, observers or hot keys.
    EXPECT_EQ(loop->pendingCount(), 0u);
    EXPECT_EQ(menus->observerCount(), 0u);
    EXPECT_FALSE(desktop->hotKeys->hasHandler());
    model->start();
    EXPECT_TRUE(defaults->writes().empty());
}

TEST_F(AppModelTests, StoredSettingsAreReadAndEveryAssignmentIsWrittenBack) {
    defaults->preset("animateMoves", "false");  // a text is no Boolean: stays on
    defaults->preset("spacesEnabled", "YES");
    defaults->preset("radialTrigger", "off");
    defaults->preset("dragKey", "Command");
    defaults->preset("focusDim", 0.7);
    auto model = makeModel();
    EXPECT_TRUE(model->animateMoves);
    EXPECT_TRUE(model->spacesEnabled);
    EXPECT_EQ(model->radialTrigger.get(), RadialTrigger::off);
    EXPECT_EQ(model->dragKey.get(), DragKey::shift);
    EXPECT_DOUBLE_EQ(model->focusDim, 0.7);

    int changes = 0;
    auto token = model->changed.subscribe([&] { ++changes; });
    model->animateMoves = true;  // the same value is written again
    model->dragKey = DragKey::command;
    model->rememberSizes = false;
    model->reopenWhereLast = true;
    model->showToasts = false;
    model->focusCentre = true;
    model->dragSnapEnabled = false;
    model->radialTrigger = RadialTrigger::fn;
    EXPECT_EQ(defaults->writes(), (std::vector<std::string>{"animateMoves", "dragKey", "rememberSizes",
                                                            "reopenWhereLast", "showToasts", "focusCentre",
                                                            "dragSnapEnabled", "radialTrigger"}));
    EXPECT_EQ(changes, 8);
    auto stored = defaults->stored();
    EXPECT_EQ(stored.at("animateMoves"), DefaultsValue(true));
    EXPECT_EQ(stored.at("dragKey"), DefaultsValue("command"));
    EXPECT_EQ(stored.at("radialTrigger"), DefaultsValue("fn"));
    // Fields that are no settings write nothing.
    defaults->clearWrites();
    model->focusModeOn = true;
    model->lastResult = std::string("Zone 1 → Notes");
    model->requestedPane = std::string("Projects");
    EXPECT_TRUE(defaults->writes().empty());
}

TEST_F(AppModelTests, FocusDimAndAutoRestoreActOnTheirControllers) {
    auto model = makeModel();
    model->focusDim = 0.4;
    EXPECT_EQ(defaults->stored().at("focusDim"), DefaultsValue(0.4));
    // Focus mode is made to re-colour, and stays off with nothing shown.
    EXPECT_FALSE(model->focusMode().isOn());
    EXPECT_TRUE(model->focusMode().panels().empty());
    EXPECT_TRUE(panels->panels().empty());
    EXPECT_FALSE(model->focusModeOn);
    EXPECT_FALSE(fs->contents(fs->settingsFolder() / "snapshots.json"));
    model->autoRestore = false;  // creates the restorer, which installs nothing until started
    EXPECT_FALSE(model->restorer().isEnabled);
    EXPECT_TRUE(loop->repeatingTimers().empty());
    EXPECT_EQ(defaults->stored().at("autoRestore"), DefaultsValue(false));
}

TEST_F(AppModelTests, ControllersAreMadeOnFirstUseAndKept) {
    auto model = makeModel();
    EXPECT_EQ(&model->focusMode(), &model->focusMode());
    EXPECT_EQ(&model->projectRunner(), &model->projectRunner());
    EXPECT_EQ(&model->focusMode().model, model.get());
}

TEST_F(AppModelTests, AccessAtLaunch) {
    {
        desktop->accessibility->setTrusted(false);
        auto model = makeModel();
        EXPECT_FALSE(model->isTrusted);
        EXPECT_FALSE(model->needsReAdd);
    }
    {
        desktop->accessibility->setTrusted(true);  // Finder is not running: nothing to ask
        auto model = makeModel();
        EXPECT_TRUE(model->isTrusted);
        EXPECT_FALSE(model->needsReAdd);
    }
    {
        desktop->accessibility->setStaleGrant(true);  // trusted, but every call fails
        desktop->workspace->addApplication(RunningApplication{77, "com.apple.finder", "Finder"});
        desktop->accessibility->addApplication(77);
        auto model = makeModel();
        EXPECT_FALSE(model->isTrusted);
        EXPECT_TRUE(model->needsReAdd);
    }
}

TEST_F(AppModelTests, StartRegistersEveryHotKeyAndAPressReachesThePerformer) {
    auto model = makeModel();
    EXPECT_FALSE(desktop->hotKeys->hasHandler());
    EXPECT_TRUE(desktop->hotKeys->registered().empty());
    model->start();
    EXPECT_TRUE(desktop->hotKeys->hasHandler());
    EXPECT_EQ(desktop->hotKeys->registered().size(), 32u);
    // The empty desktop has no window: each press reaches the dispatcher, which says so.
    std::vector<std::optional<std::string>> results;
    auto token = model->lastResult.subscribe([&](const std::optional<std::string>& r) { results.push_back(r); });
    ASSERT_TRUE(desktop->hotKeys->press(18, 0x1800));  // ⌃⌥1
    ASSERT_TRUE(desktop->hotKeys->press(8, 0x1800));   // ⌃⌥C
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"No window to arrange", "No window to arrange"}));
}

TEST_F(AppModelTests, ProjectHotKeysAreNumberedFromTenThousandAndRunTheirProject) {
    auto project = [&](const char* name, std::optional<uint32_t> key, std::optional<uint32_t> mods) {
        Project p = Project::make(*uuids, name, {});
        p.keyCode = key;
        p.modifiers = mods;
        return p;
    };
    Project a = project("A", 0, 0x1100), b = project("B", 11, std::nullopt), c = project("C", 1, 0x1100);
    {
        auto seed = makeModel();
        seed->projects().upsert(a);
        seed->projects().upsert(b);
        seed->projects().upsert(c);
    }
    auto model = makeModel();
    model->start();
    EXPECT_EQ(desktop->hotKeys->idFor(0, 0x1100)->id, 10000u);
    EXPECT_EQ(desktop->hotKeys->idFor(1, 0x1100)->id, 10001u);
    EXPECT_EQ(desktop->hotKeys->registered().size(), 34u);  // B has no complete combo
    std::vector<std::optional<std::string>> results;
    auto token = model->lastResult.subscribe([&](const std::optional<std::string>& r) { results.push_back(r); });
    desktop->hotKeys->press(1, 0x1100);
    // C has no items: the runner is done with it at once.
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"Opened C · 0 placed"}));

    // A project removed since registration does nothing.
    model->projects().remove(c.id);
    desktop->hotKeys->press(1, 0x1100);
    EXPECT_EQ(results.size(), 1u);
    model->registerHotkeys();
    EXPECT_FALSE(desktop->hotKeys->idFor(1, 0x1100));
}

TEST_F(AppModelTests, APressAfterTheModelIsGoneDoesNothing) {
    auto model = makeModel();
    model->start();
    model.reset();
    EXPECT_TRUE(desktop->hotKeys->press(18, 0x1800));  // still registered; no one listens
}

TEST_F(AppModelTests, OnTheDefaultDesktopFocusIsFollowedFromStart) {
    desktop = makeSimulatedDesktop(loop);  // two displays, applications with windows
    auto model = makeModel();
    EXPECT_TRUE(model->isTrusted);  // Finder runs and answers
    EXPECT_FALSE(model->needsReAdd);
    model->start();
    ASSERT_EQ(model->focus().history().size(), 1u);
    EXPECT_EQ(model->focus().history().back().app.localizedName, "Notes");
    EXPECT_EQ(model->focus().history().back().window->title(), "Shopping List");

    // The user clicks into Mail, then presses ⌃⌥2: the hot key means Mail's window.
    SimWindowID inbox = -1;
    for (auto id : desktop->accessibility->windowsFrontToBack())
        if (desktop->accessibility->window(id).title == "Inbox") inbox = id;
    desktop->focusWindow(604, inbox);
    loop->advance(1);
    auto current = model->focus().current();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->app.localizedName, "Mail");
    EXPECT_EQ(current->window->title(), "Inbox");
    desktop->hotKeys->press(19, 0x1800);
    test::finishMoves(*loop, *model);
    EXPECT_EQ(model->lastResult.get(), "Zone 2 → Mail");
    EXPECT_EQ(model->focus().history().size(), 2u);
}

TEST_F(AppModelTests, TheDefaultDesktopsDocumentsOpenInItsApplications) {
    desktop = makeSimulatedDesktop(loop);
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/Users/me/Report.pdf", "/Applications/Safari.app"},
        {"/Users/me/page.html", "/Applications/Safari.app"},
        {"/Users/me/List.txt", "/Applications/Notes.app"},
        {"/Users/me/build.sh", "/Applications/Terminal.app"},
        {"/Users/me/Letter.eml", "/Applications/Mail.app"},
        {"/Users/me/Picture.xyz", std::nullopt},
        {"/Users/me/Makefile", std::nullopt},
    };
    for (const auto& [document, app] : cases) EXPECT_EQ(desktop->applications->defaultApplication(document), app) << document;
}

TEST_F(AppModelTests, AMissingShortcutsFileKeepsEveryDefault) {
    auto model = makeModel();
    EXPECT_TRUE(model->shortcuts().overrides().empty());
    EXPECT_EQ(model->shortcuts().effectiveCombo(A::zone1), (KeyCombo{18, 0x1800}));
}

class AppModelSaveTests : public test::DesktopModelFixture {};

// The files saved after every snapshot are written on the save queue, not by the main loop,
// and what still waits there when the program ends is written then: the newest of each.
TEST_F(AppModelSaveTests, SnapshotsAndSizesWaitForTheSaveQueueAndNothingIsLostAtTheEnd) {
    startModel();
    auto queue = loop->queue(jsonfile::SaveQueue::kQueueLabel);
    ASSERT_TRUE(queue);
    auto storedSnapshots = [&] { return SnapshotStore(JSONFile<SnapshotStore::Map>(fs, "snapshots.json")); };
    auto storedSizes = [&] { return SizeMemory(JSONFile<SizeMemory::Table>(fs, "sizes.json")).data(); };
    const std::string key = MonitorConfiguration(model->displays.get()).key();
    // The first snapshot was written while the loop ran.
    ASSERT_TRUE(storedSnapshots().latest(key));
    EXPECT_EQ(storedSnapshots().latest(key)->records, model->restorer().store().latest(key)->records);
    EXPECT_EQ(storedSizes(), model->sizes().data());

    queue->hold();
    const auto snapshotsBefore = storedSnapshots().byConfiguration();
    const auto sizesBefore = storedSizes();
    const auto notes = windowTitled("Shopping List");
    for (double x : {300.0, 340.0}) {
        ax().updateWindow(notes, [x](SimWindow& w) { w.frame.origin = {x, 300}; });
        model->restorer().takeSnapshot("moved", true);
    }
    EXPECT_EQ(queue->pendingCount(), 2u);  // one write per file, whatever came meanwhile
    EXPECT_EQ(storedSnapshots().byConfiguration(), snapshotsBefore);
    EXPECT_EQ(storedSizes(), sizesBefore);

    const auto newest = *model->restorer().store().latest(key);
    const auto sizes = model->sizes().data();
    ASSERT_NE(sizes, sizesBefore);
    model.reset();
    ASSERT_TRUE(storedSnapshots().latest(key));
    EXPECT_EQ(storedSnapshots().latest(key)->records, newest.records);
    EXPECT_EQ(storedSnapshots().byConfiguration().at(key).size(), snapshotsBefore.at(key).size() + 2);
    EXPECT_EQ(storedSizes(), sizes);
    EXPECT_TRUE(logs.errors().empty());
}

} // namespace
} // namespace qb
