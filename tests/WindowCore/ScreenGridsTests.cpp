#include "WindowCore/ScreenGrids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

using Ids = std::vector<std::string>;

Display displayWithVisible(double w, double h) { return Display(1, "D", Rect(0, 0, w, h + 25), Rect(0, 0, w, h)); }

std::vector<std::string> idsOf(const std::vector<GridSpec>& grids) {
    Ids ids;
    for (const auto& g : grids) ids.push_back(g.id);
    return ids;
}

TEST(ScreenSuggestionsTest, IdentifiersOfferedForDisplaySizes) {
    struct Row {
        const char* label;
        Display display;
        Ids expected;
    };
    const std::vector<Row> table{
        {"laptop", displayWithVisible(1920, 1055), {"auto-cols-2", "auto-focus-3", "auto-grid-2x2", "auto-main-2"}},
        {"ultrawide", displayWithVisible(5120, 1415),
         {"auto-cols-5", "auto-focus-5", "auto-grid-5x2", "auto-main-2", "auto-cols-4"}},
        {"large4K", displayWithVisible(3840, 2135),
         {"auto-cols-4", "auto-focus-5", "auto-grid-4x3", "auto-main-3", "auto-cols-3", "auto-grid-4x2"}},
        {"veryWideLimitedTo6", displayWithVisible(7680, 2135),
         {"auto-cols-6", "auto-focus-7", "auto-grid-6x3", "auto-main-3", "auto-cols-5", "auto-grid-6x2"}},
        {"halfRoundsAwayFromZero", displayWithVisible(2500, 1000),
         {"auto-cols-3", "auto-focus-3", "auto-grid-3x2", "auto-main-2"}},
        {"squareIsLandscape", displayWithVisible(1500, 1500),
         {"auto-cols-2", "auto-focus-3", "auto-grid-2x2", "auto-main-2"}},
        {"portrait", displayWithVisible(1080, 1895), {"auto-rows-2", "auto-grid-2x2"}},
        {"tallPortrait", displayWithVisible(1440, 3000), {"auto-rows-4", "auto-grid-2x4"}},
        {"tinyPortraitAtLeast2", displayWithVisible(300, 600), {"auto-rows-2", "auto-grid-2x2"}},
        {"hugePortraitAtMost4", displayWithVisible(2000, 9000), {"auto-rows-4", "auto-grid-2x4"}},
        {"emptyVisibleFrameUsesFrame", Display(1, "D", Rect(0, 0, 3840, 2160), Rect(0, 0, 0, 0)),
         {"auto-cols-4", "auto-focus-5", "auto-grid-4x3", "auto-main-3", "auto-cols-3", "auto-grid-4x2"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ScreenSuggestions::identifiers(row.display), row.expected);
        EXPECT_EQ(idsOf(ScreenSuggestions::grids(row.display)), row.expected);
    }
}

TEST(ScreenSuggestionsTest, IdentifierValidity) {
    const Ids invalid{"auto-cols-1",  "auto-cols-9",   "auto-rows-1",    "auto-rows-6",   "auto-focus-1",
                      "auto-focus-4", "auto-focus-9",  "auto-main-1",    "auto-main-5",   "auto-grid-7x1",
                      "auto-grid-3x5", "auto-grid-0x2", "auto-grid-3",   "auto-grid-3x2x1", "auto-grid-3xa2",
                      "Auto-cols-3",  "auto-columns-3", "auto-cols-3-2", "auto-cols",     "auto",
                      "",             "cols-3",        "auto-cols-",     "auto-cols-+",   "auto-cols-++3",
                      "auto-cols-3a", "auto-cols- 3",  "auto-cols-0x3",  "auto-COLS-3",   "auto-cols-9223372036854775807",
                      "auto-cols-9223372036854775808", "auto-cols-99999999999999999999999", "halves",
                      "auto-grid-99999999999999999999x2"};
    for (const auto& id : invalid) EXPECT_FALSE(ScreenSuggestions::grid(id).has_value()) << id;

    struct Valid {
        const char* id;
        const char* name;
        size_t columns, rows;
    };
    const std::vector<Valid> valid{
        {"auto-cols-2", "2 Columns", 2, 1},       {"auto-cols-8", "8 Columns", 8, 1},
        {"auto-rows-2", "2 Rows", 1, 2},          {"auto-rows-5", "5 Rows", 1, 5},
        {"auto-grid-1x1", "1 × 1 Grid", 1, 1},    {"auto-grid-6x4", "6 × 4 Grid", 6, 4},
        {"auto-grid-3x2", "3 × 2 Grid", 3, 2},    {"auto-focus-3", "Wide Center + 2 Sides", 3, 1},
        {"auto-focus-7", "Wide Center + 6 Sides", 7, 1}, {"auto-main-2", "Main + 2 Stacked", 2, 2},
        {"auto-main-4", "Main + 4 Stacked", 2, 4},
        // Empty pieces are dropped and "+" or leading zeros still read as the number;
        // the identifier itself is kept verbatim.
        {"auto--cols-3", "3 Columns", 3, 1},      {"auto-cols-+3", "3 Columns", 3, 1},
        {"-auto-cols-3-", "3 Columns", 3, 1},     {"auto-cols-03", "3 Columns", 3, 1},
        {"auto-grid-3xx2", "3 × 2 Grid", 3, 2},   {"auto-grid-x3x2x", "3 × 2 Grid", 3, 2},
        {"auto-grid-3xax2", "3 × 2 Grid", 3, 2},  {"auto-grid-+2x+1", "2 × 1 Grid", 2, 1},
    };
    for (const auto& v : valid) {
        SCOPED_TRACE(v.id);
        auto g = ScreenSuggestions::grid(v.id);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(g->id, v.id);
        EXPECT_EQ(g->name, v.name);
        EXPECT_EQ(g->family, "For This Screen");
        EXPECT_EQ(g->columns.size(), v.columns);
        EXPECT_EQ(g->rows.size(), v.rows);
        EXPECT_EQ(g->gap, 0);
        EXPECT_EQ(g->margin, 0);
    }
}

std::vector<std::pair<std::string, CellRange>> zonesOf(const GridSpec& g) {
    std::vector<std::pair<std::string, CellRange>> out;
    for (const auto& z : g.explicitZones) out.emplace_back(z.name, z.cells);
    return out;
}

TEST(ScreenSuggestionsTest, GridContentsByKind) {
    using Zones = std::vector<std::pair<std::string, CellRange>>;
    struct Row {
        const char* id;
        std::vector<double> columns, rows;
        Zones zones;
    };
    const std::vector<Row> table{
        {"auto-cols-2", {1, 1}, {1},
         {{"Column 1", {0, 0, 1, 1}}, {"Column 2", {1, 0, 1, 1}}, {"Left Half", {0, 0, 1, 1}},
          {"Right Half", {1, 0, 1, 1}}}},
        {"auto-cols-3", {1, 1, 1}, {1},
         {{"Column 1", {0, 0, 1, 1}}, {"Column 2", {1, 0, 1, 1}}, {"Column 3", {2, 0, 1, 1}}, {"Middle", {1, 0, 1, 1}}}},
        {"auto-cols-4", {1, 1, 1, 1}, {1},
         {{"Column 1", {0, 0, 1, 1}}, {"Column 2", {1, 0, 1, 1}}, {"Column 3", {2, 0, 1, 1}},
          {"Column 4", {3, 0, 1, 1}}, {"Left Half", {0, 0, 2, 1}}, {"Right Half", {2, 0, 2, 1}},
          {"Middle", {1, 0, 2, 1}}}},
        {"auto-cols-5", {1, 1, 1, 1, 1}, {1},
         {{"Column 1", {0, 0, 1, 1}}, {"Column 2", {1, 0, 1, 1}}, {"Column 3", {2, 0, 1, 1}},
          {"Column 4", {3, 0, 1, 1}}, {"Column 5", {4, 0, 1, 1}}, {"Middle", {1, 0, 3, 1}}}},
        {"auto-rows-3", {1}, {1, 1, 1}, {}},
        {"auto-grid-3x2", {1, 1, 1}, {1, 1}, {}},
        {"auto-focus-3", {1, 2, 1}, {1},
         {{"Center", {1, 0, 1, 1}}, {"Left 1", {0, 0, 1, 1}}, {"Right 1", {2, 0, 1, 1}},
          {"Center + Sides", {0, 0, 3, 1}}}},
        {"auto-focus-7", {1, 1, 1, 2, 1, 1, 1}, {1},
         {{"Center", {3, 0, 1, 1}}, {"Left 3", {0, 0, 1, 1}}, {"Left 2", {1, 0, 1, 1}}, {"Left 1", {2, 0, 1, 1}},
          {"Right 1", {4, 0, 1, 1}}, {"Right 2", {5, 0, 1, 1}}, {"Right 3", {6, 0, 1, 1}},
          {"Center + Sides", {2, 0, 3, 1}}}},
        {"auto-main-3", {2, 1}, {1, 1, 1},
         {{"Main", {0, 0, 1, 3}}, {"Side 1", {1, 0, 1, 1}}, {"Side 2", {1, 1, 1, 1}}, {"Side 3", {1, 2, 1, 1}},
          {"Side", {1, 0, 1, 3}}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.id);
        auto g = ScreenSuggestions::grid(row.id);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(g->columns, row.columns);
        EXPECT_EQ(g->rows, row.rows);
        EXPECT_EQ(zonesOf(*g), row.zones);
    }
    // Plain grids name every cell by position.
    EXPECT_EQ(ScreenSuggestions::grid("auto-rows-3")->zones().front().name, "Row 1");
}

TEST(ScreenSuggestionsTest, EveryGeneratedZoneLiesInsideItsGrid) {
    Ids ids;
    for (int n = 2; n <= 8; ++n) ids.push_back("auto-cols-" + std::to_string(n));
    for (int n = 2; n <= 5; ++n) ids.push_back("auto-rows-" + std::to_string(n));
    for (int n = 3; n <= 7; n += 2) ids.push_back("auto-focus-" + std::to_string(n));
    for (int n = 2; n <= 4; ++n) ids.push_back("auto-main-" + std::to_string(n));
    for (int c = 1; c <= 6; ++c)
        for (int r = 1; r <= 4; ++r) ids.push_back("auto-grid-" + std::to_string(c) + "x" + std::to_string(r));
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        auto g = ScreenSuggestions::grid(id);
        ASSERT_TRUE(g.has_value());
        ASSERT_FALSE(g->zones().empty());
        for (const auto& z : g->zones()) {
            EXPECT_GE(z.cells.col, 0);
            EXPECT_GE(z.cells.row, 0);
            EXPECT_GE(z.cells.colSpan, 1);
            EXPECT_GE(z.cells.rowSpan, 1);
            EXPECT_LE(z.cells.lastCol(), g->columnCount() - 1);
            EXPECT_LE(z.cells.lastRow(), g->rowCount() - 1);
        }
    }
}

} // namespace
} // namespace qb
