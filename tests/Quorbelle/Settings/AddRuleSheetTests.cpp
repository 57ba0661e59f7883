#include "Quorbelle/Settings/AddRuleSheet.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"
#include "WindowCore/Geometry.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using test::equalGrid;
using test::leftRightFull;
using Strings = std::vector<std::string>;

class AddRuleSheetTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        startModel();
        laptop = model->displays->at(0);
        studio = model->displays->at(1);
        GridSpec sides = leftRightFull();
        sides.name = "Sides";
        useCustomGrid(sides, "custom-sides", laptop.monitorID);
        GridSpec quarters = equalGrid(2, 2);
        quarters.name = "Quarters";
        useCustomGrid(quarters, "custom-quarters", studio.monitorID);
    }
    AddRuleSheet makeSheet() {
        return AddRuleSheet(*model, [this] { ++doneCalls; });
    }
    template <typename Tag>
    static Strings texts(const std::vector<AddRuleSheet::Item<Tag>>& items) {
        Strings out;
        for (const auto& item : items) out.push_back(item.text);
        return out;
    }

    Display laptop, studio;
    int doneCalls = 0;
};

TEST_F(AddRuleSheetTest, PrefillChoosesTheFirstApplicationAndDisplay) {
    AddRuleSheet sheet = makeSheet();
    EXPECT_EQ(sheet.appPID(), 0);
    EXPECT_EQ(sheet.monitorID(), "");
    EXPECT_EQ(sheet.zone(), 0);
    sheet.chooseZone(2);
    sheet.prefill();
    // Applications by name, this program left out.
    EXPECT_EQ(sheet.appPID(), 600);  // Finder
    EXPECT_EQ(sheet.monitorID(), laptop.monitorID);
    EXPECT_EQ(sheet.zone(), 0);  // the first monitor's choice starts at its first zone

    const auto body = sheet.body();
    EXPECT_EQ(texts(body.apps), (Strings{"Finder", "Mail", "Notes", "Safari", "Terminal"}));
    EXPECT_EQ(body.apps[3].tag, kSafari);
    EXPECT_EQ(texts(body.monitors), (Strings{"Built-in Retina Display", "Studio 27"}));
    EXPECT_EQ(body.monitors[1].tag, studio.monitorID);
    ASSERT_TRUE(body.display);
    EXPECT_EQ(body.display->monitorID, laptop.monitorID);
    ASSERT_TRUE(body.grid);
    EXPECT_EQ(body.grid->id, "custom-sides");
    EXPECT_EQ(texts(body.zones), (Strings{"1  Left", "2  Right", "3  Full"}));
    EXPECT_EQ(body.zones[2].tag, 2);
    ASSERT_TRUE(body.preview);
    EXPECT_EQ(body.preview->cells, (CellRange{0, 0, 1, 1}));
    EXPECT_EQ(body.caption, "Uses the Sides grid on this monitor.");
    EXPECT_TRUE(body.addEnabled);
}

// The zone items are the 1-based position, two spaces and the zone's name; without explicit
// zones, the cells by position in row order.
TEST_F(AddRuleSheetTest, ZoneItemsNumberTheZonesOfTheDisplaysGrid) {
    struct Case {
        GridSpec grid;
        Strings items;
    };
    const std::vector<Case> cases = {
        {leftRightFull(), {"1  Left", "2  Right", "3  Full"}},
        {equalGrid(2, 2), {"1  Top Left", "2  Top Right", "3  Bottom Left", "4  Bottom Right"}},
        {equalGrid(3, 1), {"1  Left", "2  Center", "3  Right"}},
        {equalGrid(1, 1), {"1  "}},
    };
    for (const auto& c : cases) {
        useCustomGrid(c.grid, "custom-case", laptop.monitorID);
        AddRuleSheet sheet = makeSheet();
        sheet.prefill();
        EXPECT_EQ(texts(sheet.body().zones), c.items);
    }
}

