#include "WindowCore/GridSpec.h"
#include "WindowCore/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb {

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Differences of indices read from a file may not fit in 64 bits; saturate instead.
int64_t spanBetween(int64_t first, int64_t last) {
    int64_t d;
    if (__builtin_sub_overflow(last, first, &d) || d == kInt64Max) return kInt64Max;
    return d + 1;
}

__int128 area(const CellRange& r) {
    return static_cast<__int128>(r.colSpan) * static_cast<__int128>(r.rowSpan);
}

// Inside the grid's cells: the ranges the system itself produces, and nothing else.
bool insideGrid(const CellRange& r, int64_t columnCount, int64_t rowCount) {
    return r.col >= 0 && r.row >= 0 && r.colSpan >= 1 && r.rowSpan >= 1 && r.lastCol() < columnCount &&
           r.lastRow() < rowCount;
}

std::vector<double> dividers(const std::vector<double>& weights) {
    double sum = 0;
    for (double w : weights) sum += w;
    if (weights.size() < 2 || !(sum > 0)) return {};
    std::vector<double> result;
    result.reserve(weights.size() - 1);
    double running = 0;
    for (size_t k = 0; k + 1 < weights.size(); ++k) {
        running += weights[k];
        result.push_back(running / sum);
    }
    return result;
}

// Index of the first divider strictly greater than f; past the last divider, the last
// column or row (0 when there are no dividers).
int64_t indexAt(const std::vector<double>& dividers, double f) {
    auto it = std::find_if(dividers.begin(), dividers.end(), [f](double d) { return d > f; });
    return static_cast<int64_t>(it - dividers.begin());
}

// Splits a length among the weights: each piece runs (start, end) from `first` on, with
// `gap` between pieces; the margins and gaps come out of `length` first.
std::vector<GridLayout::Span> split(const std::vector<double>& weights, double first, double length,
                                    double margin, double gap) {
    double sum = 0;
    for (double w : weights) sum += w;
    if (weights.empty() || !(sum > 0)) return {};
    double n = static_cast<double>(weights.size());
    // Margins and gaps wider than the area leave nothing, never a negative length.
    double available = std::max(0.0, length - (margin + margin) - (n - 1) * gap);
    std::vector<GridLayout::Span> result;
    result.reserve(weights.size());
    double x = first;
    for (double w : weights) {
        double size = w / sum * available;
        double end = x + size;
        result.push_back({x, end});
        x = end + gap;
    }
    return result;
}

// 1-based number of an index, without overflow at the largest index.
std::string ordinal(int64_t index) {
    return index >= 0 ? std::to_string(static_cast<uint64_t>(index) + 1) : std::to_string(index + 1);
}

bool validFor(const CellRange& r, const std::vector<GridLayout::Span>& columns,
              const std::vector<GridLayout::Span>& rows) {
    return insideGrid(r, static_cast<int64_t>(columns.size()), static_cast<int64_t>(rows.size()));
}

Rect frameFromEdges(const CellRange& r, const std::vector<GridLayout::Span>& columns,
                    const std::vector<GridLayout::Span>& rows, const Rect& area) {
    if (!validFor(r, columns, rows)) return area;
    double x0 = std::round(columns[static_cast<size_t>(r.col)].start);
    double x1 = std::round(columns[static_cast<size_t>(r.lastCol())].end);
    double y1 = std::round(rows[static_cast<size_t>(r.row)].start);      // top
    double y0 = std::round(rows[static_cast<size_t>(r.lastRow())].end);  // bottom
    return {x0, y0, x1 - x0, y1 - y0};
}

// Pieces whose centre lies in [lo, hi]; when none does, the one whose centre is nearest
// `mid` (the lower index on equal distances; index 0 when there are no pieces).
std::pair<int64_t, int64_t> covered(const std::vector<GridLayout::Span>& pieces, double lo, double hi,
                                    double mid) {
    int64_t first = -1, last = -1;
    for (size_t i = 0; i < pieces.size(); ++i) {
        double centre = (pieces[i].start + pieces[i].end) / 2;
        if (lo <= centre && centre <= hi) {
            if (first < 0) first = static_cast<int64_t>(i);
            last = static_cast<int64_t>(i);
        }
    }
    if (first >= 0) return {first, last};
    int64_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < pieces.size(); ++i) {
        double distance = std::fabs((pieces[i].start + pieces[i].end) / 2 - mid);
        if (distance < bestDistance) {
            best = static_cast<int64_t>(i);
            bestDistance = distance;
        }
    }
    return {best, best};
}

