#include "Quorbelle/Settings/SetupsPane.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/MonitorRegistry.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

class SetupsPaneTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        startModel();
        current = MonitorConfiguration(model->displays.get()).key();
        laptopOnly = model->displays->at(0).monitorID;
        // A setup that is not connected: known through its stored profile.
        model->setups().update(laptopOnly, [](SetupProfile&) {});
    }
    SetupsPane::Section sectionOf(const std::string& key) {
        for (const auto& s : SetupsPane(*model).sections())
            if (s.key == key) return s;
        ADD_FAILURE() << "no section for " << key;
        return {};
    }
    size_t setupWrites() { return fs->writeCount(fs->settingsFolder() / "setups.json"); }
    WindowSnapshot snapshotOfOneWindow(Date at) {
        WindowSnapshot s;
        s.takenAt = at;
        s.configurationKey = current;
        WindowRecord r;
        r.bundleID = "com.apple.Notes";
        r.monitorID = laptopOnly;
        s.records.push_back(r);
        return s;
    }

    std::string current, laptopOnly;
    static constexpr const char* kMonitors = "Built-in Retina Display + Studio 27";
};

TEST_F(SetupsPaneTest, TheConnectedSetupComesFirstWithItsBadgeAndEnabledSave) {
    const auto sections = SetupsPane(*model).sections();
    ASSERT_EQ(sections.size(), 2u);
    const auto& connected = sections[0];
    EXPECT_EQ(connected.key, current);
    EXPECT_TRUE(connected.connected);
    EXPECT_EQ(connected.header, kMonitors);
    EXPECT_FALSE(connected.footer);
    EXPECT_EQ(connected.name, "");
    EXPECT_EQ(connected.namePlaceholder, kMonitors);
    EXPECT_TRUE(connected.saveEnabled);
    EXPECT_EQ(connected.saveHelp, "Pin the windows as they are now");
    EXPECT_FALSE(connected.applyEnabled);  // nothing pinned
    EXPECT_EQ(connected.savedLayout, "none");
    EXPECT_FALSE(connected.showsReset);

    const auto& away = sections[1];
    EXPECT_EQ(away.key, laptopOnly);
    EXPECT_FALSE(away.connected);
    EXPECT_EQ(away.header, "Built-in Retina Display");
    EXPECT_FALSE(away.saveEnabled);
    EXPECT_EQ(away.saveHelp, "Connect this setup first");
    EXPECT_FALSE(away.applyEnabled);
}

TEST_F(SetupsPaneTest, ANotConnectedSetupWithAPinnedLayoutStillCannotApplyIt) {
    model->setups().update(laptopOnly, [&](SetupProfile& p) { p.pinned = snapshotOfOneWindow(Date{1714521600}); });
    const auto away = sectionOf(laptopOnly);
    EXPECT_FALSE(away.applyEnabled);
    EXPECT_FALSE(away.saveEnabled);
    EXPECT_TRUE(away.showsReset);
}

TEST_F(SetupsPaneTest, PoliciesAreOfferedInTheirOrderWithTheirTitles) {
    const std::vector<SetupsPane::PolicyOption> expected = {
        {ConnectPolicy::restoreLast, "Restore last positions"},
        {ConnectPolicy::savedLayout, "Apply saved layout"},
        {ConnectPolicy::ask, "Ask me"},
        {ConnectPolicy::nothing, "Do nothing"},
    };
    EXPECT_EQ(SetupsPane::policyOptions(), expected);
}

