#include "WindowCore/GridSpec.h"

#include "Support/GeometryPrinters.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

using namespace qb;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kHuge = 1000000000;  // 10^9

GridSpec grid(std::vector<double> columns, std::vector<double> rows, double gap = 0, double margin = 0,
              std::vector<Zone> zones = {}) {
    return GridSpec{"test", "Test", "Classic", std::move(columns), std::move(rows), gap, margin, std::move(zones)};
}

GridSpec halves() { return grid({1, 1}, {1}); }

// A quadrant grid that also offers the halves, listed before the quadrants so that the
// look-up must prefer the smaller zone rather than the first.
GridSpec quadrantsWithHalves() {
    return grid({1, 1}, {1, 1}, 0, 0,
                {{"Left", {0, 0, 1, 2}},
                 {"Right", {1, 0, 1, 2}},
                 {"Top", {0, 0, 2, 1}},
                 {"Bottom", {0, 1, 2, 1}},
                 {"Top Left", {0, 0, 1, 1}},
                 {"Top Right", {1, 0, 1, 1}},
                 {"Bottom Left", {0, 1, 1, 1}},
                 {"Bottom Right", {1, 1, 1, 1}}});
}

std::vector<std::string> names(const std::vector<Zone>& zones) {
    std::vector<std::string> out;
    for (const auto& z : zones) out.push_back(z.name);
    return out;
}

} // namespace

// ---- Names ----------------------------------------------------------------------------

struct CellNameCase {
    size_t columns, rows;
    int64_t col, row;
    std::string name;
};

std::ostream& operator<<(std::ostream& os, const CellNameCase& c) {
    return os << c.columns << "x" << c.rows << " (" << c.col << ", " << c.row << ")";
}

class GridCellName : public ::testing::TestWithParam<CellNameCase> {};

