#include "Quorbelle/Settings/AppRulesPane.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace qb {
namespace {

using Strings = std::vector<std::string>;

class AppRulesPaneTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        startModel();
        laptop = model->displays->at(0);
        studio = model->displays->at(1);
        useCustomGrid(test::leftRightFull(), "custom-sides", laptop.monitorID);
        pane.emplace(*model);
    }
    // The rules as "rules.json" holds them now.
    nlohmann::json storedRules() {
        auto text = fs->contents(fs->settingsFolder() / "rules.json");
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }
    RuleRow rowOf(const std::string& appName) {
        for (const auto& row : pane->rows())
            if (row.appName() == appName) return row;
        ADD_FAILURE() << "no row " << appName;
        return pane->rows().front();
    }

    Display laptop, studio;
    std::optional<AppRulesPane> pane;
};

TEST_F(AppRulesPaneTest, WithoutRulesOnlyTheExplanationIsShown) {
    EXPECT_TRUE(pane->rows().empty());
    EXPECT_EQ(pane->emptyText(),
              "No rules yet. Put a window where you want it, then choose **Always Open … Here** in the Quorbelle "
              "menu, or click Add Rule.");
    EXPECT_FALSE(pane->adding());
    pane->beginAdding();
    EXPECT_TRUE(pane->adding());
    pane->doneAdding();
    EXPECT_FALSE(pane->adding());
}

TEST_F(AppRulesPaneTest, RowsFollowTheStoreByApplicationName) {
    model->addRule(*desktop->workspace->application(kTerminal), studio, 1);
    model->addRule(*desktop->workspace->application(kNotes), laptop, 0);
    EXPECT_FALSE(pane->emptyText());
    const auto rows = pane->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].appName(), "Notes");
    EXPECT_EQ(rows[0].destination(), "Left on Built-in Retina Display");
    EXPECT_FALSE(rows[0].notConnected());
    EXPECT_EQ(rows[0].opacity(), 1.0);
    EXPECT_TRUE(rows[0].atLaunch());
    EXPECT_TRUE(rows[0].isEnabled());
    EXPECT_EQ(rows[1].appName(), "Terminal");
    EXPECT_EQ(rows[1].rule(), *model->rules().rule("com.apple.Terminal"));

    // The miniature draws the grid the rule was made with, not the monitor's grid now.
    useCustomGrid(test::equalGrid(3, 1), "custom-thirds", laptop.monitorID);
    const RuleRow notes = rowOf("Notes");
    EXPECT_EQ(notes.miniZone().spec.id, "custom-sides");
    EXPECT_EQ(notes.miniZone().cells, (CellRange{0, 0, 1, 1}));
    EXPECT_EQ(notes.destination(), "Left on Built-in Retina Display");
}

// Each switch stores a copy with only that flag changed: the id stays, the file follows and
// the model notifies so that the pane reads the rule again.
TEST_F(AppRulesPaneTest, TheFlagsKeepTheRulesIDAndReachTheFile) {
    model->addRule(*desktop->workspace->application(kNotes), laptop, 1);
    const AppRule before = *model->rules().rule("com.apple.Notes");
    int notified = 0;
    auto token = model->changed.subscribe([&] { ++notified; });

    struct Step {
        const char* name;
        std::function<void(RuleRow&)> act;
        bool onLaunch, isEnabled;
    };
    const std::vector<Step> steps = {
        {"launch off", [](RuleRow& r) { r.setOnLaunch(false); }, false, true},
        {"rule off", [](RuleRow& r) { r.setEnabled(false); }, false, false},
        {"launch on", [](RuleRow& r) { r.setOnLaunch(true); }, true, false},
        {"rule on", [](RuleRow& r) { r.setEnabled(true); }, true, true},
    };
    for (const auto& step : steps) {
        RuleRow row = rowOf("Notes");
        const int notifiedBefore = notified;
        step.act(row);
        EXPECT_EQ(notified, notifiedBefore + 1) << step.name;
        ASSERT_EQ(model->rules().rules().size(), 1u) << step.name;
        AppRule expected = before;
        expected.onLaunch = step.onLaunch;
        expected.isEnabled = step.isEnabled;
        EXPECT_EQ(model->rules().rules()[0], expected) << step.name;
        const auto stored = storedRules();
        ASSERT_EQ(stored.size(), 1u) << step.name;
        EXPECT_EQ(stored[0]["id"], before.id.text) << step.name;
        EXPECT_EQ(stored[0]["onLaunch"], step.onLaunch) << step.name;
        EXPECT_EQ(stored[0]["isEnabled"], step.isEnabled) << step.name;
        // A rule that is off is drawn fainter.
        EXPECT_EQ(rowOf("Notes").opacity(), step.isEnabled ? 1.0 : 0.55) << step.name;
    }
}

TEST_F(AppRulesPaneTest, DeletingDropsTheRuleFromTheListAndTheFile) {
    model->addRule(*desktop->workspace->application(kNotes), laptop, 0);
    model->addRule(*desktop->workspace->application(kMail), studio, 0);
    int notified = 0;
    auto token = model->changed.subscribe([&] { ++notified; });
    rowOf("Notes").deleteRule();
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(pane->rows().size(), 1u);
    EXPECT_EQ(pane->rows()[0].appName(), "Mail");
    const auto stored = storedRules();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["bundleID"], "com.apple.mail");
    rowOf("Mail").deleteRule();
    EXPECT_TRUE(pane->rows().empty());
    EXPECT_TRUE(pane->emptyText());
    EXPECT_TRUE(storedRules().empty());
}

TEST_F(AppRulesPaneTest, MonitorNotConnectedComesAndGoesWithTheDisplay) {
    model->addRule(*desktop->workspace->application(kMail), studio, 0);
    EXPECT_FALSE(rowOf("Mail").notConnected());
    model->displays = std::vector<Display>{laptop};
    EXPECT_EQ(rowOf("Mail").notConnected(), "monitor not connected");
    // Still named by the registry, which remembers the monitor.
    EXPECT_EQ(rowOf("Mail").destination(), rowOf("Mail").rule().zoneName + " on Studio 27");
    model->displays = std::vector<Display>{laptop, studio};
    EXPECT_FALSE(rowOf("Mail").notConnected());

    // A monitor the registry does not know is "a monitor".
    AppRule unknown = rowOf("Mail").rule();
    unknown.monitorID = "unknown-monitor";
    model->rules().upsert(unknown);
    EXPECT_EQ(rowOf("Mail").destination(), unknown.zoneName + " on a monitor");
    EXPECT_EQ(rowOf("Mail").notConnected(), "monitor not connected");
}

} // namespace
} // namespace qb
