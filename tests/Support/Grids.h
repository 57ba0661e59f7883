#pragma once
// Small grids for the tests of what draws zones.
#include "WindowCore/GridSpec.h"

#include <utility>
#include <vector>

namespace qb::test {

// A grid of weighted columns and rows (rows from the top), no gaps or margins; without
// zones every cell is one.
inline GridSpec grid(std::vector<double> columns, std::vector<double> rows, std::vector<Zone> zones = {}) {
    GridSpec g;
    g.id = "test";
    g.name = "Test";
    g.columns = std::move(columns);
    g.rows = std::move(rows);
    g.explicitZones = std::move(zones);
    return g;
}

// Left and Right of one cell each, and Full over both.
inline GridSpec leftRightFull() {
    return grid({1, 1}, {1}, {{"Left", {0, 0, 1, 1}}, {"Right", {1, 0, 1, 1}}, {"Full", {0, 0, 2, 1}}});
}

} // namespace qb::test
