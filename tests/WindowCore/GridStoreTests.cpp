#include "WindowCore/GridStore.h"

#include "Platform/Sim/SimFileSystem.h"
#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/GridEngine.h"

#include "Support/GeometryPrinters.h"
#include "Support/LogCapture.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qb {
namespace {

Display monitor(const std::string& id, Rect frame, double widthMM = 0, double heightMM = 0) {
    MonitorFingerprint fp;
    fp.name = id;
    fp.widthMM = widthMM;
    fp.heightMM = heightMM;
    return Display(1, id, frame, Rect(frame.x(), frame.y(), frame.width(), frame.height() - 25), id, fp, id);
}

GridSpec customGrid(const std::string& id, const std::string& name) {
    GridSpec g = *GridTemplates::grid("thirds");
    g.id = id;
    g.name = name;
    g.family = "Custom";
    g.columns = {2, 1, 1};
    return g;
}

std::vector<std::string> ids(const std::vector<GridSpec>& grids) {
    std::vector<std::string> out;
    for (const auto& g : grids) out.push_back(g.id);
    return out;
}

class GridStoreTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return fs->settingsFolder() / "grids.json"; }
    std::unique_ptr<GridStore> open() { return std::make_unique<GridStore>(fs); }

    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    test::LogCapture logs;
};

TEST(GridStoreDefaultTest, DefaultGridByRatioAndDiagonal) {
    struct Row {
        const char* label;
        Rect frame;
        double widthMM, heightMM;
        const char* expected;
    };
    const std::vector<Row> table{
        {"laptopNoSize", Rect(0, 0, 1440, 900), 0, 0, "halves"},
        {"32inch", Rect(0, 0, 1440, 900), 708.4, 398.5, "halves"},
        {"40inch", Rect(0, 0, 1440, 900), 885.6, 498.2, "4k-quadrants"},
        {"justBelow38inch", Rect(0, 0, 1440, 900), 301.2, 917.0, "halves"},
        {"38inch", Rect(0, 0, 1440, 900), 579.12, 772.16, "4k-quadrants"},
        {"onlyWidthReported", Rect(0, 0, 1440, 900), 2000, 0, "halves"},
        {"ultrawide2.39", Rect(0, 0, 3440, 1440), 0, 0, "uw-3col"},
        {"superUltrawide3.56", Rect(0, 0, 5120, 1440), 0, 0, "uw-25-50-25"},
        {"ultrawide49inchOrder", Rect(0, 0, 5120, 1440), 1196, 336, "uw-25-50-25"},
        {"ratioExactly2.2", Rect(0, 0, 2200, 1000), 0, 0, "uw-3col"},
        {"ratioJustBelow2.2", Rect(0, 0, 2199, 1000), 885.6, 498.2, "4k-quadrants"},
        {"ratioExactly2.8", Rect(0, 0, 2800, 1000), 0, 0, "uw-25-50-25"},
        {"ratioJustBelow2.8", Rect(0, 0, 2799, 1000), 0, 0, "uw-3col"},
        {"square", Rect(0, 0, 1000, 1000), 0, 0, "halves"},
        {"portrait", Rect(0, 0, 1080, 1920), 0, 0, "portrait-halves"},
        {"bigPortrait", Rect(0, 0, 2160, 3840), 885.6, 498.2, "portrait-halves"},
        {"zeroSize", Rect(0, 0, 0, 0), 0, 0, "portrait-halves"},
        {"heightOneUsesWidth", Rect(0, 0, 3, 1), 0, 0, "uw-25-50-25"},
        {"heightBelowOneUsesWidth", Rect(0, 0, 0.5, 0.5), 0, 0, "portrait-halves"},
        {"secondaryOrigin", Rect(-1080, 200, 1080, 1920), 0, 0, "portrait-halves"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(GridStore::defaultGridID(monitor("M", row.frame, row.widthMM, row.heightMM)), row.expected);
    }
}

TEST(GridStoreDefaultTest, UsesTheFullFrameNotTheVisibleFrame) {
    // Visible frame alone would read as an ultrawide (1440 / 400 = 3.6).
    Display d(1, "M", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 400));
    EXPECT_EQ(GridStore::defaultGridID(d), "halves");
}

TEST_F(GridStoreTest, FirstStartIsEmptyAndWritesNothing) {
    auto store = open();
    EXPECT_EQ(store->data(), GridStore::Data{});
    EXPECT_FALSE(fs->contents(file()).has_value());
    EXPECT_TRUE(logs.texts().empty());
    EXPECT_EQ(store->grid(monitor("wide", Rect(0, 0, 3440, 1440))).id, "uw-3col");
}