TEST_F(AddRuleSheetTest, AnotherMonitorStartsAgainAtItsFirstZone) {
    AddRuleSheet sheet = makeSheet();
    sheet.prefill();
    sheet.chooseZone(2);
    EXPECT_EQ(sheet.body().preview->cells, (CellRange{0, 0, 2, 1}));
    sheet.chooseMonitor(studio.monitorID);
    EXPECT_EQ(sheet.zone(), 0);
    auto body = sheet.body();
    EXPECT_EQ(body.grid->id, "custom-quarters");
    EXPECT_EQ(texts(body.zones), (Strings{"1  Top Left", "2  Top Right", "3  Bottom Left", "4  Bottom Right"}));
    EXPECT_EQ(body.preview->spec.id, "custom-quarters");
    EXPECT_EQ(body.preview->cells, (CellRange{0, 0, 1, 1}));
    EXPECT_EQ(body.caption, "Uses the Quarters grid on this monitor.");
    // Choosing the monitor that is already chosen is no change.
    sheet.chooseZone(3);
    sheet.chooseMonitor(studio.monitorID);
    EXPECT_EQ(sheet.zone(), 3);
    EXPECT_EQ(sheet.body().preview->cells, (CellRange{1, 1, 1, 1}));
    // A zone the grid does not have shows no miniature.
    sheet.chooseZone(4);
    EXPECT_FALSE(sheet.body().preview);
    EXPECT_TRUE(sheet.body().grid);
}

TEST_F(AddRuleSheetTest, AddMakesAnEnabledLaunchRuleWithACopyOfTheGridAndCloses) {
    AddRuleSheet sheet = makeSheet();
    sheet.prefill();
    sheet.chooseApp(kSafari);
    sheet.chooseMonitor(studio.monitorID);
    sheet.chooseZone(1);
    sheet.body();
    int notified = 0;
    auto token = model->changed.subscribe([&] { ++notified; });
    sheet.add();
    EXPECT_EQ(doneCalls, 1);
    EXPECT_GE(notified, 1);
    auto rule = model->rules().rule("com.apple.Safari");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->appName, "Safari");
    EXPECT_EQ(rule->monitorID, studio.monitorID);
    EXPECT_EQ(rule->grid.id, "custom-quarters");
    EXPECT_EQ(rule->cells, (CellRange{1, 0, 1, 1}));
    EXPECT_EQ(rule->zoneName, "Top Right");
    EXPECT_TRUE(rule->isEnabled && rule->onLaunch);
    // The rule keeps its grid when the monitor's grid changes later.
    model->grids().assign("halves", studio.monitorID);
    EXPECT_EQ(model->rules().rule("com.apple.Safari")->grid.id, "custom-quarters");

    // ⌃⌥A puts Safari's window into that zone of the studio display.
    model->perform(ShortcutAction::applyRules, AppModel::Source::hotkey());
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Applied 1 app rule");
    EXPECT_EQ(ax().frame(windowTitled("Start Page")), Geometry::flipped(*rule->frame(model->displays.get()), 982));
}

TEST_F(AddRuleSheetTest, ASecondRuleForAnApplicationReplacesTheFirstKeepingItsID) {
    AddRuleSheet first = makeSheet();
    first.prefill();
    first.chooseApp(kNotes);
    first.body();
    first.add();
    auto old = *model->rules().rule("com.apple.Notes");
    old.isEnabled = false;
    old.onLaunch = false;
    model->rules().upsert(old);

    AddRuleSheet second = makeSheet();
    second.prefill();
    second.chooseApp(kNotes);
    second.chooseMonitor(studio.monitorID);
    second.chooseZone(3);
    second.body();
    second.add();
    ASSERT_EQ(model->rules().rules().size(), 1u);
    const AppRule& rule = model->rules().rules()[0];
    EXPECT_EQ(rule.id, old.id);
    EXPECT_EQ(rule.monitorID, studio.monitorID);
    EXPECT_EQ(rule.grid.id, "custom-quarters");
    EXPECT_EQ(rule.zoneName, "Bottom Right");
    EXPECT_TRUE(rule.isEnabled && rule.onLaunch);
    EXPECT_EQ(doneCalls, 2);
}

