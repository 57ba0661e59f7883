#pragma once
// Pictures of a grid in a view: the grid layout works with y growing upward, views draw
// with y growing downward from their top-left corner. Shared by every miniature and by
// the grid editor's canvas.
#include "Platform/Types.h"
#include "WindowCore/GridSpec.h"

#include <vector>

namespace qb::GridPicture {

// The grid with its own gap and margin replaced; weights and zones as they are.
GridSpec withSpacing(GridSpec grid, double gap, double margin);
// The frame of the range in a view of the size (origin top-left, y down), from
// `GridLayout.frame` in (0, 0, width, height): (minX, height − maxY, width, height).
Rect frame(const CellRange& range, const GridSpec& grid, Size view);
// True when the grid has at least one cell and no more cells than a range may list
// (`CellRange::kMaxBlocks`): larger grids come only from a damaged file, and their cells
// are not drawn one by one.
bool drawsCells(const GridSpec& grid);
// The edges of every column (left, right) and row (top, bottom) in a view of the size,
// top-down and rounded as `frame` has them for single cells, worked out once. Weights
// that sum to nothing frame every range to the whole view: then each column spans the
// whole width and each row the whole height.
struct Edge {
    double start = 0;
    double end = 0;
};
struct Edges {
    std::vector<Edge> columns;
    std::vector<Edge> rows;
};
Edges edges(const GridSpec& grid, Size view);
// The frame of every cell in a view of the size, rows outer, each equal to `frame` of the
// cell's 1 × 1 range; the edges are worked out once. None unless `drawsCells`.
struct CellFrame {
    Block block;
    Rect frame;
};
std::vector<CellFrame> cellFrames(const GridSpec& grid, Size view);

} // namespace qb::GridPicture