TEST_F(GridStoreTest, GridOfADisplayWithItsFallBacks) {
    auto store = open();
    const Display ultrawide = monitor("UW", Rect(0, 0, 5120, 1440));
    const Display laptop = monitor("LAPTOP", Rect(0, 0, 1440, 900));
    EXPECT_EQ(store->grid(ultrawide).id, "uw-25-50-25");

    store->assign("thirds", "UW");
    EXPECT_EQ(store->grid(ultrawide).id, "thirds");
    EXPECT_EQ(store->grid(laptop).id, "halves");  // keyed by monitor identifier

    store->assign("auto-grid-3x2", "UW");
    EXPECT_EQ(store->grid(ultrawide), *GridTemplates::grid("auto-grid-3x2"));

    store->saveCustom(customGrid("custom-0000abcd", "Mine"));
    store->assign("custom-0000abcd", "UW");
    EXPECT_EQ(store->grid(ultrawide).name, "Mine");

    // Neither custom nor known: "halves", not the ultrawide default.
    store->assign("custom-gone", "UW");
    EXPECT_EQ(store->grid(ultrawide).id, "halves");
    store->assign("auto-cols-12", "UW");
    EXPECT_EQ(store->grid(ultrawide).id, "halves");
}

TEST_F(GridStoreTest, ChoicesAndCustomGridsSurviveAReload) {
    {
        auto store = open();
        store->assign("auto-focus-5", "UW");
        store->assign("portrait-3rows", "SIDE");
        store->saveCustom(customGrid("custom-11111111", "One"));
        store->saveCustom(customGrid("custom-22222222", "Two"));
        store->assign("custom-22222222", "LAPTOP");
    }
    auto store = open();
    EXPECT_EQ(store->data().assignments,
              (std::map<std::string, std::string>{
                  {"LAPTOP", "custom-22222222"}, {"SIDE", "portrait-3rows"}, {"UW", "auto-focus-5"}}));
    EXPECT_EQ(ids(store->data().custom), (std::vector<std::string>{"custom-11111111", "custom-22222222"}));
    EXPECT_EQ(store->data().custom[1], customGrid("custom-22222222", "Two"));
    // A screen-fitted choice is rebuilt from its identifier.
    EXPECT_EQ(store->grid(monitor("UW", Rect(0, 0, 5120, 1440))).name, "Wide Center + 4 Sides");
    EXPECT_EQ(store->grid(monitor("LAPTOP", Rect(0, 0, 1440, 900))).name, "Two");
    EXPECT_TRUE(logs.texts().empty());
}

TEST_F(GridStoreTest, FileFormatHasBothKeysAndTheGridObjects) {
    auto store = open();
    store->saveCustom(customGrid("custom-0000abcd", "A/B"));
    store->assign("custom-0000abcd", "MON-1");
    auto text = fs->contents(file());
    ASSERT_TRUE(text.has_value());
    auto doc = json::Json::parse(*text);
    EXPECT_EQ(doc["assignments"], json::Json::parse(R"({"MON-1": "custom-0000abcd"})"));
    ASSERT_EQ(doc["custom"].size(), 1u);
    const auto& g = doc["custom"][0];
    for (const char* key : {"id", "name", "family", "columns", "rows", "gap", "margin", "explicitZones"})
        EXPECT_TRUE(g.contains(key)) << key;
    EXPECT_NE(text->find(R"("A\/B")"), std::string::npos);  // slashes escaped as the store files write them
    EXPECT_LT(text->find("\"assignments\""), text->find("\"custom\""));
}

TEST_F(GridStoreTest, EveryOperationWritesTheFileEvenWithoutChange) {
    auto store = open();
    store->assign("halves", "A");
    EXPECT_EQ(fs->writeCount(file()), 1u);
    store->assign("halves", "A");
    EXPECT_EQ(fs->writeCount(file()), 2u);
    store->saveCustom(customGrid("custom-1", "One"));
    store->saveCustom(customGrid("custom-1", "One"));
    EXPECT_EQ(fs->writeCount(file()), 4u);
    store->removeCustom("custom-not-there");
    EXPECT_EQ(fs->writeCount(file()), 5u);
}

