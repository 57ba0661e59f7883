#pragma once
// Small grids for the views' tests.
#include "WindowCore/GridSpec.h"

#include <string>
#include <utility>
#include <vector>

namespace qb::test {

inline GridSpec grid(std::vector<double> columns, std::vector<double> rows, double gap = 0, double margin = 0,
                     std::vector<Zone> zones = {}, std::string id = "custom-test") {
    GridSpec g;
    g.id = std::move(id);
    g.name = "Test";
    g.family = "Custom";
    g.columns = std::move(columns);
    g.rows = std::move(rows);
    g.gap = gap;
    g.margin = margin;
    g.explicitZones = std::move(zones);
    return g;
}

// Equal weights: n columns, m rows.
inline GridSpec equalGrid(size_t columns, size_t rows, double gap = 0, double margin = 0) {
    return grid(std::vector<double>(columns, 1.0), std::vector<double>(rows, 1.0), gap, margin);
}

// Left and Right of one cell each, and Full over both.
inline GridSpec leftRightFull() {
    return grid({1, 1}, {1}, 0, 0, {{"Left", {0, 0, 1, 1}}, {"Right", {1, 0, 1, 1}}, {"Full", {0, 0, 2, 1}}});
}

} // namespace qb::test