// The display went away while the sheet was open: the first display's grid drives the
// zones, the miniature, the caption and the rule.
TEST_F(AddRuleSheetTest, AMonitorThatWentAwayFallsBackToTheFirstDisplay) {
    AddRuleSheet sheet = makeSheet();
    sheet.prefill();
    sheet.chooseApp(kMail);
    sheet.chooseMonitor(studio.monitorID);
    sheet.chooseZone(1);
    model->displays = std::vector<Display>{laptop};
    const auto body = sheet.body();
    EXPECT_EQ(sheet.monitorID(), studio.monitorID);  // the choice itself stays
    EXPECT_EQ(texts(body.monitors), (Strings{"Built-in Retina Display"}));
    ASSERT_TRUE(body.display);
    EXPECT_EQ(body.display->monitorID, laptop.monitorID);
    EXPECT_EQ(texts(body.zones), (Strings{"1  Left", "2  Right", "3  Full"}));
    EXPECT_EQ(body.preview->spec.id, "custom-sides");
    EXPECT_EQ(body.preview->cells, (CellRange{1, 0, 1, 1}));
    EXPECT_EQ(body.caption, "Uses the Sides grid on this monitor.");
    sheet.add();
    auto rule = model->rules().rule("com.apple.mail");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->monitorID, laptop.monitorID);
    EXPECT_EQ(rule->zoneName, "Right");
}

TEST_F(AddRuleSheetTest, WithoutAnApplicationAddIsDisabledAndCancelStillCloses) {
    for (int pid : {600, kSafari, kNotes, kTerminal, kMail}) desktop->workspace->removeApplication(pid);
    AddRuleSheet sheet = makeSheet();
    sheet.prefill();
    EXPECT_EQ(sheet.appPID(), 0);
    const auto body = sheet.body();
    EXPECT_TRUE(body.apps.empty());
    EXPECT_FALSE(body.addEnabled);
    sheet.cancel();
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(model->rules().rules().empty());
}

TEST_F(AddRuleSheetTest, WithoutADisplayThereIsNoZoneAndAddClosesWithoutARule) {
    model->displays = std::vector<Display>{};
    AddRuleSheet sheet = makeSheet();
    sheet.prefill();
    EXPECT_EQ(sheet.monitorID(), "");
    const auto body = sheet.body();
    EXPECT_TRUE(body.monitors.empty());
    EXPECT_FALSE(body.display);
    EXPECT_FALSE(body.grid);
    EXPECT_TRUE(body.zones.empty());
    EXPECT_FALSE(body.preview);
    EXPECT_EQ(body.caption, "");
    EXPECT_TRUE(body.addEnabled);  // an application is chosen
    sheet.add();
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(model->rules().rules().empty());
}

// Nothing is reported: "Add" only closes the sheet.
TEST_F(AddRuleSheetTest, AnApplicationThatQuitOrAZoneOutsideTheGridAddsNothing) {
    auto& results = recordResults();
    {
        AddRuleSheet sheet = makeSheet();
        sheet.prefill();
        sheet.chooseApp(kMail);
        sheet.body();
        desktop->workspace->terminate(kMail);
        sheet.add();
    }
    {
        AddRuleSheet sheet = makeSheet();
        sheet.prefill();
        sheet.chooseApp(kNotes);
        sheet.chooseZone(3);  // the laptop's grid has three zones
        sheet.body();
        sheet.add();
    }
    EXPECT_EQ(doneCalls, 2);
    EXPECT_TRUE(model->rules().rules().empty());
    EXPECT_TRUE(results.empty());
}

} // namespace
} // namespace qb