TEST_P(GridCellName, NamesByPosition) {
    const auto& c = GetParam();
    GridSpec g = grid(std::vector<double>(c.columns, 1), std::vector<double>(c.rows, 1));
    EXPECT_EQ(g.cellName(c.col, c.row), c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridCellName,
                         ::testing::Values(CellNameCase{2, 2, 0, 0, "Top Left"},
                                           CellNameCase{2, 2, 1, 1, "Bottom Right"},
                                           CellNameCase{2, 1, 0, 0, "Left"},
                                           CellNameCase{1, 2, 0, 1, "Bottom"},
                                           CellNameCase{3, 1, 1, 0, "Center"},
                                           CellNameCase{3, 3, 1, 1, "Row 2 Center"},
                                           CellNameCase{4, 3, 3, 2, "Row 3 Column 4"},
                                           CellNameCase{4, 1, 0, 0, "Column 1"},
                                           CellNameCase{1, 1, 0, 0, ""},
                                           // Outside the grid: numbered, never an out-of-bounds word.
                                           CellNameCase{2, 2, 5, 0, "Top Column 6"},
                                           CellNameCase{3, 2, -1, 7, "Row 8 Column 0"},
                                           CellNameCase{4, 1, kMax, 0, "Column 9223372036854775808"}));

TEST(GridSpecTest, CellZonesOfThreeByThree) {
    GridSpec g = grid({1, 1, 1}, {1, 1, 1});
    auto zones = g.zones();
    EXPECT_EQ(names(zones), (std::vector<std::string>{"Row 1 Left", "Row 1 Center", "Row 1 Right", "Row 2 Left",
                                                      "Row 2 Center", "Row 2 Right", "Row 3 Left", "Row 3 Center",
                                                      "Row 3 Right"}));
    EXPECT_EQ(zones[5].cells, (CellRange{2, 1, 1, 1}));
    EXPECT_EQ(g.cellNames(), names(zones));

    EXPECT_EQ(names(grid({1}, {1}).zones()), std::vector<std::string>{""});
    EXPECT_TRUE(grid({}, {1}).zones().empty());
    EXPECT_TRUE(grid({1, 1}, {}).zones().empty());
}

// A hand-edited grid of absurd size has no cell zones: listing 10¹⁰ of them would exhaust
// memory. The limit is the one ranges of cells have; explicit zones stay as they are.
TEST(GridSpecTest, AGridOfMoreCellsThanTheLimitHasNoCellZones) {
    const std::vector<double> wide(256, 1.0), taller(257, 1.0), huge(100000, 1.0);
    GridSpec atLimit = grid(wide, wide);
    ASSERT_EQ(256 * 256, CellRange::kMaxBlocks);
    EXPECT_FALSE(atLimit.hasTooManyCells());
    EXPECT_EQ(atLimit.zones().size(), size_t(CellRange::kMaxBlocks));
    EXPECT_EQ(atLimit.zones().back().cells, (CellRange{255, 255, 1, 1}));
    EXPECT_EQ(atLimit.cellNames().size(), size_t(CellRange::kMaxBlocks));

    for (const GridSpec& g : {grid(wide, taller), grid(huge, huge)}) {
        EXPECT_TRUE(g.hasTooManyCells());
        EXPECT_TRUE(g.zones().empty());
        EXPECT_TRUE(g.cellNames().empty());
        EXPECT_EQ(g.zoneAt(0, 0), std::nullopt);
        // Names of single cells and ranges still work.
        EXPECT_EQ(g.rangeName({0, 0, 1, 1}), "Row 1 Column 1");
    }
    GridSpec withZones = grid(huge, huge);
    withZones.explicitZones = {{"Corner", {0, 0, 1, 1}}};
    EXPECT_EQ(withZones.zones(), withZones.explicitZones);
}

TEST(GridSpecTest, ExplicitZonesAreTheZonesAndCellNamesIgnoreThem) {
    GridSpec g = quadrantsWithHalves();
    EXPECT_EQ(g.zones(), g.explicitZones);
    EXPECT_EQ(g.cellNames(), (std::vector<std::string>{"Top Left", "Top Right", "Bottom Left", "Bottom Right"}));
}

struct RangeNameCase {
    const char* what;
    GridSpec grid;
    CellRange range;
    std::string name;
};

std::ostream& operator<<(std::ostream& os, const RangeNameCase& c) { return os << c.what; }

class GridRangeName : public ::testing::TestWithParam<RangeNameCase> {};

TEST_P(GridRangeName, Names) {
    EXPECT_EQ(GetParam().grid.rangeName(GetParam().range), GetParam().name) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridRangeName,
    ::testing::Values(
        RangeNameCase{"column of a 2x2", grid({1, 1}, {1, 1}), {0, 0, 1, 2}, "Top Left – Bottom Left"},
        RangeNameCase{"all of halves", halves(), {0, 0, 2, 1}, "Left – Right"},
        RangeNameCase{"two of four columns", grid({1, 1, 1, 1}, {1}), {1, 0, 2, 1}, "Column 2 – Column 3"},
        RangeNameCase{"one cell", grid({1, 1, 1, 1}, {1}), {0, 0, 1, 1}, "Column 1"},
        RangeNameCase{"single cell of 1x1", grid({1}, {1}), {0, 0, 1, 1}, ""},
        // Ranges a hand-edited file may hold frame to the whole area, so they are named as it.
        RangeNameCase{"reaching outside", grid({1, 1}, {1, 1}), {1, 0, 5, 1}, "Top Left – Bottom Right"},
        RangeNameCase{"span 0", halves(), {0, 0, 0, 1}, "Left – Right"},
        RangeNameCase{"negative span", halves(), {1, 0, -3, 1}, "Left – Right"},
        RangeNameCase{"negative column", halves(), {-1, 0, 1, 1}, "Left – Right"},
        RangeNameCase{"huge span", halves(), {0, 0, kHuge, kHuge}, "Left – Right"},
        RangeNameCase{"span that would overflow", halves(), {1, 0, kMax, 1}, "Left – Right"},
        RangeNameCase{"outside a one-cell grid", grid({1}, {1}), {3, 3, 1, 1}, ""},
        RangeNameCase{"grid without cells", grid({}, {1}), {0, 0, 1, 1}, ""}));

// ---- Dividers, cells and zones under a point ------------------------------------------

TEST(GridSpecTest, Dividers) {
    EXPECT_EQ(grid({1, 2, 1}, {1}).columnDividers(), (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(grid({1}, {3, 1}).rowDividers(), (std::vector<double>{0.75}));
    EXPECT_TRUE(grid({1}, {1}).columnDividers().empty());
    EXPECT_TRUE(grid({}, {}).columnDividers().empty());
    EXPECT_TRUE(grid({0, 0}, {1}).columnDividers().empty());
    EXPECT_TRUE(grid({1, -1}, {1}).columnDividers().empty());
}

struct CellAtCase {
    GridSpec grid;
    double fx, fy;
    std::pair<int64_t, int64_t> cell;
};

std::ostream& operator<<(std::ostream& os, const CellAtCase& c) {
    return os << c.grid.columnCount() << "x" << c.grid.rowCount() << " at " << c.fx << ", " << c.fy;
}

class GridCellAt : public ::testing::TestWithParam<CellAtCase> {};

TEST_P(GridCellAt, FindsTheCell) {
    EXPECT_EQ(GetParam().grid.cellAt(GetParam().fx, GetParam().fy), GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridCellAt,
                         ::testing::Values(CellAtCase{halves(), 0.5, 0.5, {1, 0}},  // on the divider: after it
                                           CellAtCase{halves(), 0.4999, 0, {0, 0}},
                                           CellAtCase{halves(), 1.0, 1.0, {1, 0}},
                                           CellAtCase{grid({1, 1, 1}, {1, 1}), 0.7, 0.25, {2, 0}},
                                           CellAtCase{grid({1, 1, 1}, {1, 1}), -0.2, 0.5, {0, 1}},
                                           CellAtCase{grid({1, 1, 1}, {1, 1}), 1.5, 1.5, {2, 1}},
                                           CellAtCase{grid({0, 0, 0}, {1}), 0.9, 0.9, {0, 0}}));

TEST(GridSpecTest, ZoneAtPrefersTheSmallestZone) {
    GridSpec g = quadrantsWithHalves();
    auto index = g.zoneAt(0, 0);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(g.zones()[*index].name, "Top Left");
    EXPECT_EQ(g.zones()[*g.zoneAt(1, 1)].name, "Bottom Right");
    EXPECT_FALSE(g.zoneAt(2, 0).has_value());

    // Equal areas: the earlier zone.
    GridSpec halvesOnly = grid({1, 1}, {1, 1}, 0, 0, {{"Left", {0, 0, 1, 2}}, {"Top", {0, 0, 2, 1}}});
    EXPECT_EQ(halvesOnly.zoneAt(0, 0), std::optional<size_t>(0));
    EXPECT_EQ(halvesOnly.zoneAt(1, 0), std::optional<size_t>(1));

    // Cell zones when none are explicit.
    EXPECT_EQ(grid({1, 1, 1}, {1, 1}).zoneAt(2, 1), std::optional<size_t>(5));
}

TEST(GridSpecTest, ZoneAtWithRangesFromADamagedFile) {
    GridSpec g = grid({1, 1}, {1, 1}, 0, 0,
                      {{"Empty", {0, 0, 0, 0}},
                       {"Negative", {1, 1, -1, -1}},
                       {"Everything", {kMin, kMin, kMax, kMax}},
                       {"Huge", {0, 0, kHuge, kHuge}},
                       {"Wide", {0, 1, kMax, 1}}});
    // The spans below 1 hold no cell; the huge areas are compared without overflow.
    EXPECT_EQ(g.zoneAt(0, 0), std::optional<size_t>(3));
    EXPECT_EQ(g.zoneAt(1, 1), std::optional<size_t>(3));
    EXPECT_EQ(g.zoneAt(5 * kHuge, 1), std::optional<size_t>(4));
    EXPECT_EQ(g.zoneAt(-5, -5), std::optional<size_t>(2));
}

// ---- Ranges and blocks ----------------------------------------------------------------

struct ContainsCase {
    CellRange range;
    int64_t col, row;
    bool contains;
};

std::ostream& operator<<(std::ostream& os, const ContainsCase& c) {
    return os << "(" << c.range.col << ", " << c.range.row << ", " << c.range.colSpan << ", " << c.range.rowSpan
              << ") holds (" << c.col << ", " << c.row << ")";
}

class CellRangeContains : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(CellRangeContains, Contains) {
    const auto& c = GetParam();
    EXPECT_EQ(c.range.contains(c.col, c.row), c.contains);
}

INSTANTIATE_TEST_SUITE_P(Cases, CellRangeContains,
                         ::testing::Values(ContainsCase{{1, 1, 2, 2}, 1, 1, true},
                                           ContainsCase{{1, 1, 2, 2}, 2, 2, true},
                                           ContainsCase{{1, 1, 2, 2}, 3, 2, false},
                                           ContainsCase{{1, 1, 2, 2}, 0, 1, false},
                                           ContainsCase{{0, 0, 0, 1}, 0, 0, false},
                                           ContainsCase{{0, 0, 1, -4}, 0, -1, false},
                                           ContainsCase{{10, 0, kMax, 1}, kMax, 0, true},
                                           ContainsCase{{kMin, kMin, kMax, kMax}, kMax, 0, false},
                                           ContainsCase{{kMin, kMin, kMax, kMax}, -2, -2, true}));

TEST(CellRangeTest, Blocks) {
    EXPECT_EQ((CellRange{1, 2, 2, 2}.blocks()), (std::set<Block>{{1, 2}, {2, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ((CellRange{-1, 0, 1, 1}.blocks()), (std::set<Block>{{-1, 0}}));
    EXPECT_TRUE((CellRange{0, 0, 0, 3}.blocks()).empty());
    EXPECT_TRUE((CellRange{0, 0, 3, -1}.blocks()).empty());
    EXPECT_EQ((CellRange{0, 0, 256, 256}.blocks()).size(), 65536u);
}

TEST(CellRangeTest, BlocksOfAbsurdRangesAreRefusedOrClipped) {
    GridSpec g = grid({1, 1, 1}, {1, 1});
    // Unclipped: too many cells to list, so none (returns at once instead of exhausting memory).
    EXPECT_TRUE((CellRange{0, 0, kHuge, kHuge}.blocks()).empty());
    EXPECT_TRUE((CellRange{0, 0, 1, kMax}.blocks()).empty());
    EXPECT_TRUE((CellRange{0, 0, 257, 256}.blocks()).empty());

    // Clipped to the grid: only the grid's own cells, whatever the range.
    std::set<Block> all{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    EXPECT_EQ((CellRange{0, 0, kHuge, kHuge}.blocks(g)), all);
    EXPECT_EQ((CellRange{kMin, kMin, kMax, kMax}.blocks(g)), std::set<Block>{});  // ends at −2
    EXPECT_EQ((CellRange{-3, -3, kMax, kMax}.blocks(g)), all);
    EXPECT_EQ((CellRange{2, 1, kMax, kMax}.blocks(g)), (std::set<Block>{{2, 1}}));
    EXPECT_EQ((CellRange{-1, 0, 2, 1}.blocks(g)), (std::set<Block>{{0, 0}}));
    EXPECT_TRUE((CellRange{0, 0, 0, 2}.blocks(g)).empty());
    EXPECT_TRUE((CellRange{5, 0, 1, 1}.blocks(g)).empty());
    EXPECT_TRUE((CellRange{0, 0, 2, 2}.blocks(grid({}, {}))).empty());
}

TEST(CellRangeTest, BoundingAndFormsRectangle) {
    EXPECT_FALSE(CellRange::bounding({}).has_value());
    EXPECT_EQ(CellRange::bounding({{2, 1}, {0, 3}}), (CellRange{0, 1, 3, 3}));

    std::set<Block> l{{0, 0}, {1, 0}, {0, 1}};
    EXPECT_FALSE(Block::formsRectangle(l));
    l.insert({1, 1});
    EXPECT_TRUE(Block::formsRectangle(l));
    EXPECT_FALSE(Block::formsRectangle({}));
    EXPECT_TRUE(Block::formsRectangle({{4, 4}}));
    // Two far-apart blocks: false, found without listing the bounding range's cells.
    EXPECT_FALSE(Block::formsRectangle({{kMin, kMin}, {kMax, kMax}}));
    EXPECT_EQ(CellRange::bounding({{kMin, 0}, {kMax, 0}}), (CellRange{kMin, 0, kMax, 1}));
}

// ---- Layout ---------------------------------------------------------------------------

TEST(GridLayoutTest, HalvesInAVisibleFrame) {
    Rect area(0, 25, 1440, 875);
    auto columns = GridLayout::columnEdges(halves(), area);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].start, 0);
    EXPECT_EQ(columns[0].end, 720);
    EXPECT_EQ(columns[1].start, 720);
    EXPECT_EQ(columns[1].end, 1440);
    auto rows = GridLayout::rowEdges(halves(), area);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].start, 900);
    EXPECT_EQ(rows[0].end, 25);
    EXPECT_EQ(GridLayout::frame(halves().zones()[0], halves(), area), Rect(0, 25, 720, 875));
}

TEST(GridLayoutTest, GapsAndMargins) {
    GridSpec g = grid({1, 1}, {1, 1}, 8, 8);
    Rect area(0, 0, 1000, 600);
    auto columns = GridLayout::columnEdges(g, area);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].start, 8);
    EXPECT_EQ(columns[0].end, 496);
    EXPECT_EQ(columns[1].start, 504);
    EXPECT_EQ(columns[1].end, 992);
    // Rows: A = 600 − 16 − 8 = 576, from the top edge inside the margin downwards.
    auto rows = GridLayout::rowEdges(g, area);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].start, 592);
    EXPECT_EQ(rows[0].end, 304);
    EXPECT_EQ(rows[1].start, 296);
    EXPECT_EQ(rows[1].end, 8);
    EXPECT_EQ(GridLayout::frame(CellRange{1, 1, 1, 1}, g, area), Rect(504, 8, 488, 288));
    EXPECT_EQ(GridLayout::frame(CellRange{0, 0, 2, 2}, g, area), Rect(8, 8, 984, 584));
}

TEST(GridLayoutTest, ThirdsRoundEdgesSoNeighboursMeet) {
    GridSpec g = grid({1, 1, 1}, {1});
    Rect area(0, 0, 1000, 600);
    auto columns = GridLayout::columnEdges(g, area);
    EXPECT_NEAR(columns[1].start, 333.33, 0.01);
    EXPECT_NEAR(columns[1].end, 666.67, 0.01);
    EXPECT_EQ(GridLayout::frame(CellRange{0, 0, 1, 1}, g, area), Rect(0, 0, 333, 600));
    EXPECT_EQ(GridLayout::frame(CellRange{1, 0, 1, 1}, g, area), Rect(333, 0, 334, 600));
    EXPECT_EQ(GridLayout::frame(CellRange{2, 0, 1, 1}, g, area), Rect(667, 0, 333, 600));
}

TEST(GridLayoutTest, TwoRowsMeetAtTheRoundedEdge) {
    GridSpec g = grid({1}, {1, 1});
    Rect area(0, 25, 1440, 875);
    auto rows = GridLayout::rowEdges(g, area);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].start, 900);
    EXPECT_EQ(rows[0].end, 462.5);
    EXPECT_EQ(rows[1].start, 462.5);
    EXPECT_EQ(rows[1].end, 25);
    EXPECT_EQ(GridLayout::frame(CellRange{0, 0, 1, 1}, g, area), Rect(0, 463, 1440, 437));
    EXPECT_EQ(GridLayout::frame(CellRange{0, 1, 1, 1}, g, area), Rect(0, 25, 1440, 438));
}