void combine(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

size_t hashDouble(double d) {
    return std::hash<double>{}(d == 0 ? 0.0 : d);  // +0 == −0
}

} // namespace

// ---- Blocks and ranges ----------------------------------------------------------------

bool Block::formsRectangle(const std::set<Block>& blocks) {
    auto range = CellRange::bounding(blocks);
    if (!range) return false;
    // Distinct blocks all inside their bounding range fill it exactly when they are as many
    // as its cells; counting avoids listing a huge range.
    return area(*range) == static_cast<__int128>(blocks.size());
}

bool CellRange::contains(int64_t c, int64_t r) const {
    if (colSpan < 1 || rowSpan < 1 || c < col || r < row) return false;
    // Offsets computed unsigned: exact for any c ≥ col, with no overflow.
    uint64_t dc = static_cast<uint64_t>(c) - static_cast<uint64_t>(col);
    uint64_t dr = static_cast<uint64_t>(r) - static_cast<uint64_t>(row);
    return dc < static_cast<uint64_t>(colSpan) && dr < static_cast<uint64_t>(rowSpan);
}

std::set<Block> CellRange::blocks() const {
    std::set<Block> result;
    if (colSpan < 1 || rowSpan < 1 || area(*this) > kMaxBlocks) return result;
    for (int64_t dr = 0; dr < rowSpan; ++dr) {
        int64_t r;
        if (__builtin_add_overflow(row, dr, &r)) break;
        for (int64_t dc = 0; dc < colSpan; ++dc) {
            int64_t c;
            if (__builtin_add_overflow(col, dc, &c)) break;
            result.insert({c, r});
        }
    }
    return result;
}

std::set<Block> CellRange::blocks(const GridSpec& grid) const {
    std::set<Block> result;
    if (colSpan < 1 || rowSpan < 1) return result;
    int64_t c0 = std::max<int64_t>(col, 0), c1 = std::min(lastCol(), grid.columnCount() - 1);
    int64_t r0 = std::max<int64_t>(row, 0), r1 = std::min(lastRow(), grid.rowCount() - 1);
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) result.insert({c, r});
    return result;
}

std::optional<CellRange> CellRange::bounding(const std::set<Block>& blocks) {
    if (blocks.empty()) return std::nullopt;
    int64_t minC = blocks.begin()->col, maxC = minC;
    int64_t minR = blocks.begin()->row, maxR = minR;
    for (const auto& b : blocks) {
        minC = std::min(minC, b.col);
        maxC = std::max(maxC, b.col);
        minR = std::min(minR, b.row);
        maxR = std::max(maxR, b.row);
    }
    return CellRange{minC, minR, spanBetween(minC, maxC), spanBetween(minR, maxR)};
}

// ---- Grids ----------------------------------------------------------------------------

bool GridSpec::hasTooManyCells() const {
    return static_cast<__int128>(columnCount()) * rowCount() > CellRange::kMaxBlocks;
}

std::vector<Zone> GridSpec::zones() const {
    if (!explicitZones.empty()) return explicitZones;
    if (hasTooManyCells()) return {};
    std::vector<Zone> result;
    result.reserve(columns.size() * rows.size());
    for (int64_t r = 0; r < rowCount(); ++r)
        for (int64_t c = 0; c < columnCount(); ++c) result.push_back({cellName(c, r), {c, r, 1, 1}});
    return result;
}

std::string GridSpec::cellName(int64_t col, int64_t row) const {
    std::string column;
    int64_t nc = columnCount();
    if (nc == 2 && (col == 0 || col == 1)) {
        column = col == 0 ? "Left" : "Right";
    } else if (nc == 3 && col >= 0 && col <= 2) {
        static const char* const words[] = {"Left", "Center", "Right"};
        column = words[col];
    } else if (nc >= 2) {
        column = "Column " + ordinal(col);
    }

    std::string rowWord;
    int64_t nr = rowCount();
    if (nr == 2 && (row == 0 || row == 1)) {
        rowWord = row == 0 ? "Top" : "Bottom";
    } else if (nr >= 2) {
        rowWord = "Row " + ordinal(row);
    }

    if (rowWord.empty()) return column;
    if (column.empty()) return rowWord;
    return rowWord + " " + column;
}

