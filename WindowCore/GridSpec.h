#pragma once
// The grid model: grids, cell ranges, zones, blocks, and the frames of zones in an area.
#include "Platform/Types.h"
#include "WindowCore/Json.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qb {

struct Block {
    int64_t col = 0;
    int64_t row = 0;
    auto operator<=>(const Block&) const = default;

    // True when the set is exactly all cells of its bounding range (false when empty).
    static bool formsRectangle(const std::set<Block>& blocks);
};

struct CellRange {
    int64_t col = 0;
    int64_t row = 0;
    int64_t colSpan = 1;
    int64_t rowSpan = 1;

    auto operator<=>(const CellRange&) const = default;

    int64_t lastCol() const { return col + colSpan - 1; }
    int64_t lastRow() const { return row + rowSpan - 1; }
    bool contains(int64_t c, int64_t r) const;
    std::set<Block> blocks() const;
    static std::optional<CellRange> bounding(const std::set<Block>& blocks);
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
    std::string cellName(int64_t col, int64_t row) const;
    std::vector<std::string> cellNames() const;
    std::string rangeName(const CellRange& range) const;
    std::vector<double> columnDividers() const;
    std::vector<double> rowDividers() const;
    std::pair<int64_t, int64_t> cellAt(double fx, double fy) const;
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
// Columns left to right as (start x, end x).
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