TEST(GridLayoutTest, InvalidRangesFrameToTheAreaUnrounded) {
    Rect area(0.25, 25.5, 1000.5, 600.75);
    for (CellRange r : {CellRange{2, 0, 1, 1}, CellRange{0, 0, 0, 1}, CellRange{0, 0, 1, 0}, CellRange{-1, 0, 1, 1},
                        CellRange{0, -1, 1, 1}, CellRange{1, 0, 2, 1}, CellRange{0, 0, kHuge, kHuge},
                        CellRange{1, 0, kMax, 1}, CellRange{0, 0, 1, 2}})
        EXPECT_EQ(GridLayout::frame(r, halves(), area), area) << r.col << "," << r.row << "," << r.colSpan;
    EXPECT_EQ(GridLayout::frame(CellRange{1, 0, 1, 1}, halves(), area), Rect(501, 26, 500, 600));
}

TEST(GridLayoutTest, ZeroWeightGridHasNoEdges) {
    GridSpec g = grid({0, 0}, {1, 1});
    Rect area(0, 0, 1000, 600);
    EXPECT_TRUE(GridLayout::columnEdges(g, area).empty());
    EXPECT_EQ(GridLayout::rowEdges(g, area).size(), 2u);
    EXPECT_EQ(GridLayout::frame(CellRange{0, 0, 1, 1}, g, area), area);
    EXPECT_EQ(GridLayout::cellsCovering(Rect(600, 100, 300, 100), grid({0}, {0}), area), (CellRange{0, 0, 1, 1}));
    EXPECT_TRUE(GridLayout::rowEdges(grid({1}, {}), area).empty());
}