std::vector<std::string> GridSpec::cellNames() const {
    std::vector<std::string> result;
    if (hasTooManyCells()) return result;
    result.reserve(columns.size() * rows.size());
    for (int64_t r = 0; r < rowCount(); ++r)
        for (int64_t c = 0; c < columnCount(); ++c) result.push_back(cellName(c, r));
    return result;
}

std::string GridSpec::rangeName(const CellRange& range) const {
    CellRange named = range;
    if (!insideGrid(range, columnCount(), rowCount())) {
        // Such a range frames to the whole area; name it as the whole grid.
        if (columnCount() == 0 || rowCount() == 0) return "";
        named = {0, 0, columnCount(), rowCount()};
    }
    std::string first = cellName(named.col, named.row);
    if (named.colSpan == 1 && named.rowSpan == 1) return first;
    return first + " – " + cellName(named.lastCol(), named.lastRow());
}

std::vector<double> GridSpec::columnDividers() const { return dividers(columns); }
std::vector<double> GridSpec::rowDividers() const { return dividers(rows); }

std::pair<int64_t, int64_t> GridSpec::cellAt(double fx, double fy) const {
    return {indexAt(columnDividers(), fx), indexAt(rowDividers(), fy)};
}

std::optional<size_t> GridSpec::zoneAt(int64_t col, int64_t row) const {
    std::optional<size_t> best;
    __int128 bestArea = 0;
    auto all = zones();
    for (size_t i = 0; i < all.size(); ++i) {
        const CellRange& cells = all[i].cells;
        if (!cells.contains(col, row)) continue;
        // contains() is false for spans below 1, so the area here is positive and exact.
        __int128 a = area(cells);
        if (!best || a < bestArea) {
            best = i;
            bestArea = a;
        }
    }
    return best;
}

// ---- JSON -----------------------------------------------------------------------------

void to_json(json::Json& j, const CellRange& r) {
    j = json::Json::object();
    j["col"] = r.col;
    j["row"] = r.row;
    j["colSpan"] = r.colSpan;
    j["rowSpan"] = r.rowSpan;
}

void from_json(const json::Json& j, CellRange& r) {
    r.col = json::required<int64_t>(j, "col");
    r.row = json::required<int64_t>(j, "row");
    r.colSpan = json::required<int64_t>(j, "colSpan");
    r.rowSpan = json::required<int64_t>(j, "rowSpan");
}

void to_json(json::Json& j, const Zone& z) {
    j = json::Json::object();
    j["name"] = z.name;
    j["cells"] = json::encodeValue(z.cells);
}

void from_json(const json::Json& j, Zone& z) {
    z.name = json::required<std::string>(j, "name");
    z.cells = json::required<CellRange>(j, "cells");
}

void to_json(json::Json& j, const Block& b) {
    j = json::Json::object();
    j["col"] = b.col;
    j["row"] = b.row;
}

void from_json(const json::Json& j, Block& b) {
    b.col = json::required<int64_t>(j, "col");
    b.row = json::required<int64_t>(j, "row");
}

void to_json(json::Json& j, const GridSpec& g) {
    j = json::Json::object();
    j["id"] = g.id;
    j["name"] = g.name;
    j["family"] = g.family;
    j["columns"] = json::encodeValue(g.columns);
    j["rows"] = json::encodeValue(g.rows);
    j["gap"] = g.gap;
    j["margin"] = g.margin;
    j["explicitZones"] = json::encodeValue(g.explicitZones);
}

void from_json(const json::Json& j, GridSpec& g) {
    g.id = json::required<std::string>(j, "id");
    g.name = json::required<std::string>(j, "name");
    g.family = json::required<std::string>(j, "family");
    g.columns = json::required<std::vector<double>>(j, "columns");
    g.rows = json::required<std::vector<double>>(j, "rows");
    g.gap = json::required<double>(j, "gap");
    g.margin = json::required<double>(j, "margin");
    g.explicitZones = json::required<std::vector<Zone>>(j, "explicitZones");
}

