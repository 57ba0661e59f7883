#include "WindowCore/AppRules.h"

#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimTextServices.h"
#include "Platform/Sim/SimUUIDSource.h"
#include "Support/LogCapture.h"
#include "Support/MonitorDisplay.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qb {
namespace {

// Ten columns of 20 points over a 200-point-wide area: narrow enough that 13 points off a
// zone's edge reaches another column's centre.
GridSpec narrowGrid() {
    GridSpec g;
    g.id = "custom-narrow";
    g.name = "Narrow";
    g.family = "Custom";
    g.columns.assign(10, 1.0);
    g.rows = {1};
    g.explicitZones = {{"Pair", {1, 0, 2, 1}}, {"Right Pair", {3, 0, 2, 1}}};
    return g;
}

GridSpec wideGrid() {
    GridSpec g;
    g.id = "custom-wide";
    g.name = "Wide";
    g.family = "Custom";
    g.columns.assign(5, 1.0);
    g.rows = {1};
    g.explicitZones = {{"Whole", {0, 0, 5, 1}}, {"Pair", {1, 0, 2, 1}}};
    return g;
}

using test::display;

struct MakeCase {
    const char* what;
    Rect frame;
    CellRange cells;
    const char* zoneName;
};

TEST(AppRuleMake, ZoneWithinTwelvePointsElseCoveredCells) {
    const std::vector<Display> displays{display("A", Rect(0, 0, 200, 120), Rect(0, 0, 200, 100))};
    // "Pair" frames to x 20..60, y 0..100.
    const MakeCase cases[] = {
        {"exactly on the zone", Rect(20, 0, 40, 100), {1, 0, 2, 1}, "Pair"},
        {"12 points off every edge", Rect(8, -12, 64, 124), {1, 0, 2, 1}, "Pair"},
        {"13 points off the left edge", Rect(7, 0, 53, 100), {0, 0, 3, 1}, "Column 1 – Column 3"},
        {"13 points off the right edge", Rect(20, 0, 53, 100), {1, 0, 3, 1}, "Column 2 – Column 4"},
        {"one cell", Rect(140, 0, 20, 100), {7, 0, 1, 1}, "Column 8"},
        {"covers a zone's cells exactly", Rect(65, 0, 30, 100), {3, 0, 2, 1}, "Right Pair"},
    };
    for (const auto& c : cases) {
        SimUUIDSource uuids;
        auto rule = AppRule::make("com.apple.Safari", "Safari", c.frame, displays,
                                  [](const Display&) { return narrowGrid(); }, uuids);
        ASSERT_TRUE(rule) << c.what;
        EXPECT_EQ(rule->cells, c.cells) << c.what;
        EXPECT_EQ(rule->zoneName, c.zoneName) << c.what;
        EXPECT_EQ(rule->id.text, SimUUIDSource::uuid(1));
        EXPECT_EQ(rule->monitorID, "A");
        EXPECT_EQ(rule->grid, narrowGrid());
        EXPECT_TRUE(rule->isEnabled && rule->onLaunch);
    }
}

TEST(AppRuleMake, ExactCellsOfAnUnmatchedZoneKeepTheZoneName) {
    // Columns of 100 points; "Pair" is x 100..300. The window is 40 points off it, so no
    // zone matches within 12, but it covers exactly the two centres of "Pair".
    const std::vector<Display> displays{display("A", Rect(0, 0, 500, 420), Rect(0, 0, 500, 400))};
    SimUUIDSource uuids;
    auto rule = AppRule::make("b", "B", Rect(140, 50, 120, 300), displays, [](const Display&) { return wideGrid(); },
                              uuids);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->cells, (CellRange{1, 0, 2, 1}));
    EXPECT_EQ(rule->zoneName, "Pair");
}