TEST(GridLayoutTest, MarginsAndGapsWiderThanTheAreaGiveNoNegativeSizes) {
    Rect area(0, 0, 300, 200);
    for (GridSpec g : {grid({1, 1}, {1, 1}, 8, 200), grid({1, 1, 1}, {1, 2, 1}, 400, 0), grid({1}, {1}, 0, 151)}) {
        auto columns = GridLayout::columnEdges(g, area);
        auto rows = GridLayout::rowEdges(g, area);
        ASSERT_FALSE(columns.empty());
        ASSERT_FALSE(rows.empty());
        for (const auto& c : columns) EXPECT_EQ(c.end - c.start, 0);
        for (const auto& r : rows) EXPECT_EQ(r.start - r.end, 0);
        for (const auto& zone : g.zones()) {
            Rect f = GridLayout::frame(zone, g, area);
            EXPECT_GE(f.size.width, 0);
            EXPECT_GE(f.size.height, 0);
        }
    }
    // Columns still start inside the margin and keep the gap between them.
    auto columns = GridLayout::columnEdges(grid({1, 1}, {1}, 8, 200), area);
    EXPECT_EQ(columns[0].start, 200);
    EXPECT_EQ(columns[1].start, 208);
}

struct ZoneIndexCase {
    const char* what;
    GridSpec grid;
    Rect frame;
    std::optional<size_t> index;
};

