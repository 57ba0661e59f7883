#pragma once
// The miniature at the start of each row of the grid editor's zone list: every block of
// the draft grid as a small rectangle, the zone's blocks lit. Gap and margin are the
// thumbnail's own 1.5 points whatever the grid's are.
#include "Platform/Types.h"
#include "WindowCore/GridSpec.h"

#include <vector>

namespace qb {

struct ZoneThumbnail {
    GridSpec spec;
    CellRange cells;
    // The monitor's width ÷ height; the drawing fills whatever size it is given.
    double aspect = 1;

    static constexpr double kSpacing = 1.5;
    static constexpr double kCornerRadius = 3;  // of the background

    struct Cell {
        Block block;
        Rect frame;  // origin top-left, y down
        bool lit = false;
        bool operator==(const Cell&) const = default;
    };
    // Every cell, rows outer; lit when the zone's range contains it. A grid without cells
    // or beyond the cell bound gives none.
    std::vector<Cell> cellRects(Size view) const { return cellRects(spec, cells, view); }
    // The same for any grid and range, without a copy of the grid.
    static std::vector<Cell> cellRects(const GridSpec& spec, const CellRange& cells, Size view);
};

} // namespace qb
