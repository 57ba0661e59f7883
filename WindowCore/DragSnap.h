#pragma once
// Geometry of drag to snap: the cell and zone under the pointer, spans, frame matches.
#include "Platform/Types.h"
#include "WindowCore/GridSpec.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qb::DragSnap {

// (column, row) under the point, with the grid laid out in rect; none outside rect.
std::optional<std::pair<int64_t, int64_t>> cellAt(const GridSpec& grid, Point point, const Rect& rect);
// The cells of the smallest zone under the point, or the single cell when none covers it.
std::optional<CellRange> zoneAt(const GridSpec& grid, Point point, const Rect& rect);
// The smallest range covering both.
CellRange span(const std::optional<CellRange>& anchor, const CellRange& current);
// The first frame whose four edges each lie within tolerance of rect's.
std::optional<size_t> frameIndex(const std::vector<Rect>& frames, const Rect& rect, double tolerance);
// 1-based number of the first zone whose cells are exactly these.
std::optional<int> zoneNumber(const CellRange& cells, const GridSpec& grid);

} // namespace qb::DragSnap