// ---- Layout ---------------------------------------------------------------------------

namespace GridLayout {

std::vector<Span> columnEdges(const GridSpec& grid, const Rect& area) {
    return split(grid.columns, area.minX() + grid.margin, area.width(), grid.margin, grid.gap);
}

std::vector<Span> rowEdges(const GridSpec& grid, const Rect& area) {
    // Offsets measured downwards from the top edge inside the margin, the first at 0.
    auto offsets = split(grid.rows, 0, area.height(), grid.margin, grid.gap);
    double top = area.maxY() - grid.margin;
    std::vector<Span> result;
    result.reserve(offsets.size());
    for (const auto& o : offsets) result.push_back({top - o.start, top - o.end});
    return result;
}

Rect frame(const CellRange& range, const GridSpec& grid, const Rect& area) {
    return frameFromEdges(range, columnEdges(grid, area), rowEdges(grid, area), area);
}

Edges edges(const GridSpec& grid, const Rect& area) { return {columnEdges(grid, area), rowEdges(grid, area)}; }

Rect frame(const CellRange& range, const Edges& edges, const Rect& area) {
    return frameFromEdges(range, edges.columns, edges.rows, area);
}

std::optional<size_t> zoneIndex(const Rect& f, const GridSpec& grid, const Rect& area, double tolerance) {
    auto columns = columnEdges(grid, area);
    auto rows = rowEdges(grid, area);
    auto zones = grid.zones();
    for (size_t i = 0; i < zones.size(); ++i) {
        Rect z = frameFromEdges(zones[i].cells, columns, rows, area);
        if (std::fabs(f.minX() - z.minX()) <= tolerance && std::fabs(f.maxX() - z.maxX()) <= tolerance &&
            std::fabs(f.minY() - z.minY()) <= tolerance && std::fabs(f.maxY() - z.maxY()) <= tolerance)
            return i;
    }
    return std::nullopt;
}

CellRange cellsCovering(const Rect& f, const GridSpec& grid, const Rect& area) {
    auto columns = columnEdges(grid, area);
    auto rows = rowEdges(grid, area);
    auto [c0, c1] = covered(columns, f.minX(), f.maxX(), f.midX());
    // Row spans run (top, bottom); the centre is the same either way.
    auto [r0, r1] = covered(rows, f.minY(), f.maxY(), f.midY());
    return {c0, r0, c1 - c0 + 1, r1 - r0 + 1};
}

} // namespace GridLayout
} // namespace qb

size_t std::hash<qb::Block>::operator()(const qb::Block& b) const {
    size_t seed = 0;
    qb::combine(seed, std::hash<int64_t>{}(b.col));
    qb::combine(seed, std::hash<int64_t>{}(b.row));
    return seed;
}

size_t std::hash<qb::CellRange>::operator()(const qb::CellRange& r) const {
    size_t seed = 0;
    qb::combine(seed, std::hash<int64_t>{}(r.col));
    qb::combine(seed, std::hash<int64_t>{}(r.row));
    qb::combine(seed, std::hash<int64_t>{}(r.colSpan));
    qb::combine(seed, std::hash<int64_t>{}(r.rowSpan));
    return seed;
}

size_t std::hash<qb::GridSpec>::operator()(const qb::GridSpec& g) const {
    size_t seed = 0;
    qb::combine(seed, std::hash<std::string>{}(g.id));
    qb::combine(seed, std::hash<std::string>{}(g.name));
    qb::combine(seed, std::hash<std::string>{}(g.family));
    qb::combine(seed, g.columns.size());
    for (double w : g.columns) qb::combine(seed, qb::hashDouble(w));
    qb::combine(seed, g.rows.size());
    for (double w : g.rows) qb::combine(seed, qb::hashDouble(w));
    qb::combine(seed, qb::hashDouble(g.gap));
    qb::combine(seed, qb::hashDouble(g.margin));
    qb::combine(seed, g.explicitZones.size());
    for (const auto& z : g.explicitZones) {
        qb::combine(seed, std::hash<std::string>{}(z.name));
        qb::combine(seed, std::hash<qb::CellRange>{}(z.cells));
    }
    return seed;
}