TEST_F(GridStoreTest, SaveCustomReplacesInPlaceOrAppends) {
    auto store = open();
    EXPECT_EQ(store->familiesWithoutScreen(), (std::vector<std::string>{"Ultrawide", "Large 4K", "Classic", "Portrait"}));
    store->saveCustom(customGrid("custom-a", "A"));
    store->saveCustom(customGrid("custom-b", "B"));
    store->saveCustom(customGrid("custom-a", "A renamed"));
    store->saveCustom(customGrid("custom-c", "C"));
    EXPECT_EQ(ids(store->data().custom), (std::vector<std::string>{"custom-a", "custom-b", "custom-c"}));
    EXPECT_EQ(store->data().custom[0].name, "A renamed");
    EXPECT_EQ(store->familiesWithoutScreen(),
              (std::vector<std::string>{"Ultrawide", "Large 4K", "Classic", "Portrait", "Custom"}));
}

TEST_F(GridStoreTest, RemovingACustomGridDropsItsAssignments) {
    auto store = open();
    const Display ultrawide = monitor("UW", Rect(0, 0, 3440, 1440));
    store->saveCustom(customGrid("custom-a", "A"));
    store->saveCustom(customGrid("custom-b", "B"));
    store->assign("custom-a", "UW");
    store->assign("custom-a", "OTHER");
    store->assign("custom-b", "THIRD");
    EXPECT_EQ(store->grid(ultrawide).id, "custom-a");

    store->removeCustom("custom-a");
    EXPECT_EQ(store->grid(ultrawide).id, "uw-3col");  // back to its default, not "halves"
    EXPECT_EQ(store->data().assignments, (std::map<std::string, std::string>{{"THIRD", "custom-b"}}));
    EXPECT_EQ(ids(store->data().custom), (std::vector<std::string>{"custom-b"}));
    auto text = fs->contents(file());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->find("custom-a"), std::string::npos);

    auto reloaded = open();
    EXPECT_EQ(reloaded->data(), store->data());
}

TEST_F(GridStoreTest, OfferedGridsAndFamilies) {
    auto store = open();
    const Display laptop = monitor("L", Rect(0, 0, 1920, 1080));  // visible 1920 × 1055
    const std::vector<std::string> screen{"auto-cols-2", "auto-focus-3", "auto-grid-2x2", "auto-main-2"};

    auto expected = ids(GridTemplates::all());
    expected.insert(expected.end(), screen.begin(), screen.end());
    EXPECT_EQ(ids(store->grids(laptop)), expected);
    EXPECT_EQ(ids(store->allGrids()), ids(GridTemplates::all()));
    EXPECT_EQ(store->families(laptop),
              (std::vector<std::string>{"For This Screen", "Ultrawide", "Large 4K", "Classic", "Portrait"}));

    store->saveCustom(customGrid("custom-a", "A"));
    expected.push_back("custom-a");
    EXPECT_EQ(ids(store->grids(laptop)), expected);
    EXPECT_EQ(ids(store->allGrids()).back(), "custom-a");
    EXPECT_EQ(store->allGrids().size(), 25u);
    EXPECT_EQ(store->families(),
              (std::vector<std::string>{"For This Screen", "Ultrawide", "Large 4K", "Classic", "Portrait", "Custom"}));
}

TEST_F(GridStoreTest, FileWithoutTheCustomKeyIsSetAsideAndTheStoreStartsEmpty) {
    fs->put(file(), R"({"assignments": {"UW": "thirds"}})");
    auto store = open();
    EXPECT_EQ(store->data(), GridStore::Data{});
    EXPECT_FALSE(fs->contents(file()).has_value());
    auto aside = file();
    aside += ".corrupt";
    EXPECT_TRUE(fs->contents(aside).has_value());
    auto errors = logs.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Could not read grids.json: ", 0), 0u) << errors[0];
}

TEST_F(GridStoreTest, AFailedWriteKeepsTheChangeInMemoryAndReportsIt) {
    fs->failWrite(file());
    auto store = open();
    EXPECT_FALSE(store->assign("thirds", "M"));
    EXPECT_EQ(store->grid(monitor("M", Rect(0, 0, 1440, 900))).id, "thirds");
    auto errors = logs.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Could not write grids.json: ", 0), 0u) << errors[0];
    fs->clearFailures();
    EXPECT_TRUE(store->assign("thirds", "M"));
}

