#include "WindowCore/GridEngine.h"

#include "WindowCore/BuiltinGrids.h"

#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace qb {
namespace {

// A: 1440 × 900 on the left with "halves"; B: 1920 × 1080 to its right with "4k-3x2"
// (three columns, two rows, one zone per cell). B's columns start at 1440, 2080 and 2720;
// its top row frames to y 528..1055, its bottom row to y 0..528.
const Display kA(1, "A", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875));
const Display kB(2, "B", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055));

GridSpec gridOf(const Display& d) { return *GridTemplates::grid(d.id == 1 ? "halves" : "4k-3x2"); }

const Rect kLeft(0, 0, 720, 875), kRight(720, 0, 720, 875), kFull(0, 0, 1440, 875);
const Rect kBTopLeft(1440, 528, 640, 527), kBBottomLeft(1440, 0, 640, 528);
const Rect kBBottomMiddle(2080, 0, 640, 528), kBTopRight(2720, 528, 640, 527), kBBottomRight(2720, 0, 640, 528);

struct Case {
    const char* label;
    GridAction action;
    Rect window;
    bool twoDisplays;
    std::optional<Rect> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class GridEngineTableTest : public ::testing::TestWithParam<Case> {};

TEST_P(GridEngineTableTest, TargetFrame) {
    const auto& c = GetParam();
    std::vector<Display> displays{kA};
    if (c.twoDisplays) displays = {kB, kA};  // any order: the engine sorts
    EXPECT_EQ(GridEngine::apply(c.action, c.window, displays, gridOf), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GridEngineTableTest,
    ::testing::Values(
        // zone n, 1-based in zone order
        Case{"zone1", GridAction::zone(1), Rect(5, 5, 10, 10), false, kLeft},
        Case{"zone3", GridAction::zone(3), Rect(5, 5, 10, 10), false, kFull},
        Case{"zone4", GridAction::zone(4), Rect(5, 5, 10, 10), false, std::nullopt},
        Case{"zone0", GridAction::zone(0), Rect(5, 5, 10, 10), false, std::nullopt},
        Case{"zoneNegative", GridAction::zone(-1), Rect(5, 5, 10, 10), false, std::nullopt},
        Case{"zoneCellGrid", GridAction::zone(5), Rect(1500, 5, 10, 10), true, kBBottomMiddle},
        // cycling, within 12 points of a zone, wrapping both ways
        Case{"cycleNextFromNearRight", GridAction::cycleNext(), Rect(725, 5, 710, 865), false, kFull},
        Case{"cycleNextFromFull", GridAction::cycleNext(), kFull, false, kLeft},
        Case{"cyclePreviousFromLeft", GridAction::cyclePrevious(), kLeft, false, kFull},
        Case{"cycleNextFromNoZone", GridAction::cycleNext(), Rect(100, 100, 400, 400), false, kLeft},
        Case{"cyclePreviousFromNoZone", GridAction::cyclePrevious(), Rect(100, 100, 400, 400), false, kFull},
        Case{"cycleNextCellGridWraps", GridAction::cycleNext(), kBBottomRight, true, kBTopLeft},
        // one-cell moves snap first
        Case{"nextZoneSnapsFirst", GridAction::nextZone(), Rect(100, 100, 400, 400), false, kLeft},
        Case{"nextZoneSnapsJustOutsideTolerance", GridAction::nextZone(), Rect(732.5, 0, 707.5, 875), false, kRight},
        Case{"nextZoneFromLeft", GridAction::nextZone(), kLeft, false, kRight},
        Case{"nextZoneFromNearRightOneDisplay", GridAction::nextZone(), Rect(725, 5, 710, 865), false, std::nullopt},
        Case{"previousZoneFromLeftOneDisplay", GridAction::previousZone(), kLeft, false, std::nullopt},
        Case{"zoneUpOneRow", GridAction::zoneUp(), kLeft, false, std::nullopt},
        Case{"zoneDownOneRow", GridAction::zoneDown(), kRight, false, std::nullopt},
        Case{"zoneUp", GridAction::zoneUp(), kBBottomRight, true, kBTopRight},
        Case{"zoneDownAtBottom", GridAction::zoneDown(), kBBottomRight, true, std::nullopt},
        Case{"zoneDown", GridAction::zoneDown(), kBTopLeft, true, kBBottomLeft},
        Case{"previousZoneOnB", GridAction::previousZone(), kBBottomRight, true, kBBottomMiddle},
        // onto the neighbouring display, entering at the near edge, wrapping
        Case{"nextZoneRightToB", GridAction::nextZone(), kRight, true, kBTopLeft},
        Case{"nextZoneFullToBKeepsSpan", GridAction::nextZone(), kFull, true, Rect(1440, 528, 1280, 527)},
        Case{"previousZoneWrapsToRightmost", GridAction::previousZone(), kLeft, true, kBTopRight},
        Case{"nextZoneWrapsClampedToRows", GridAction::nextZone(), kBBottomRight, true, kLeft},
        Case{"previousZoneFromBToA", GridAction::previousZone(), kBBottomLeft, true, kRight},
        // grow and shrink act on the covering cells without snapping
        Case{"growWidthFromLeft", GridAction::growWidth(), kLeft, false, kFull},
        Case{"growWidthFromRight", GridAction::growWidth(), kRight, false, kFull},
        Case{"growWidthFromFull", GridAction::growWidth(), kFull, false, std::nullopt},
        Case{"growWidthUnsnapped", GridAction::growWidth(), Rect(100, 100, 400, 400), false, kFull},
        Case{"shrinkWidthFromFull", GridAction::shrinkWidth(), kFull, false, kLeft},
        Case{"shrinkWidthSingleColumnSnaps", GridAction::shrinkWidth(), Rect(100, 100, 400, 400), false, kLeft},
        Case{"shrinkWidthTouchingRight", GridAction::shrinkWidth(), Rect(2080, 0, 1280, 528), true, kBBottomRight},
        Case{"shrinkWidthAllColumns", GridAction::shrinkWidth(), Rect(1440, 0, 1920, 528), true,
             Rect(1440, 0, 1280, 528)},
        Case{"growHeightFromBottom", GridAction::growHeight(), kBBottomRight, true, Rect(2720, 0, 640, 1055)},
        Case{"growHeightFromTop", GridAction::growHeight(), kBTopRight, true, Rect(2720, 0, 640, 1055)},
        Case{"growHeightAllRows", GridAction::growHeight(), Rect(2720, 0, 640, 1055), true, std::nullopt},
        Case{"shrinkHeightBothRows", GridAction::shrinkHeight(), Rect(1440, 0, 640, 1055), true, kBTopLeft},
        Case{"shrinkHeightOneRow", GridAction::shrinkHeight(), kBBottomLeft, true, kBBottomLeft}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(GridEngineTest, NoDisplaysGiveNone) {
    int calls = 0;
    auto lookup = [&](const Display& d) { ++calls; return gridOf(d); };
    EXPECT_FALSE(GridEngine::apply(GridAction::zone(1), Rect(0, 0, 10, 10), {}, lookup));
    EXPECT_EQ(calls, 0);
}

TEST(GridEngineTest, LooksUpTheGridOnceAndOnceMoreForADisplayChange) {
    std::vector<std::string> asked;
    auto lookup = [&](const Display& d) { asked.push_back(d.name); return gridOf(d); };
    GridEngine::apply(GridAction::nextZone(), kLeft, {kA, kB}, lookup);
    EXPECT_EQ(asked, (std::vector<std::string>{"A"}));
    asked.clear();
    GridEngine::apply(GridAction::nextZone(), kRight, {kA, kB}, lookup);
    EXPECT_EQ(asked, (std::vector<std::string>{"A", "B"}));
}

TEST(GridEngineTest, TargetGridWithoutColumnsGivesTheWholeArea) {
    auto lookup = [](const Display& d) {
        if (d.id == 1) return gridOf(d);
        GridSpec empty;
        empty.id = "custom-empty";
        return empty;
    };
    EXPECT_EQ(GridEngine::apply(GridAction::nextZone(), kRight, {kA, kB}, lookup), kB.visibleFrame);
}

TEST(GridEngineTest, HandEditedZonesWithBadRangesStayDefined) {
    // Zones as a damaged file may hold them: zone order still decides "zone n", and a
    // range that is not inside the grid frames to the whole area.
    GridSpec g = *GridTemplates::grid("halves");
    g.id = "custom-broken";
    g.explicitZones = {Zone{"Huge", CellRange{0, 0, 1'000'000'000, 1'000'000'000}},
                       Zone{"Empty", CellRange{1, 0, 0, -3}},
                       Zone{"Outside", CellRange{5, 7, 1, 1}},
                       Zone{"Right", CellRange{1, 0, 1, 1}},
                       Zone{"Extreme", CellRange{INT64_MAX, INT64_MIN, INT64_MAX, INT64_MAX}}};
    auto lookup = [&](const Display&) { return g; };
    for (int64_t n : {1, 2, 3, 5})
        EXPECT_EQ(GridEngine::apply(GridAction::zone(n), kLeft, {kA}, lookup), kFull) << n;
    EXPECT_EQ(GridEngine::apply(GridAction::zone(4), kLeft, {kA}, lookup), kRight);
    // The whole area matches the first zone, so the cycle steps on to the second.
    EXPECT_EQ(GridEngine::apply(GridAction::cycleNext(), kFull, {kA}, lookup), kFull);
    EXPECT_EQ(GridEngine::apply(GridAction::cycleNext(), kRight, {kA}, lookup), kFull);
    // The cell moves work on the columns and rows, whatever the zones hold.
    EXPECT_EQ(GridEngine::apply(GridAction::nextZone(), kLeft, {kA}, lookup), kRight);
    EXPECT_EQ(GridEngine::apply(GridAction::growWidth(), kLeft, {kA}, lookup), kFull);
    EXPECT_EQ(GridEngine::apply(GridAction::shrinkHeight(), kLeft, {kA}, lookup), kLeft);
}

TEST(GridEngineTest, FramesMatchChecksEveryEdgeWithTheToleranceIncluded) {
    const Rect base(100, 100, 400, 300);
    struct Row {
        Rect other;
        bool matches;
    };
    const std::vector<Row> table{
        {Rect(100, 100, 400, 300), true},
        {Rect(88, 88, 424, 324), true},        // every edge exactly 12 out
        {Rect(112, 112, 376, 276), true},      // every edge exactly 12 in
        {Rect(87.5, 100, 412.5, 300), false},  // minX 12.5 out
        {Rect(100, 100, 412.5, 300), false},   // maxX 12.5 out
        {Rect(100, 87.5, 400, 312.5), false},  // minY 12.5 out
        {Rect(100, 100, 400, 312.5), false},   // maxY 12.5 out
        {Rect(500, 400, -400, -300), true},    // the same rectangle with negative size
    };
    for (const auto& row : table) {
        EXPECT_EQ(GridEngine::framesMatch(base, row.other, 12), row.matches)
            << row.other.x() << "," << row.other.y() << "," << row.other.size.width << "," << row.other.size.height;
        EXPECT_EQ(GridEngine::framesMatch(row.other, base, 12), row.matches);
    }
    EXPECT_FALSE(GridEngine::framesMatch(base, Rect(101, 100, 400, 300), 0));
}

TEST(GridActionTest, EqualityAndHashConsiderTheZoneNumberOnlyForZone) {
    EXPECT_EQ(GridAction::zone(2), GridAction::zone(2));
    EXPECT_NE(GridAction::zone(2), GridAction::zone(3));
    EXPECT_NE(GridAction::zone(1), GridAction::nextZone());
    GridAction a = GridAction::cycleNext(), b = GridAction::cycleNext();
    b.zoneNumber = 42;  // no payload for this case
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<GridAction>()(a), std::hash<GridAction>()(b));
    std::unordered_set<GridAction> set{GridAction::zone(1), GridAction::zone(2), GridAction::zone(1),
                                       GridAction::growWidth(), GridAction::growWidth()};
    EXPECT_EQ(set.size(), 3u);
}

} // namespace
} // namespace qb