TEST(AppRuleMake, UsesTheWindowsDisplayAndNoneWithoutDisplays) {
    const std::vector<Display> displays{display("A", Rect(0, 0, 200, 120), Rect(0, 0, 200, 100)),
                                        display("B", Rect(200, 0, 500, 420), Rect(200, 0, 500, 400), 2)};
    SimUUIDSource uuids;
    std::vector<std::string> askedFor;
    auto gridOf = [&](const Display& d) {
        askedFor.push_back(d.monitorID);
        return d.monitorID == "A" ? narrowGrid() : wideGrid();
    };
    auto rule = AppRule::make("b", "B", Rect(300, 0, 200, 400), displays, gridOf, uuids);
    ASSERT_TRUE(rule);
    EXPECT_EQ(askedFor, std::vector<std::string>{"B"});
    EXPECT_EQ(rule->monitorID, "B");
    EXPECT_EQ(rule->zoneName, "Pair");
    EXPECT_FALSE(AppRule::make("b", "B", Rect(0, 0, 10, 10), {}, gridOf, uuids));
}

TEST(AppRuleFrame, OwnGridOnItsMonitorOnly) {
    SimUUIDSource uuids;
    const Display a = display("A", Rect(0, 0, 500, 420), Rect(0, 0, 500, 400));
    auto rule = AppRule::make("b", "B", Rect(100, 0, 200, 400), {a}, [](const Display&) { return wideGrid(); }, uuids);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->frame({display("C", Rect(0, 0, 500, 420), Rect(0, 0, 500, 400))}), std::nullopt);
    // Back on a monitor with the same identifier, now larger: the rule's own grid is laid
    // over the new visible frame, whatever grid the monitor uses now.
    EXPECT_EQ(rule->frame({display("C", Rect(0, 0, 500, 420), Rect(0, 0, 500, 400)),
                           display("A", Rect(500, 0, 1000, 820), Rect(500, 0, 1000, 800), 2)}),
              Rect(700, 0, 400, 800));
}

TEST(AppRuleFrame, InvalidCellsInAStoredGridFrameTheWholeArea) {
    AppRule rule{*UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "b", "B", "A", wideGrid(), {7, -1, 0, 3},
                 "Broken", true, true};
    rule.grid.explicitZones.push_back({"Outside", {9, 9, 2, 2}});
    const Display a = display("A", Rect(0, 0, 500, 420), Rect(0, 10, 500, 400));
    EXPECT_EQ(rule.frame({a}), Rect(0, 10, 500, 400));
}

class AppRuleStoreTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::shared_ptr<SimTextServices> text = std::make_shared<SimTextServices>();
    std::filesystem::path path = fs->settingsFolder() / "rules.json";

    AppRuleStore make() { return AppRuleStore(JSONFile<std::vector<AppRule>>(fs, "rules.json"), text); }
    static AppRule rule(int id, const std::string& bundle, const std::string& name, bool enabled = true) {
        return AppRule{*UUID::parse(SimUUIDSource::uuid(id)), bundle, name, "A", wideGrid(), {0, 0, 1, 1},
                       "Column 1", enabled, true};
    }
    static std::vector<std::string> names(const AppRuleStore& s) {
        std::vector<std::string> out;
        for (const auto& r : s.rules()) out.push_back(r.appName);
        return out;
    }
};

