#include "Quorbelle/GridPicture.h"

#include <cmath>

namespace qb::GridPicture {

GridSpec withSpacing(GridSpec grid, double gap, double margin) {
    grid.gap = gap;
    grid.margin = margin;
    return grid;
}

Rect frame(const CellRange& range, const GridSpec& grid, Size view) {
    Rect r = GridLayout::frame(range, grid, Rect(0, 0, view.width, view.height));
    return Rect(r.minX(), view.height - r.maxY(), r.width(), r.height());
}

bool drawsCells(const GridSpec& grid) {
    const int64_t columns = grid.columnCount(), rows = grid.rowCount();
    if (columns < 1 || rows < 1) return false;
    return columns <= CellRange::kMaxBlocks && rows <= CellRange::kMaxBlocks / columns;
}

std::vector<CellFrame> cellFrames(const GridSpec& grid, Size view) {
    std::vector<CellFrame> result;
    if (!drawsCells(grid)) return result;
    const Rect area(0, 0, view.width, view.height);
    const auto columns = GridLayout::columnEdges(grid, area);
    const auto rows = GridLayout::rowEdges(grid, area);
    // Weights that sum to 0 or less give no edges: every range then frames to the whole
    // area, as `GridLayout.frame` has it.
    const bool whole = columns.size() != static_cast<size_t>(grid.columnCount()) ||
                       rows.size() != static_cast<size_t>(grid.rowCount());
    result.reserve(static_cast<size_t>(grid.columnCount() * grid.rowCount()));
    for (int64_t r = 0; r < grid.rowCount(); ++r)
        for (int64_t c = 0; c < grid.columnCount(); ++c) {
            if (whole) {
                result.push_back({{c, r}, area});
                continue;
            }
            const auto& col = columns[static_cast<size_t>(c)];
            const auto& row = rows[static_cast<size_t>(r)];
            // The same rounding as the layout's, then turned top-down.
            double x0 = std::round(col.start), x1 = std::round(col.end);
            double top = std::round(row.start), bottom = std::round(row.end);
            result.push_back({{c, r}, Rect(x0, view.height - top, x1 - x0, top - bottom)});
        }
    return result;
}

} // namespace qb::GridPicture
