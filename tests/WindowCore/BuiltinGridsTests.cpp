#include "WindowCore/BuiltinGrids.h"

#include "WindowCore/Format.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qb {
namespace {

std::string weights(const std::vector<double>& w) {
    std::string s = "[";
    for (size_t i = 0; i < w.size(); ++i) s += (i ? ", " : "") + format("%g", w[i]);
    return s + "]";
}

// The zones written one after another as "name" (col,row,colSpan,rowSpan), or "none" for cell zones.
std::string zones(const GridSpec& g) {
    if (g.explicitZones.empty()) return "none";
    std::string s;
    for (const auto& z : g.explicitZones) {
        if (!s.empty()) s += "; ";
        s += format("\"%s\" (%lld,%lld,%lld,%lld)", z.name.c_str(), static_cast<long long>(z.cells.col),
                    static_cast<long long>(z.cells.row), static_cast<long long>(z.cells.colSpan),
                    static_cast<long long>(z.cells.rowSpan));
    }
    return s;
}

struct Row {
    const char* id;
    const char* name;
    const char* family;
    const char* columns;
    const char* rows;
    const char* zones;
};

// Zone order decides what "zone n" means, so the order is part of the table.
const std::vector<Row> kTable{
        {"uw-25-50-25", "25 / 50 / 25", "Ultrawide", "[1, 2, 1]", "[1]",
         "\"Center\" (1,0,1,1); \"Left\" (0,0,1,1); \"Right\" (2,0,1,1); \"Left + Center\" (0,0,2,1); \"Center + Right\" (1,0,2,1)"},
        {"uw-3col", "3 Columns", "Ultrawide", "[1, 1, 1]", "[1]",
         "\"Left\" (0,0,1,1); \"Center\" (1,0,1,1); \"Right\" (2,0,1,1); \"Left Two-Thirds\" (0,0,2,1); \"Right Two-Thirds\" (1,0,2,1)"},
        {"uw-4col", "4 Columns", "Ultrawide", "[1, 1, 1, 1]", "[1]",
         "\"Column 1\" (0,0,1,1); \"Column 2\" (1,0,1,1); \"Column 3\" (2,0,1,1); \"Column 4\" (3,0,1,1); \"Middle Half\" (1,0,2,1); \"Left Half\" (0,0,2,1); \"Right Half\" (2,0,2,1)"},
        {"uw-2x3", "2 × 3 Grid", "Ultrawide", "[1, 1, 1]", "[1, 1]",
         "none"},
        {"uw-center-stacks", "Center Focus + Side Stacks", "Ultrawide", "[1, 2, 1]", "[1, 1]",
         "\"Center\" (1,0,1,2); \"Left Top\" (0,0,1,1); \"Left Bottom\" (0,1,1,1); \"Right Top\" (2,0,1,1); \"Right Bottom\" (2,1,1,1); \"Left\" (0,0,1,2); \"Right\" (2,0,1,2)"},
        {"uw-20-60-20", "20 / 60 / 20 Focus", "Ultrawide", "[1, 3, 1]", "[1]",
         "\"Center\" (1,0,1,1); \"Left\" (0,0,1,1); \"Right\" (2,0,1,1); \"Left + Center\" (0,0,2,1); \"Center + Right\" (1,0,2,1)"},
        {"uw-golden", "Golden 38 / 62", "Ultrawide", "[38, 62]", "[1]",
         "\"Wide Right\" (1,0,1,1); \"Narrow Left\" (0,0,1,1); \"Full\" (0,0,2,1)"},
        {"uw-3-stack", "3 Columns + Stacked Right", "Ultrawide", "[1, 1, 1]", "[1, 1]",
         "\"Left\" (0,0,1,2); \"Center\" (1,0,1,2); \"Right Top\" (2,0,1,1); \"Right Bottom\" (2,1,1,1); \"Right\" (2,0,1,2); \"Left + Center\" (0,0,2,2)"},
        {"4k-quadrants", "2 × 2 Quadrants", "Large 4K", "[1, 1]", "[1, 1]",
         "\"Top Left\" (0,0,1,1); \"Top Right\" (1,0,1,1); \"Bottom Left\" (0,1,1,1); \"Bottom Right\" (1,1,1,1); \"Left\" (0,0,1,2); \"Right\" (1,0,1,2); \"Top\" (0,0,2,1); \"Bottom\" (0,1,2,1)"},
        {"4k-3x2", "3 × 2 Grid", "Large 4K", "[1, 1, 1]", "[1, 1]",
         "none"},
        {"4k-main-sidebar", "Main + Sidebar", "Large 4K", "[3, 1]", "[1, 1]",
         "\"Main\" (0,0,1,2); \"Sidebar Top\" (1,0,1,1); \"Sidebar Bottom\" (1,1,1,1); \"Sidebar\" (1,0,1,2)"},
        {"4k-3x3", "3 × 3 Grid", "Large 4K", "[1, 1, 1]", "[1, 1, 1]",
         "none"},
        {"4k-sidebar-main", "Sidebar + Main", "Large 4K", "[1, 3]", "[1, 1]",
         "\"Main\" (1,0,1,2); \"Sidebar Top\" (0,0,1,1); \"Sidebar Bottom\" (0,1,1,1); \"Sidebar\" (0,0,1,2)"},
        {"4k-center-quarters", "Center + Corner Stacks", "Large 4K", "[1, 2, 1]", "[1, 1]",
         "\"Center\" (1,0,1,2); \"Left Top\" (0,0,1,1); \"Left Bottom\" (0,1,1,1); \"Right Top\" (2,0,1,1); \"Right Bottom\" (2,1,1,1)"},
        {"4k-4col", "4 Columns", "Large 4K", "[1, 1, 1, 1]", "[1]",
         "\"Column 1\" (0,0,1,1); \"Column 2\" (1,0,1,1); \"Column 3\" (2,0,1,1); \"Column 4\" (3,0,1,1); \"Left Half\" (0,0,2,1); \"Right Half\" (2,0,2,1); \"Middle Half\" (1,0,2,1)"},
        {"halves", "Halves", "Classic", "[1, 1]", "[1]",
         "\"Left\" (0,0,1,1); \"Right\" (1,0,1,1); \"Full\" (0,0,2,1)"},
        {"thirds", "Thirds", "Classic", "[1, 1, 1]", "[1]",
         "\"Left\" (0,0,1,1); \"Center\" (1,0,1,1); \"Right\" (2,0,1,1)"},
        {"two-thirds", "Two-Thirds", "Classic", "[1, 1, 1]", "[1]",
         "\"Left Two-Thirds\" (0,0,2,1); \"Right Third\" (2,0,1,1); \"Left Third\" (0,0,1,1); \"Right Two-Thirds\" (1,0,2,1)"},
        {"classic-60-40", "60 / 40", "Classic", "[60, 40]", "[1]",
         "\"Left 60\" (0,0,1,1); \"Right 40\" (1,0,1,1); \"Full\" (0,0,2,1)"},
        {"classic-top-bottom", "Top / Bottom", "Classic", "[1]", "[1, 1]",
         "none"},
        {"classic-quarters", "Quarters", "Classic", "[1, 1]", "[1, 1]",
         "\"Top Left\" (0,0,1,1); \"Top Right\" (1,0,1,1); \"Bottom Left\" (0,1,1,1); \"Bottom Right\" (1,1,1,1); \"Left\" (0,0,1,2); \"Right\" (1,0,1,2)"},
        {"portrait-halves", "Top / Bottom", "Portrait", "[1]", "[1, 1]",
         "\"Top\" (0,0,1,1); \"Bottom\" (0,1,1,1); \"Full\" (0,0,1,2)"},
        {"portrait-3rows", "3 Rows", "Portrait", "[1]", "[1, 1, 1]",
         "\"Top\" (0,0,1,1); \"Middle\" (0,1,1,1); \"Bottom\" (0,2,1,1); \"Top Two-Thirds\" (0,0,1,2); \"Bottom Two-Thirds\" (0,1,1,2)"},
        {"portrait-main-bottom", "Main + Bottom Strip", "Portrait", "[1]", "[2, 1]",
         "\"Main\" (0,0,1,1); \"Bottom\" (0,1,1,1)"},
};

TEST(GridTemplatesTest, AllBuiltInGridsExactlyAsTabled) {
    const auto& all = GridTemplates::all();
    ASSERT_EQ(all.size(), kTable.size());
    ASSERT_EQ(all.size(), 24u);
    for (size_t i = 0; i < kTable.size(); ++i) {
        const Row& row = kTable[i];
        const GridSpec& g = all[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(g.id, row.id);
        EXPECT_EQ(g.name, row.name);
        EXPECT_EQ(g.family, row.family);
        EXPECT_EQ(weights(g.columns), row.columns);
        EXPECT_EQ(weights(g.rows), row.rows);
        EXPECT_EQ(zones(g), row.zones);
        EXPECT_EQ(g.gap, 0);
        EXPECT_EQ(g.margin, 0);
    }
}

TEST(GridTemplatesTest, IdentifiersAreUniqueAndZonesLieInsideTheirGrids) {
    std::set<std::string> ids;
    for (const auto& g : GridTemplates::all()) {
        SCOPED_TRACE(g.id);
        EXPECT_TRUE(ids.insert(g.id).second);
        for (const auto& z : g.zones()) {
            EXPECT_GE(z.cells.col, 0);
            EXPECT_GE(z.cells.row, 0);
            EXPECT_GE(z.cells.colSpan, 1);
            EXPECT_GE(z.cells.rowSpan, 1);
            EXPECT_LT(z.cells.lastCol(), g.columnCount());
            EXPECT_LT(z.cells.lastRow(), g.rowCount());
        }
    }
}

TEST(GridTemplatesTest, FamiliesInMenuOrder) {
    EXPECT_EQ(GridTemplates::families(), (std::vector<std::string>{"Ultrawide", "Large 4K", "Classic", "Portrait"}));
    std::set<std::string> used;
    for (const auto& g : GridTemplates::all()) used.insert(g.family);
    EXPECT_EQ(used, (std::set<std::string>{"Ultrawide", "Large 4K", "Classic", "Portrait"}));
}

TEST(GridTemplatesTest, CellGridsNameTheirCellsByPosition) {
    auto zonesOf = [](const char* id) {
        std::vector<std::string> names;
        for (const auto& z : GridTemplates::grid(id)->zones()) names.push_back(z.name);
        return names;
    };
    EXPECT_EQ(zonesOf("classic-top-bottom"), (std::vector<std::string>{"Top", "Bottom"}));
    EXPECT_EQ(zonesOf("uw-2x3"),
              (std::vector<std::string>{"Top Left", "Top Center", "Top Right", "Bottom Left", "Bottom Center",
                                        "Bottom Right"}));
}

TEST(GridTemplatesTest, LookUpFindsBuiltInThenScreenFittedIdentifiers) {
    EXPECT_EQ(GridTemplates::grid("halves")->name, "Halves");
    EXPECT_EQ(GridTemplates::grid("portrait-halves")->family, "Portrait");
    auto fitted = GridTemplates::grid("auto-grid-3x2");
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(fitted->family, "For This Screen");
    for (const char* unknown : {"", "Halves", "halves ", "custom-12345678", "auto-cols-9"})
        EXPECT_FALSE(GridTemplates::grid(unknown).has_value()) << unknown;
}

} // namespace
} // namespace qb