TEST_F(AppRuleStoreTest, SortsByNameCaseInsensitivelyWhateverTheOrderOfUpserts) {
    std::vector<AppRule> rules{rule(1, "a", "Alpha"), rule(2, "b", "beta"), rule(3, "c", "gamma")};
    std::vector<int> order{0, 1, 2};
    do {
        auto fsCase = std::make_shared<SimFileSystem>();
        AppRuleStore store(JSONFile<std::vector<AppRule>>(fsCase, "rules.json"), text);
        for (int i : order) store.upsert(rules[i]);
        EXPECT_EQ(names(store), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(AppRuleStoreTest, UpsertReplacesTheApplicationsRuleUnderAnotherID) {
    auto store = make();
    store.upsert(rule(1, "com.apple.Safari", "Safari"));
    store.upsert(rule(2, "com.apple.Safari", "Safari"));
    ASSERT_EQ(store.rules().size(), 1u);
    EXPECT_EQ(store.rules()[0].id.text, SimUUIDSource::uuid(2));
}

TEST_F(AppRuleStoreTest, UpsertWithAnExistingIDAndANewApplicationNeverDuplicatesTheID) {
    auto store = make();
    store.upsert(rule(1, "com.apple.Mail", "Mail"));
    store.upsert(rule(2, "com.apple.Safari", "Safari"));
    // Rule 2 now names Mail's bundle: it replaces rule 2, and Mail's older rule goes, so
    // no two rules share an id and Mail keeps one rule.
    store.upsert(rule(2, "com.apple.Mail", "Mail"));
    ASSERT_EQ(store.rules().size(), 1u);
    EXPECT_EQ(store.rules()[0].id.text, SimUUIDSource::uuid(2));
    EXPECT_EQ(store.rules()[0].bundleID, "com.apple.Mail");
    EXPECT_FALSE(store.rule("com.apple.Safari"));

    // The same id with a new bundle on its own replaces in place.
    store.upsert(rule(3, "com.apple.Notes", "Notes"));
    store.upsert(rule(3, "com.apple.Music", "Music"));
    EXPECT_EQ(names(store), (std::vector<std::string>{"Mail", "Music"}));
}

TEST_F(AppRuleStoreTest, RuleReturnsTheFirstRuleEvenWhenDisabled) {
    auto store = make();
    store.upsert(rule(1, "com.apple.Safari", "Safari", false));
    auto found = store.rule("com.apple.Safari");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->isEnabled);
    EXPECT_FALSE(store.rule("com.apple.safari"));
}

TEST_F(AppRuleStoreTest, EveryOperationWritesAndTheFileRoundTrips) {
    {
        auto store = make();
        store.upsert(rule(1, "b", "Beta"));
        store.upsert(rule(2, "a", "Alpha"));
        store.remove(*UUID::parse(SimUUIDSource::uuid(9)));  // nothing to drop: still written
        EXPECT_EQ(store.rules().size(), 2u);
        EXPECT_EQ(fs->writeCount(path), 3u);
    }
    auto again = make();
    ASSERT_EQ(again.rules().size(), 2u);
    EXPECT_EQ(again.rules()[0], rule(2, "a", "Alpha"));
    EXPECT_EQ(again.rules()[1], rule(1, "b", "Beta"));
    again.remove(*UUID::parse(SimUUIDSource::uuid(2)));
    EXPECT_EQ(names(again), std::vector<std::string>{"Beta"});
    EXPECT_EQ(fs->writeCount(path), 4u);
}

TEST_F(AppRuleStoreTest, FileOrderIsKeptUntilTheFirstUpsert) {
    {
        auto store = make();
        store.upsert(rule(1, "a", "Alpha"));
        store.upsert(rule(2, "z", "Zulu"));
    }
    // Reverse the two records by hand.
    auto doc = json::parse(*fs->contents(path));
    ASSERT_TRUE(doc);
    json::Json reversed = json::Json::array({(*doc)[1], (*doc)[0]});
    fs->put(path, reversed.dump());
    auto store = make();
    EXPECT_EQ(names(store), (std::vector<std::string>{"Zulu", "Alpha"}));
    store.upsert(rule(3, "m", "Mike"));
    EXPECT_EQ(names(store), (std::vector<std::string>{"Alpha", "Mike", "Zulu"}));
}

TEST_F(AppRuleStoreTest, ARuleWithoutAKeyMakesTheFileUndecodable) {
    fs->put(path, R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "bundleID": "b", "appName": "B",
        "monitorID": "A", "cells": {"col": 0, "row": 0, "colSpan": 1, "rowSpan": 1}, "zoneName": "Z",
        "isEnabled": true, "onLaunch": true}])");
    auto store = make();
    EXPECT_TRUE(store.rules().empty());
    EXPECT_TRUE(fs->contents(fs->settingsFolder() / "rules.json.corrupt"));
    ASSERT_EQ(logs.errors().size(), 1u);
    EXPECT_EQ(logs.errors()[0].rfind("Could not read rules.json: ", 0), 0u);
}

} // namespace
} // namespace qb
