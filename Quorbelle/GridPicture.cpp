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

Edges edges(const GridSpec& grid, Size view) {
    const Rect area(0, 0, view.width, view.height);
    const auto columns = GridLayout::columnEdges(grid, area);
    const auto rows = GridLayout::rowEdges(grid, area);
    const bool whole = columns.size() != static_cast<size_t>(grid.columnCount()) ||
                       rows.size() != static_cast<size_t>(grid.rowCount());
    Edges out;
    out.columns.reserve(static_cast<size_t>(grid.columnCount()));
    out.rows.reserve(static_cast<size_t>(grid.rowCount()));
    for (int64_t c = 0; c < grid.columnCount(); ++c) {
        if (whole) out.columns.push_back({0, view.width});
        else out.columns.push_back({std::round(columns[size_t(c)].start), std::round(columns[size_t(c)].end)});
    }
    for (int64_t r = 0; r < grid.rowCount(); ++r) {
        // Rows run from their top down in the layout's upward space.
        if (whole) out.rows.push_back({0, view.height});
        else out.rows.push_back({view.height - std::round(rows[size_t(r)].start), view.height - std::round(rows[size_t(r)].end)});
    }
    return out;
}

std::vector<CellFrame> cellFrames(const GridSpec& grid, Size view) {
    std::vector<CellFrame> result;
    if (!drawsCells(grid)) return result;
    const Edges e = edges(grid, view);
    result.reserve(static_cast<size_t>(grid.columnCount() * grid.rowCount()));
    for (int64_t r = 0; r < grid.rowCount(); ++r)
        for (int64_t c = 0; c < grid.columnCount(); ++c) {
            const Edge& col = e.columns[size_t(c)];
            const Edge& row = e.rows[size_t(r)];
            result.push_back({{c, r}, Rect(col.start, row.start, col.end - col.start, row.end - row.start)});
        }
    return result;
}

} // namespace qb::GridPicture