// A hand-edited gap or margin beyond what the editor offers would put windows off every
// display: each is brought into the editor's range (gap 0 … 40, margin 0 … 60) when read, and
// one within it stays as it was, fractions included.
TEST_F(GridStoreTest, GapAndMarginFromTheFileAreBroughtIntoTheEditorsRange) {
    struct Case {
        const char* gap;
        const char* margin;
        double keptGap, keptMargin;
    };
    const Case cases[] = {
        {"7.5", "12", 7.5, 12},  {"0", "0", 0, 0},          {"40", "60", 40, 60},
        {"41", "5000", 40, 60},  {"1e308", "-1e308", 40, 0}, {"-3", "70.2", 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gap) + ", " + c.margin);
        fs->put(file(), std::string(R"({"assignments": {"M": "custom-notes"}, "custom": [{"id": "custom-notes",)") +
                            R"("name": "Notes", "family": "Custom", "columns": [1], "rows": [1], "gap": )" + c.gap +
                            R"(, "margin": )" + c.margin + R"(, "explicitZones": [{"name": "Notes", "cells": )" +
                            R"({"col": 0, "row": 0, "colSpan": 1, "rowSpan": 1}}]}]})");
        auto store = open();
        const Display m = monitor("M", Rect(0, 0, 1440, 900));
        const GridSpec g = store->grid(m);
        EXPECT_EQ(g.gap, c.keptGap);
        EXPECT_EQ(g.margin, c.keptMargin);
        // The one zone lies on the display, the margin inside each edge.
        auto lookup = [&](const Display& d) { return store->grid(d); };
        const Rect zone = GridEngine::apply(GridAction::zone(1), Rect(10, 10, 100, 100), {m}, lookup).value();
        EXPECT_EQ(zone, Rect(std::round(c.keptMargin), std::round(c.keptMargin), 1440 - 2 * std::round(c.keptMargin),
                             875 - 2 * std::round(c.keptMargin)));
    }
}

TEST_F(GridStoreTest, HandEditedZonesWithBadRangesLoadAndStayAsTheyAre) {
    // Spans below 1, cells outside the grid and a span of 10^9, as only a hand edit makes them.
    fs->put(file(), R"({
      "assignments": {"M": "custom-odd"},
      "custom": [{
        "id": "custom-odd", "name": "Odd", "family": "Custom", "columns": [1, 1], "rows": [1], "gap": 0, "margin": 0,
        "explicitZones": [
          {"name": "Huge", "cells": {"col": 0, "row": 0, "colSpan": 1000000000, "rowSpan": 1000000000}},
          {"name": "Empty", "cells": {"col": 1, "row": 0, "colSpan": 0, "rowSpan": -2}},
          {"name": "Outside", "cells": {"col": 4, "row": 9, "colSpan": 1, "rowSpan": 1}},
          {"name": "Right", "cells": {"col": 1, "row": 0, "colSpan": 1, "rowSpan": 1}}
        ]}]})");
    auto store = open();
    const Display m = monitor("M", Rect(0, 0, 1440, 900));
    const GridSpec g = store->grid(m);
    ASSERT_EQ(g.explicitZones.size(), 4u);
    EXPECT_EQ(g.explicitZones[0].cells, (CellRange{0, 0, 1'000'000'000, 1'000'000'000}));
    EXPECT_EQ(g.explicitZones[1].cells, (CellRange{1, 0, 0, -2}));

    // Zone order still decides "zone n"; invalid ranges frame to the whole visible frame.
    auto lookup = [&](const Display& d) { return store->grid(d); };
    const Rect whole = m.visibleFrame;
    for (int64_t n = 1; n <= 3; ++n)
        EXPECT_EQ(GridEngine::apply(GridAction::zone(n), Rect(10, 10, 100, 100), {m}, lookup), whole) << n;
    EXPECT_EQ(GridEngine::apply(GridAction::zone(4), Rect(10, 10, 100, 100), {m}, lookup),
              Rect(720, 0, 720, 875));
    // The operations whose behaviour on such ranges is open stay bounded by the grid.
    EXPECT_EQ(g.zoneAt(1, 0), std::optional<size_t>(3));  // the smallest zone holding the cell
    EXPECT_EQ(g.explicitZones[0].cells.blocks(g).size(), 2u);
    EXPECT_FALSE(g.explicitZones[1].cells.contains(1, 0));
    EXPECT_EQ(g.rangeName(g.explicitZones[0].cells), "Left – Right");  // framed as the whole area

    // Saving writes the zones back unchanged.
    store->assign("custom-odd", "M2");
    auto reloaded = open();
    EXPECT_EQ(reloaded->data(), store->data());
}

} // namespace
} // namespace qb
