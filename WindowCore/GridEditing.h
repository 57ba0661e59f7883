#pragma once
// The operations the grid editor uses to change a working copy of a grid: counts and sizes
// of columns and rows, the zones, their clean-up, and the custom copy of a built-in grid.
// Each acts on the grid it is given and touches nothing else.
#include "Platform/UUIDSource.h"
#include "WindowCore/GridSpec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb::GridEditing {

inline constexpr int64_t maxColumns = 8;
inline constexpr int64_t maxRows = 6;
// The smallest share of the whole a column or row keeps when a divider is moved.
inline constexpr double minimumSegment = 0.05;
inline constexpr const char* kCustomPrefix = "custom-";
inline constexpr const char* kCustomFamily = "Custom";

// Resizes to max(1, min(n, 8)) columns (6 rows); new weights are the mean of the old ones.
// Zones are cleaned afterwards.
void setColumnCount(GridSpec& grid, int64_t n);
void setRowCount(GridSpec& grid, int64_t n);
void equalizeColumns(GridSpec& grid);
void equalizeRows(GridSpec& grid);
// Whole-number percentages, halves away from zero; they need not add up to 100.
std::vector<int64_t> columnPercents(const GridSpec& grid);
std::vector<int64_t> rowPercents(const GridSpec& grid);
// Moves the divider after column (row) i to p (0..1 of the whole); every weight of that
// list becomes a percentage with one decimal. Leaves the grid unchanged when no divider is
// there, or when the move would store a weight of 0 or less.
void moveColumnDivider(GridSpec& grid, int64_t i, double p);
void moveRowDivider(GridSpec& grid, int64_t i, double p);

// Drops explicit zones that start outside the grid, clamps the rest into it and removes
// later zones whose cells repeat an earlier one.
void sanitizeZones(GridSpec& grid);
bool usesCellZones(const GridSpec& grid);
// On: one zone per cell. Off: the per-cell zones become an explicit, editable list.
void setCellZones(GridSpec& grid, bool on);
// Index of the first zone with exactly these cells; a new zone (named by the range unless
// a name is given) is appended when there is none.
size_t addZone(GridSpec& grid, const CellRange& cells, const std::optional<std::string>& name = std::nullopt);
// Does nothing for an index out of range or when only one zone is left.
void removeZone(GridSpec& grid, int64_t index);
void renameZone(GridSpec& grid, int64_t index, const std::string& name);
void setZoneCells(GridSpec& grid, int64_t index, const CellRange& cells);
// Swaps zone i with zone i + d when both exist.
void moveZone(GridSpec& grid, int64_t i, int64_t d);

// True when the id is a built-in or screen-fitted identifier.
bool isBuiltIn(const GridSpec& grid);
// The custom copy: a new "custom-xxxxxxxx" id unless the grid already is a custom one,
// " (edited)" after a built-in grid's name unless a new name is given, family "Custom".
GridSpec editableCopy(const GridSpec& grid, UUIDSource& uuids, const std::optional<std::string>& newName = std::nullopt);

} // namespace qb::GridEditing