std::ostream& operator<<(std::ostream& os, const ZoneIndexCase& c) { return os << c.what; }

class GridZoneIndex : public ::testing::TestWithParam<ZoneIndexCase> {};

TEST_P(GridZoneIndex, MatchesWithinTolerance) {
    const auto& c = GetParam();
    EXPECT_EQ(GridLayout::zoneIndex(c.frame, c.grid, Rect(0, 25, 1440, 875), 12), c.index) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridZoneIndex,
    ::testing::Values(
        ZoneIndexCase{"exact", halves(), {720, 25, 720, 875}, 1},
        ZoneIndexCase{"12 points left on every edge", halves(), {-12, 25, 720, 875}, 0},
        ZoneIndexCase{"12.5 points left", halves(), {-12.5, 25, 720, 875}, std::nullopt},
        ZoneIndexCase{"12 points larger on all sides", halves(), {708, 13, 744, 899}, 1},
        ZoneIndexCase{"12.5 points too high", halves(), {720, 37.5, 720, 875}, std::nullopt},
        ZoneIndexCase{"no zone at all", halves(), {300, 300, 400, 300}, std::nullopt},
        ZoneIndexCase{"a zone listed twice: the first",
                      grid({1, 1}, {1}, 0, 0, {{"A", {1, 0, 1, 1}}, {"B", {0, 0, 1, 1}}, {"C", {0, 0, 1, 1}}}),
                      {0, 25, 720, 875},
                      1},
        ZoneIndexCase{"a zone outside the grid frames to the area",
                      grid({1, 1}, {1}, 0, 0, {{"Left", {0, 0, 1, 1}}, {"Broken", {0, 0, kHuge, 1}}}),
                      {0, 25, 1440, 875},
                      1}));

