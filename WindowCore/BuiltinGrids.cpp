#include "WindowCore/BuiltinGrids.h"

#include "WindowCore/ScreenGrids.h"

namespace qb::GridTemplates {

namespace {

GridSpec make(const char* id, const char* name, const char* family, std::vector<double> columns,
              std::vector<double> rows, std::vector<Zone> zones = {}) {
    GridSpec g;
    g.id = id;
    g.name = name;
    g.family = family;
    g.columns = std::move(columns);
    g.rows = std::move(rows);
    g.gap = 0;
    g.margin = 0;
    g.explicitZones = std::move(zones);
    return g;
}

Zone z(const char* name, int64_t col, int64_t row, int64_t colSpan, int64_t rowSpan) {
    return Zone{name, CellRange{col, row, colSpan, rowSpan}};
}

// Zone order matters: it decides what "zone n" means for each grid.
std::vector<GridSpec> build() {
    const char* uw = "Ultrawide";
    const char* k4 = "Large 4K";
    const char* classic = "Classic";
    const char* portrait = "Portrait";
    return {
        make("uw-25-50-25", "25 / 50 / 25", uw, {1, 2, 1}, {1},
             {z("Center", 1, 0, 1, 1), z("Left", 0, 0, 1, 1), z("Right", 2, 0, 1, 1), z("Left + Center", 0, 0, 2, 1),
              z("Center + Right", 1, 0, 2, 1)}),
        make("uw-3col", "3 Columns", uw, {1, 1, 1}, {1},
             {z("Left", 0, 0, 1, 1), z("Center", 1, 0, 1, 1), z("Right", 2, 0, 1, 1),
              z("Left Two-Thirds", 0, 0, 2, 1), z("Right Two-Thirds", 1, 0, 2, 1)}),
        make("uw-4col", "4 Columns", uw, {1, 1, 1, 1}, {1},
             {z("Column 1", 0, 0, 1, 1), z("Column 2", 1, 0, 1, 1), z("Column 3", 2, 0, 1, 1),
              z("Column 4", 3, 0, 1, 1), z("Middle Half", 1, 0, 2, 1), z("Left Half", 0, 0, 2, 1),
              z("Right Half", 2, 0, 2, 1)}),
        make("uw-2x3", "2 × 3 Grid", uw, {1, 1, 1}, {1, 1}),
        make("uw-center-stacks", "Center Focus + Side Stacks", uw, {1, 2, 1}, {1, 1},
             {z("Center", 1, 0, 1, 2), z("Left Top", 0, 0, 1, 1), z("Left Bottom", 0, 1, 1, 1),
              z("Right Top", 2, 0, 1, 1), z("Right Bottom", 2, 1, 1, 1), z("Left", 0, 0, 1, 2),
              z("Right", 2, 0, 1, 2)}),
        make("uw-20-60-20", "20 / 60 / 20 Focus", uw, {1, 3, 1}, {1},
             {z("Center", 1, 0, 1, 1), z("Left", 0, 0, 1, 1), z("Right", 2, 0, 1, 1), z("Left + Center", 0, 0, 2, 1),
              z("Center + Right", 1, 0, 2, 1)}),
        make("uw-golden", "Golden 38 / 62", uw, {38, 62}, {1},
             {z("Wide Right", 1, 0, 1, 1), z("Narrow Left", 0, 0, 1, 1), z("Full", 0, 0, 2, 1)}),
        make("uw-3-stack", "3 Columns + Stacked Right", uw, {1, 1, 1}, {1, 1},
             {z("Left", 0, 0, 1, 2), z("Center", 1, 0, 1, 2), z("Right Top", 2, 0, 1, 1),
              z("Right Bottom", 2, 1, 1, 1), z("Right", 2, 0, 1, 2), z("Left + Center", 0, 0, 2, 2)}),
        make("4k-quadrants", "2 × 2 Quadrants", k4, {1, 1}, {1, 1},
             {z("Top Left", 0, 0, 1, 1), z("Top Right", 1, 0, 1, 1), z("Bottom Left", 0, 1, 1, 1),
              z("Bottom Right", 1, 1, 1, 1), z("Left", 0, 0, 1, 2), z("Right", 1, 0, 1, 2), z("Top", 0, 0, 2, 1),
              z("Bottom", 0, 1, 2, 1)}),
        make("4k-3x2", "3 × 2 Grid", k4, {1, 1, 1}, {1, 1}),
        make("4k-main-sidebar", "Main + Sidebar", k4, {3, 1}, {1, 1},
             {z("Main", 0, 0, 1, 2), z("Sidebar Top", 1, 0, 1, 1), z("Sidebar Bottom", 1, 1, 1, 1),
              z("Sidebar", 1, 0, 1, 2)}),
        make("4k-3x3", "3 × 3 Grid", k4, {1, 1, 1}, {1, 1, 1}),
        make("4k-sidebar-main", "Sidebar + Main", k4, {1, 3}, {1, 1},
             {z("Main", 1, 0, 1, 2), z("Sidebar Top", 0, 0, 1, 1), z("Sidebar Bottom", 0, 1, 1, 1),
              z("Sidebar", 0, 0, 1, 2)}),
        make("4k-center-quarters", "Center + Corner Stacks", k4, {1, 2, 1}, {1, 1},
             {z("Center", 1, 0, 1, 2), z("Left Top", 0, 0, 1, 1), z("Left Bottom", 0, 1, 1, 1),
              z("Right Top", 2, 0, 1, 1), z("Right Bottom", 2, 1, 1, 1)}),
        make("4k-4col", "4 Columns", k4, {1, 1, 1, 1}, {1},
             {z("Column 1", 0, 0, 1, 1), z("Column 2", 1, 0, 1, 1), z("Column 3", 2, 0, 1, 1),
              z("Column 4", 3, 0, 1, 1), z("Left Half", 0, 0, 2, 1), z("Right Half", 2, 0, 2, 1),
              z("Middle Half", 1, 0, 2, 1)}),
        make("halves", "Halves", classic, {1, 1}, {1},
             {z("Left", 0, 0, 1, 1), z("Right", 1, 0, 1, 1), z("Full", 0, 0, 2, 1)}),
        make("thirds", "Thirds", classic, {1, 1, 1}, {1},
             {z("Left", 0, 0, 1, 1), z("Center", 1, 0, 1, 1), z("Right", 2, 0, 1, 1)}),
        make("two-thirds", "Two-Thirds", classic, {1, 1, 1}, {1},
             {z("Left Two-Thirds", 0, 0, 2, 1), z("Right Third", 2, 0, 1, 1), z("Left Third", 0, 0, 1, 1),
              z("Right Two-Thirds", 1, 0, 2, 1)}),
        make("classic-60-40", "60 / 40", classic, {60, 40}, {1},
             {z("Left 60", 0, 0, 1, 1), z("Right 40", 1, 0, 1, 1), z("Full", 0, 0, 2, 1)}),
        make("classic-top-bottom", "Top / Bottom", classic, {1}, {1, 1}),
        make("classic-quarters", "Quarters", classic, {1, 1}, {1, 1},
             {z("Top Left", 0, 0, 1, 1), z("Top Right", 1, 0, 1, 1), z("Bottom Left", 0, 1, 1, 1),
              z("Bottom Right", 1, 1, 1, 1), z("Left", 0, 0, 1, 2), z("Right", 1, 0, 1, 2)}),
        make("portrait-halves", "Top / Bottom", portrait, {1}, {1, 1},
             {z("Top", 0, 0, 1, 1), z("Bottom", 0, 1, 1, 1), z("Full", 0, 0, 1, 2)}),
        make("portrait-3rows", "3 Rows", portrait, {1}, {1, 1, 1},
             {z("Top", 0, 0, 1, 1), z("Middle", 0, 1, 1, 1), z("Bottom", 0, 2, 1, 1), z("Top Two-Thirds", 0, 0, 1, 2),
              z("Bottom Two-Thirds", 0, 1, 1, 2)}),
        make("portrait-main-bottom", "Main + Bottom Strip", portrait, {1}, {2, 1},
             {z("Main", 0, 0, 1, 1), z("Bottom", 0, 1, 1, 1)}),
    };
}

} // namespace

const std::vector<GridSpec>& all() {
    static const std::vector<GridSpec> grids = build();
    return grids;
}

const std::vector<std::string>& families() {
    static const std::vector<std::string> list{"Ultrawide", "Large 4K", "Classic", "Portrait"};
    return list;
}

std::optional<GridSpec> grid(const std::string& id) {
    for (const auto& g : all())
        if (g.id == id) return g;
    return ScreenSuggestions::grid(id);
}

} // namespace qb::GridTemplates