TEST_F(SetupsPaneTest, RenamingStoresTheTextAsTypedOrClearsABlankName) {
    SetupsPane pane(*model);
    const struct {
        const char* typed;
        std::optional<std::string> stored;
    } cases[] = {
        {"Desk", "Desk"},
        {" Desk", " Desk"},  // kept with its space
        {"Desk\t ", "Desk\t "},
        {"   ", std::nullopt},
        {" \t", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        int changes = 0;
        auto token = model->changed.subscribe([&] { ++changes; });
        const size_t writes = setupWrites();
        pane.rename(current, c.typed);
        EXPECT_EQ(model->setups().profile(current).name, c.stored) << "'" << c.typed << "'";
        EXPECT_EQ(setupWrites(), writes + 1);
        EXPECT_GE(changes, 1);
        const auto s = sectionOf(current);
        if (c.stored) {
            EXPECT_EQ(s.header, *c.stored);
            EXPECT_EQ(s.name, *c.stored);
            EXPECT_EQ(s.footer, kMonitors);  // a named setup still shows its monitors
        } else {
            EXPECT_EQ(s.header, kMonitors);
            EXPECT_EQ(s.name, "");
            EXPECT_FALSE(s.footer);
        }
    }
}

TEST_F(SetupsPaneTest, RenamingCanMoveASectionButNeverTheConnectedOne) {
    model->setups().update("zz-other", [](SetupProfile& p) { p.name = "Beta"; });
    SetupsPane pane(*model);
    auto keys = [&] {
        std::vector<std::string> out;
        for (const auto& s : pane.sections()) out.push_back(s.key);
        return out;
    };
    // "Beta" sorts before "Built-in Retina Display".
    EXPECT_EQ(keys(), (std::vector<std::string>{current, "zz-other", laptopOnly}));
    pane.rename(laptopOnly, "Alpha");
    EXPECT_EQ(keys(), (std::vector<std::string>{current, laptopOnly, "zz-other"}));
    pane.rename(current, "Zulu");
    EXPECT_EQ(keys(), (std::vector<std::string>{current, laptopOnly, "zz-other"}));
}

TEST_F(SetupsPaneTest, TheOrangeNoteShowsForASavedLayoutPolicyWithNothingPinned) {
    SetupsPane pane(*model);
    pane.setPolicy(current, ConnectPolicy::savedLayout);
    EXPECT_EQ(model->setups().profile(current).policy, ConnectPolicy::savedLayout);
    EXPECT_TRUE(sectionOf(current).showsNoLayoutNote);
    pane.setPolicy(current, ConnectPolicy::ask);
    EXPECT_FALSE(sectionOf(current).showsNoLayoutNote);
    pane.setPolicy(current, ConnectPolicy::savedLayout);
    pane.saveCurrentLayout();
    EXPECT_FALSE(sectionOf(current).showsNoLayoutNote);
}

TEST_F(SetupsPaneTest, SavingTheLayoutShowsItsCountDateAndTimeAndEnablesApply) {
    SetupsPane pane(*model);
    pane.saveCurrentLayout();
    const auto pinned = model->setups().profile(current).pinned;
    ASSERT_TRUE(pinned);
    const auto s = sectionOf(current);
    EXPECT_EQ(s.savedLayout, std::to_string(pinned->records.size()) + " windows · " +
                                 model->services().text->abbreviatedDateShortTime(pinned->takenAt));
    EXPECT_TRUE(s.applyEnabled);
    EXPECT_TRUE(s.showsReset);
    EXPECT_EQ(model->lastResult.get(), "Saved layout for " + std::string(kMonitors) + " · 4 windows");

    // Apply puts a moved window back.
    auto inbox = windowTitled("Inbox");
    const Rect saved = ax().frame(inbox);
    ax().updateWindow(inbox, [](SimWindow& w) { w.frame = Rect(1600, 0, 900, 700); });
    pane.applyNow();
    loop->runPending();
    loop->advance(2);
    EXPECT_EQ(ax().frame(inbox), saved);
}

TEST_F(SetupsPaneTest, OneWindowIsNotMadeSingular) {
    // 2024-05-01 13:05 UTC, in the simulated desktop's English 24-hour style.
    model->setups().update(current, [&](SetupProfile& p) {
        p.pinned = snapshotOfOneWindow(Date{1714521600 + 13 * 3600 + 5 * 60});
    });
    EXPECT_EQ(sectionOf(current).savedLayout, "1 windows · 1 May 2024, 13:05");
}

TEST_F(SetupsPaneTest, ResetShowsOnlyForANamePinnedLayoutOrAnotherPolicy) {
    const auto project = Project::make(*model->services().uuids, "Work", {});
    model->projects().upsert(project);
    const struct {
        const char* what;
        std::function<void(SetupProfile&)> change;
        bool showsReset;
    } cases[] = {
        {"nothing", [](SetupProfile&) {}, false},
        {"a project alone", [&](SetupProfile& p) { p.projectID = project.id; }, false},
        {"a name", [](SetupProfile& p) { p.name = "Desk"; }, true},
        {"a pinned layout", [&](SetupProfile& p) { p.pinned = snapshotOfOneWindow(Date{1714521600}); }, true},
        {"savedLayout", [](SetupProfile& p) { p.policy = ConnectPolicy::savedLayout; }, true},
        {"ask", [](SetupProfile& p) { p.policy = ConnectPolicy::ask; }, true},
        {"nothing policy", [](SetupProfile& p) { p.policy = ConnectPolicy::nothing; }, true},
    };
    SetupsPane pane(*model);
    for (const auto& c : cases) {
        pane.reset(laptopOnly);
        model->setups().update(laptopOnly, c.change);
        EXPECT_EQ(sectionOf(laptopOnly).showsReset, c.showsReset) << c.what;
    }
}

TEST_F(SetupsPaneTest, ResetClearsEverythingAndKeepsTheSetupKnown) {
    const auto project = Project::make(*model->services().uuids, "Work", {});
    model->projects().upsert(project);
    SetupsPane pane(*model);
    pane.rename(laptopOnly, "Travel");
    pane.setPolicy(laptopOnly, ConnectPolicy::ask);
    pane.setProject(laptopOnly, project.id);
    model->setups().update(laptopOnly, [&](SetupProfile& p) { p.pinned = snapshotOfOneWindow(Date{1714521600}); });
    const size_t writes = setupWrites();
    pane.reset(laptopOnly);
    EXPECT_EQ(setupWrites(), writes + 1);
    EXPECT_EQ(model->setups().profile(laptopOnly),
              (SetupProfile{laptopOnly, std::nullopt, std::nullopt, ConnectPolicy::restoreLast, std::nullopt}));
    ASSERT_TRUE(model->setups().profiles().count(laptopOnly));
    const auto s = sectionOf(laptopOnly);
    EXPECT_EQ(s.header, "Built-in Retina Display");
    EXPECT_EQ(s.policy, ConnectPolicy::restoreLast);
    EXPECT_EQ(s.projectSelection, 0u);
    EXPECT_EQ(s.projectOptions[0].title, "None");
    EXPECT_EQ(s.savedLayout, "none");
    EXPECT_FALSE(s.showsReset);
}

TEST_F(SetupsPaneTest, TheProjectPickerOffersNoneThenTheProjectsInStoreOrder) {
    const auto work = Project::make(*model->services().uuids, "Work", {});
    const auto home = Project::make(*model->services().uuids, "Home", {});
    model->projects().upsert(work);
    model->projects().upsert(home);
    SetupsPane pane(*model);
    auto s = sectionOf(current);
    const std::vector<SetupsPane::ProjectOption> expected = {
        {"None", std::nullopt}, {"Work", work.id}, {"Home", home.id}};
    EXPECT_EQ(s.projectOptions, expected);
    EXPECT_EQ(s.projectSelection, 0u);
    pane.setProject(current, home.id);
    EXPECT_EQ(model->setups().profile(current).projectID, home.id);
    EXPECT_EQ(sectionOf(current).projectSelection, 2u);
    pane.setProject(current, std::nullopt);
    EXPECT_FALSE(model->setups().profile(current).projectID);
    EXPECT_EQ(sectionOf(current).projectSelection, 0u);
}

TEST_F(SetupsPaneTest, AProjectThatNoLongerExistsSelectsNothingAndStaysStored) {
    const auto work = Project::make(*model->services().uuids, "Work", {});
    model->projects().upsert(work);
    SetupsPane(*model).setProject(current, work.id);
    model->projects().remove(work.id);
    const size_t writes = setupWrites();
    const auto s = sectionOf(current);
    EXPECT_FALSE(s.projectSelection);
    EXPECT_EQ(s.projectOptions.size(), 1u);
    EXPECT_EQ(model->setups().profile(current).projectID, work.id);
    EXPECT_EQ(setupWrites(), writes);
}

TEST_F(SetupsPaneTest, AConnectedCombinationMovesTheBadgeAndTheSaveButton) {
    model->displays = std::vector<Display>{model->displays->at(0)};
    const auto sections = SetupsPane(*model).sections();
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections[0].key, laptopOnly);
    EXPECT_TRUE(sections[0].connected);
    EXPECT_TRUE(sections[0].saveEnabled);
    EXPECT_FALSE(sectionOf(current).connected);
    EXPECT_EQ(sectionOf(current).saveHelp, "Connect this setup first");
}

} // namespace
} // namespace qb