TEST(GridLayoutTest, ZoneIndexUsesTheDefaultTolerance) {
    Rect area(0, 25, 1440, 875);
    EXPECT_EQ(GridLayout::zoneIndex({12, 25, 720, 875}, halves(), area), std::optional<size_t>(0));
    EXPECT_EQ(GridLayout::zoneIndex({12.5, 25, 720, 875}, halves(), area), std::nullopt);
}

struct CoveringCase {
    const char* what;
    Rect frame;
    CellRange cells;
};

std::ostream& operator<<(std::ostream& os, const CoveringCase& c) { return os << c.what; }

class GridCellsCovering : public ::testing::TestWithParam<CoveringCase> {};

TEST_P(GridCellsCovering, Covers) {
    // Column centres 150, 450, 750; row centres (y up) 450 and 150.
    GridSpec g = grid({1, 1, 1}, {1, 1});
    EXPECT_EQ(GridLayout::cellsCovering(GetParam().frame, g, Rect(0, 0, 900, 600)), GetParam().cells)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridCellsCovering,
    ::testing::Values(CoveringCase{"two columns, top row", {0, 300, 500, 300}, {0, 0, 2, 1}},
                      CoveringCase{"everything", {0, 0, 900, 600}, {0, 0, 3, 2}},
                      CoveringCase{"centres on the edges count", {150, 150, 300, 300}, {0, 0, 2, 2}},
                      CoveringCase{"narrow: nearest column", {380, 0, 40, 600}, {1, 0, 1, 2}},
                      CoveringCase{"narrow between centres: nearest", {200, 0, 40, 600}, {0, 0, 1, 2}},
                      CoveringCase{"exactly half-way: the left one", {280, 0, 40, 600}, {0, 0, 1, 2}},
                      CoveringCase{"short between rows: nearest row", {0, 310, 900, 20}, {0, 0, 3, 1}},
                      CoveringCase{"far off: the nearest cell", {5000, -900, 10, 10}, {2, 1, 1, 1}}));

