#include "WindowCore/DragSnap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb::DragSnap {

std::optional<std::pair<int64_t, int64_t>> cellAt(const GridSpec& grid, Point point, const Rect& rect) {
    if (!rect.contains(point)) return std::nullopt;
    const double m = grid.margin;
    double fx = (point.x - rect.minX() - m) / std::max(1.0, rect.width() - 2 * m);
    double fy = (rect.maxY() - m - point.y) / std::max(1.0, rect.height() - 2 * m);
    fx = std::min(std::max(fx, 0.0), 0.9999);
    fy = std::min(std::max(fy, 0.0), 0.9999);
    return grid.cellAt(fx, fy);
}

std::optional<CellRange> zoneAt(const GridSpec& grid, Point point, const Rect& rect) {
    const auto cell = cellAt(grid, point, rect);
    if (!cell) return std::nullopt;
    if (const auto index = grid.zoneAt(cell->first, cell->second)) return grid.zones()[*index].cells;
    return CellRange{cell->first, cell->second, 1, 1};
}

namespace {
// The last column or row of a non-empty range, held at the largest number on overflow.
int64_t lastOf(int64_t first, int64_t span) {
    const int64_t extra = span - 1;
    if (first > std::numeric_limits<int64_t>::max() - extra) return std::numeric_limits<int64_t>::max();
    return first + extra;
}
int64_t spanOf(int64_t first, int64_t last) {
    const __int128 n = static_cast<__int128>(last) - first + 1;
    return n > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(n);
}
} // namespace

CellRange span(const std::optional<CellRange>& anchor, const CellRange& current) {
    if (!anchor) return current;
    // The bounding range of both ranges' cells, worked out from their corners: a range
    // with a span below 1 has no cells.
    bool any = false;
    int64_t minCol = 0, minRow = 0, maxCol = 0, maxRow = 0;
    for (const CellRange* r : {&*anchor, &current}) {
        if (r->colSpan < 1 || r->rowSpan < 1) continue;
        const int64_t lastCol = lastOf(r->col, r->colSpan), lastRow = lastOf(r->row, r->rowSpan);
        if (!any) {
            minCol = r->col, minRow = r->row, maxCol = lastCol, maxRow = lastRow;
            any = true;
        } else {
            minCol = std::min(minCol, r->col);
            minRow = std::min(minRow, r->row);
            maxCol = std::max(maxCol, lastCol);
            maxRow = std::max(maxRow, lastRow);
        }
    }
    if (!any) return current;
    return {minCol, minRow, spanOf(minCol, maxCol), spanOf(minRow, maxRow)};
}

std::optional<size_t> frameIndex(const std::vector<Rect>& frames, const Rect& rect, double tolerance) {
    for (size_t i = 0; i < frames.size(); ++i) {
        const Rect& f = frames[i];
        if (std::fabs(f.minX() - rect.minX()) <= tolerance && std::fabs(f.maxX() - rect.maxX()) <= tolerance &&
            std::fabs(f.minY() - rect.minY()) <= tolerance && std::fabs(f.maxY() - rect.maxY()) <= tolerance)
            return i;
    }
    return std::nullopt;
}

std::optional<int> zoneNumber(const CellRange& cells, const GridSpec& grid) {
    const auto zones = grid.zones();
    for (size_t i = 0; i < zones.size(); ++i)
        if (zones[i].cells == cells) return static_cast<int>(i) + 1;
    return std::nullopt;
}

} // namespace qb::DragSnap
