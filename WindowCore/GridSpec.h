#pragma once
// The grid model: grids, cell ranges, zones, blocks, and the frames of zones in an area.
#include "Platform/Types.h"
#include "WindowCore/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qb {

struct GridSpec;

struct Block {
    int64_t col = 0;
    int64_t row = 0;
    auto operator<=>(const Block&) const = default;

    // True when the set is exactly all cells of its bounding range (false when empty).
    static bool formsRectangle(const std::set<Block>& blocks);
};

// Ranges read from a file are not validated: spans may be below 1, huge, or reach outside
// the grid. Every operation here stays defined (and bounded) for such ranges.
struct CellRange {
    int64_t col = 0;
    int64_t row = 0;
    int64_t colSpan = 1;
    int64_t rowSpan = 1;

    auto operator<=>(const CellRange&) const = default;

    // Saturating, so that absurd values from a file cannot overflow.
    int64_t lastCol() const { return lastIndex(col, colSpan); }
    int64_t lastRow() const { return lastIndex(row, rowSpan); }
    // False for every cell when a span is below 1.
    bool contains(int64_t c, int64_t r) const;
    // All cells of the range. A range of more than kMaxBlocks cells (only a damaged file
    // holds one) gives the empty set rather than exhausting memory; spans below 1 give none.
    std::set<Block> blocks() const;
    // The cells of the range that lie inside the grid; bounded by the grid's own size.
    std::set<Block> blocks(const GridSpec& grid) const;
    static std::optional<CellRange> bounding(const std::set<Block>& blocks);

    static constexpr int64_t kMaxBlocks = 1 << 16;

private:
    static int64_t lastIndex(int64_t start, int64_t span) {
        int64_t last;
        if (__builtin_add_overflow(start, span - 1, &last))
            return span > 0 ? INT64_MAX : INT64_MIN;
        return last;
    }
};

struct Zone {
    std::string name;
    CellRange cells;
    bool operator==(const Zone&) const = default;
};

struct GridSpec {
    std::string id;
    std::string name;
    std::string family;
    std::vector<double> columns;
    std::vector<double> rows;
    double gap = 0;
    double margin = 0;
    std::vector<Zone> explicitZones;

    bool operator==(const GridSpec&) const = default;

    int64_t columnCount() const { return static_cast<int64_t>(columns.size()); }
    int64_t rowCount() const { return static_cast<int64_t>(rows.size()); }
    // explicitZones when not empty, otherwise one zone per cell, rows outer.
    std::vector<Zone> zones() const;
    // Position name of a cell; an index outside the grid is numbered ("Column 5").
    std::string cellName(int64_t col, int64_t row) const;
    std::vector<std::string> cellNames() const;
    // A range that is not inside the grid frames to the whole area, so it is named like
    // the whole grid (the empty string for a grid without cells).
    std::string rangeName(const CellRange& range) const;
    std::vector<double> columnDividers() const;
    std::vector<double> rowDividers() const;
    std::pair<int64_t, int64_t> cellAt(double fx, double fy) const;
    // The smallest zone holding the cell, the earlier one on equal areas.
    std::optional<size_t> zoneAt(int64_t col, int64_t row) const;
};

void to_json(json::Json& j, const CellRange& r);
void from_json(const json::Json& j, CellRange& r);
void to_json(json::Json& j, const Zone& z);
void from_json(const json::Json& j, Zone& z);
void to_json(json::Json& j, const Block& b);
void from_json(const json::Json& j, Block& b);
void to_json(json::Json& j, const GridSpec& g);
void from_json(const json::Json& j, GridSpec& g);

// Zone frames inside an area R (a display's visible frame, screen coordinates, y up).
namespace GridLayout {
inline constexpr double kMatchTolerance = 12;

struct Span {
    double start = 0;
    double end = 0;
};
// Columns left to right as (start x, end x). Empty when there are no columns or their weights
// sum to 0 or less. Margins and gaps wider than the area leave zero-size columns, never
// negative ones (the same for rows).
std::vector<Span> columnEdges(const GridSpec& grid, const Rect& area);
// Rows top first as (top y, bottom y).
std::vector<Span> rowEdges(const GridSpec& grid, const Rect& area);
Rect frame(const CellRange& range, const GridSpec& grid, const Rect& area);
inline Rect frame(const Zone& zone, const GridSpec& grid, const Rect& area) { return frame(zone.cells, grid, area); }
std::optional<size_t> zoneIndex(const Rect& frame, const GridSpec& grid, const Rect& area,
                                double tolerance = kMatchTolerance);
CellRange cellsCovering(const Rect& frame, const GridSpec& grid, const Rect& area);
} // namespace GridLayout

} // namespace qb

template <>
struct std::hash<qb::Block> {
    size_t operator()(const qb::Block& b) const;
};
template <>
struct std::hash<qb::CellRange> {
    size_t operator()(const qb::CellRange& r) const;
};
template <>
struct std::hash<qb::GridSpec> {
    size_t operator()(const qb::GridSpec& g) const;
};