// ---- JSON -----------------------------------------------------------------------------

TEST(GridJsonTest, RoundTripKeepsEveryField) {
    GridSpec g = quadrantsWithHalves();
    g.id = "custom-1";
    g.gap = 6.5;
    g.margin = 4;
    json::Json j = g;
    EXPECT_EQ(j["explicitZones"][0]["cells"], (json::Json{{"col", 0}, {"row", 0}, {"colSpan", 1}, {"rowSpan", 2}}));
    EXPECT_EQ(j["columns"], (json::Json{1.0, 1.0}));
    EXPECT_EQ(json::get<GridSpec>(j), g);

    json::Json blockJson = Block{3, 4};
    EXPECT_EQ(blockJson, (json::Json{{"col", 3}, {"row", 4}}));
    EXPECT_EQ(json::get<Block>(blockJson), (Block{3, 4}));
}

TEST(GridJsonTest, StoredGridsKeepRangesAsTheyAre) {
    GridSpec g = grid({1, 1}, {1}, 0, 0, {{"Odd", {-2, 5, 0, kHuge}}});
    auto text = json::encode(g);
    ASSERT_TRUE(text.ok());
    auto parsed = json::parse(*text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(json::get<GridSpec>(*parsed), g);
}

TEST(GridJsonTest, EveryKeyIsRequired) {
    json::Json j = quadrantsWithHalves();
    for (const char* key : {"id", "name", "family", "columns", "rows", "gap", "margin", "explicitZones"}) {
        json::Json missing = j;
        missing.erase(key);
        EXPECT_THROW(json::get<GridSpec>(missing), json::DecodingError) << key;
    }
    for (const char* key : {"name", "cells"}) {
        json::Json zone = j["explicitZones"][0];
        zone.erase(key);
        EXPECT_THROW(json::get<Zone>(zone), json::DecodingError) << key;
    }
    for (const char* key : {"col", "row", "colSpan", "rowSpan"}) {
        json::Json range = j["explicitZones"][0]["cells"];
        range.erase(key);
        EXPECT_THROW(json::get<CellRange>(range), json::DecodingError) << key;
    }
    EXPECT_THROW(json::get<Block>(json::Json{{"col", 1}}), json::DecodingError);
}

TEST(GridJsonTest, WrongTypesFailAndExtraKeysAreIgnored) {
    json::Json j = halves();
    json::Json extra = j;
    extra["comment"] = "mine";
    EXPECT_EQ(json::get<GridSpec>(extra), halves());

    json::Json textWeight = j;
    textWeight["columns"] = json::Json{1, "1"};
    EXPECT_THROW(json::get<GridSpec>(textWeight), json::DecodingError);

    json::Json fractionalSpan{{"col", 0}, {"row", 0}, {"colSpan", 1.5}, {"rowSpan", 1}};
    EXPECT_THROW(json::get<CellRange>(fractionalSpan), json::DecodingError);
    json::Json textSpan{{"col", 0}, {"row", 0}, {"colSpan", "2"}, {"rowSpan", 1}};
    EXPECT_THROW(json::get<CellRange>(textSpan), json::DecodingError);
}

TEST(GridSpecTest, HashFollowsEquality) {
    GridSpec a = quadrantsWithHalves();
    GridSpec b = a;
    a.gap = 0.0;
    b.gap = -0.0;
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::hash<GridSpec>{}(a), std::hash<GridSpec>{}(b));
    GridSpec c = a;
    c.explicitZones[4].cells.rowSpan = 2;
    std::unordered_set<GridSpec> set{a, b, c};
    EXPECT_EQ(set.size(), 2u);

    std::unordered_set<CellRange> ranges{{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 2}};
    EXPECT_EQ(ranges.size(), 2u);
    std::unordered_set<Block> blocks{{0, 1}, {1, 0}, {0, 1}};
    EXPECT_EQ(blocks.size(), 2u);
}
