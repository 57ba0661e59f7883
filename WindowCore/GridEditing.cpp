#include "WindowCore/GridEditing.h"

#include "WindowCore/BuiltinGrids.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace qb::GridEditing {

namespace {

void setCount(std::vector<double>& weights, int64_t n, int64_t maximum) {
    int64_t c = std::min(n, maximum);
    if (c < 2) c = 1;
    const auto count = static_cast<size_t>(c);
    if (count > weights.size()) {
        double mean = 1.0;
        if (!weights.empty()) {
            double sum = 0;
            for (double w : weights) sum += w;
            mean = sum / static_cast<double>(weights.size());
        }
        weights.resize(count, mean);
    } else {
        weights.resize(count);
    }
}

std::vector<int64_t> percents(const std::vector<double>& weights) {
    double sum = 0;
    for (double w : weights) sum += w;
    const double divisor = std::max(sum, std::numeric_limits<double>::epsilon());
    std::vector<int64_t> result;
    result.reserve(weights.size());
    for (double w : weights) {
        const double p = std::round(w / divisor * 100);
        // Hand-edited weights (negative, huge) must not make the conversion overflow.
        result.push_back(std::isfinite(p) ? static_cast<int64_t>(std::clamp(p, -1e15, 1e15)) : 0);
    }
    return result;
}

void moveDivider(std::vector<double>& weights, int64_t i, double p) {
    const auto n = static_cast<int64_t>(weights.size());
    if (i < 0 || i >= n - 1) return;
    double sum = 0;
    for (double w : weights) sum += w;
    // Weights that do not add up to a positive finite whole have no shares to move.
    if (!(sum > 0) || !std::isfinite(sum)) return;

    std::vector<double> shares;
    shares.reserve(weights.size());
    for (double w : weights) shares.push_back(w / sum);
    const auto at = static_cast<size_t>(i);
    double before = 0;
    for (size_t k = 0; k < at; ++k) before += shares[k];
    const double pair = shares[at] + shares[at + 1];
    const double first = std::min(pair - minimumSegment, std::max(minimumSegment, p - before));
    shares[at] = first;
    shares[at + 1] = pair - first;

    std::vector<double> stored;
    stored.reserve(shares.size());
    for (double f : shares) stored.push_back(std::round(f * 1000) / 10);
    // A pair narrower than the minimum segment would leave a side at 0 or below, and a
    // tiny weight can round to 0: such a grid has a column without width, so keep it as it was.
    for (size_t k = 0; k < stored.size(); ++k) {
        const bool side = k == at || k == at + 1;
        if (!(stored[k] > 0) && (side || weights[k] > 0)) return;
    }
    weights = std::move(stored);
}

void materialize(GridSpec& grid) {
    if (grid.explicitZones.empty()) grid.explicitZones = grid.zones();
}

bool validIndex(const GridSpec& grid, int64_t index) {
    return index >= 0 && index < static_cast<int64_t>(grid.explicitZones.size());
}

} // namespace

void setColumnCount(GridSpec& grid, int64_t n) {
    setCount(grid.columns, n, maxColumns);
    sanitizeZones(grid);
}

void setRowCount(GridSpec& grid, int64_t n) {
    setCount(grid.rows, n, maxRows);
    sanitizeZones(grid);
}

void equalizeColumns(GridSpec& grid) { std::fill(grid.columns.begin(), grid.columns.end(), 1.0); }
void equalizeRows(GridSpec& grid) { std::fill(grid.rows.begin(), grid.rows.end(), 1.0); }

std::vector<int64_t> columnPercents(const GridSpec& grid) { return percents(grid.columns); }
std::vector<int64_t> rowPercents(const GridSpec& grid) { return percents(grid.rows); }

void moveColumnDivider(GridSpec& grid, int64_t i, double p) { moveDivider(grid.columns, i, p); }
void moveRowDivider(GridSpec& grid, int64_t i, double p) { moveDivider(grid.rows, i, p); }

void sanitizeZones(GridSpec& grid) {
    if (grid.explicitZones.empty()) return;
    const int64_t columns = grid.columnCount(), rows = grid.rowCount();
    std::vector<Zone> kept;
    for (const Zone& zone : grid.explicitZones) {
        CellRange c = zone.cells;
        if (c.col < 0 || c.col >= columns || c.row < 0 || c.row >= rows) continue;
        c.colSpan = std::min(c.colSpan, columns - c.col);
        if (c.colSpan < 2) c.colSpan = 1;
        c.rowSpan = std::min(c.rowSpan, rows - c.row);
        if (c.rowSpan < 2) c.rowSpan = 1;
        if (std::any_of(kept.begin(), kept.end(), [&](const Zone& k) { return k.cells == c; })) continue;
        kept.push_back(Zone{zone.name, c});
    }
    grid.explicitZones = std::move(kept);
}

bool usesCellZones(const GridSpec& grid) { return grid.explicitZones.empty(); }

void setCellZones(GridSpec& grid, bool on) {
    if (on)
        grid.explicitZones.clear();
    else
        materialize(grid);
}

size_t addZone(GridSpec& grid, const CellRange& cells, const std::optional<std::string>& name) {
    materialize(grid);
    for (size_t k = 0; k < grid.explicitZones.size(); ++k)
        if (grid.explicitZones[k].cells == cells) return k;
    grid.explicitZones.push_back(Zone{name ? *name : grid.rangeName(cells), cells});
    return grid.explicitZones.size() - 1;
}

void removeZone(GridSpec& grid, int64_t index) {
    materialize(grid);
    if (!validIndex(grid, index) || grid.explicitZones.size() <= 1) return;
    grid.explicitZones.erase(grid.explicitZones.begin() + index);
}

void renameZone(GridSpec& grid, int64_t index, const std::string& name) {
    materialize(grid);
    if (validIndex(grid, index)) grid.explicitZones[static_cast<size_t>(index)].name = name;
}

void setZoneCells(GridSpec& grid, int64_t index, const CellRange& cells) {
    materialize(grid);
    if (validIndex(grid, index)) grid.explicitZones[static_cast<size_t>(index)].cells = cells;
}

void moveZone(GridSpec& grid, int64_t i, int64_t d) {
    materialize(grid);
    if (!validIndex(grid, i)) return;
    const auto count = static_cast<int64_t>(grid.explicitZones.size());
    if (d <= -count || d >= count) return;  // also keeps i + d from overflowing
    const int64_t j = i + d;
    if (!validIndex(grid, j)) return;
    std::swap(grid.explicitZones[static_cast<size_t>(i)], grid.explicitZones[static_cast<size_t>(j)]);
}

bool isBuiltIn(const GridSpec& grid) { return GridTemplates::grid(grid.id).has_value(); }

GridSpec editableCopy(const GridSpec& grid, UUIDSource& uuids, const std::optional<std::string>& newName) {
    const bool builtIn = isBuiltIn(grid);
    GridSpec copy = grid;
    if (builtIn || grid.id.rfind(kCustomPrefix, 0) != 0) {
        std::string suffix = uuids.newUUID().substr(0, 8);
        for (char& ch : suffix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        copy.id = kCustomPrefix + suffix;
    }
    if (newName)
        copy.name = *newName;
    else if (builtIn)
        copy.name = grid.name + " (edited)";
    copy.family = kCustomFamily;
    return copy;
}

} // namespace qb::GridEditing
