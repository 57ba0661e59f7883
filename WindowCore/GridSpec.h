#pragma once
// The grid model: grids, cell ranges, zones, blocks, and the frames of zones in an area.
#include "Platform/Types.h"
#include "WindowCore/JsonFwd.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class UUIDSource;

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

    // The most gap and margin the grid editor offers, in points.
    static constexpr double kMaxGap = 40, kMaxMargin = 60;

    bool operator==(const GridSpec&) const = default;

    int64_t columnCount() const { return static_cast<int64_t>(columns.size()); }
    int64_t rowCount() const { return static_cast<int64_t>(rows.size()); }
    // Columns × rows; a grid of more cells than CellRange::kMaxBlocks (only a hand-edited
    // file holds one) has no cell zones and no cell names, so that its zones stay bounded.
    bool hasTooManyCells() const;
    // explicitZones when not empty, otherwise one zone per cell, rows outer (none when the
    // grid has too many cells).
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

    // ---- Editing (the grid editor changes a working copy through these) ----
    static constexpr int64_t maxColumns = 8;
    static constexpr int64_t maxRows = 6;
    // The smallest share of the whole a column or row keeps when a divider is moved.
    static constexpr double minimumSegment = 0.05;
    static constexpr const char* customPrefix = "custom-";
    static constexpr const char* customFamily = "Custom";

    // Resizes to max(1, min(n, 8)) columns (6 rows); new weights are the mean of the old
    // ones. Zones are cleaned afterwards. Leaves the grid unchanged when that mean is not a
    // positive finite number (weights from a file may sum to infinity): the grid could not
    // be saved.
    void setColumnCount(int64_t n);
    void setRowCount(int64_t n);
    void equalizeColumns();
    void equalizeRows();
    // Whole-number percentages, halves away from zero; they need not add up to 100.
    std::vector<int64_t> columnPercents() const;
    std::vector<int64_t> rowPercents() const;
    // Moves the divider after column (row) i to p (0..1 of the whole); every weight of that
    // list becomes a percentage with one decimal. Leaves the grid unchanged when no divider
    // is there, or when the move would store a weight of 0 or less.
    void moveColumnDivider(int64_t i, double p);
    void moveRowDivider(int64_t i, double p);
    // Drops explicit zones that start outside the grid, clamps the rest into it and removes
    // later zones whose cells repeat an earlier one.
    void sanitizeZones();
    bool usesCellZones() const;
    // On: one zone per cell. Off: the per-cell zones become an explicit, editable list.
    void setCellZones(bool on);
    // Index of the first zone with exactly these cells; a new zone (named by the range
    // unless a name is given) is appended when there is none.
    size_t addZone(const CellRange& cells, const std::optional<std::string>& name = std::nullopt);
    // Does nothing for an index out of range or when only one zone is left.
    void removeZone(int64_t index);
    void renameZone(int64_t index, const std::string& name);
    void setZoneCells(int64_t index, const CellRange& cells);
    // Swaps zone i with zone i + d when both exist.
    void moveZone(int64_t i, int64_t d);
    // True when the id is a built-in or screen-fitted identifier.
    bool isBuiltIn() const;
    // The custom copy: a new "custom-xxxxxxxx" id unless the grid already is a custom one,
    // " (edited)" after a built-in grid's name unless a new name is given, family "Custom".
    GridSpec editableCopy(UUIDSource& uuids, const std::optional<std::string>& newName = std::nullopt) const;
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
// The edges of a grid in an area, for framing many ranges: each frame then costs the same
// whatever the grid's size.
struct Edges {
    std::vector<Span> columns;
    std::vector<Span> rows;
};
Edges edges(const GridSpec& grid, const Rect& area);
Rect frame(const CellRange& range, const Edges& edges, const Rect& area);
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
