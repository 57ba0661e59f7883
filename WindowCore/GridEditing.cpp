// The grid editor's operations on a working copy of a grid.
#include "WindowCore/GridSpec.h"

#include "Platform/UUIDSource.h"
#include "WindowCore/BuiltinGrids.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace qb {

namespace {

// False when the new weights would not be positive finite numbers, and the list is left alone.
bool setCount(std::vector<double>& weights, int64_t n, int64_t maximum) {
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
        // Huge weights from a file can sum to infinity: such a weight could never be saved.
        if (!(mean > 0) || !std::isfinite(mean)) return false;
        weights.resize(count, mean);
    } else {
        weights.resize(count);
    }
    return true;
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
    const double first = std::min(pair - GridSpec::minimumSegment, std::max(GridSpec::minimumSegment, p - before));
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

void GridSpec::setColumnCount(int64_t n) {
    if (setCount(columns, n, maxColumns)) sanitizeZones();
}

void GridSpec::setRowCount(int64_t n) {
    if (setCount(rows, n, maxRows)) sanitizeZones();
}

void GridSpec::equalizeColumns() { std::fill(columns.begin(), columns.end(), 1.0); }
void GridSpec::equalizeRows() { std::fill(rows.begin(), rows.end(), 1.0); }

std::vector<int64_t> GridSpec::columnPercents() const { return percents(columns); }
std::vector<int64_t> GridSpec::rowPercents() const { return percents(rows); }

void GridSpec::moveColumnDivider(int64_t i, double p) { moveDivider(columns, i, p); }
void GridSpec::moveRowDivider(int64_t i, double p) { moveDivider(rows, i, p); }

void GridSpec::sanitizeZones() {
    if (explicitZones.empty()) return;
    const int64_t columnTotal = columnCount(), rowTotal = rowCount();
    std::vector<Zone> kept;
    for (const Zone& zone : explicitZones) {
        CellRange c = zone.cells;
        if (c.col < 0 || c.col >= columnTotal || c.row < 0 || c.row >= rowTotal) continue;
        c.colSpan = std::min(c.colSpan, columnTotal - c.col);
        if (c.colSpan < 2) c.colSpan = 1;
        c.rowSpan = std::min(c.rowSpan, rowTotal - c.row);
        if (c.rowSpan < 2) c.rowSpan = 1;
        if (std::any_of(kept.begin(), kept.end(), [&](const Zone& k) { return k.cells == c; })) continue;
        kept.push_back(Zone{zone.name, c});
    }
    explicitZones = std::move(kept);
}

bool GridSpec::usesCellZones() const { return explicitZones.empty(); }

void GridSpec::setCellZones(bool on) {
    if (on)
        explicitZones.clear();
    else
        materialize(*this);
}

size_t GridSpec::addZone(const CellRange& cells, const std::optional<std::string>& name) {
    materialize(*this);
    for (size_t k = 0; k < explicitZones.size(); ++k)
        if (explicitZones[k].cells == cells) return k;
    explicitZones.push_back(Zone{name ? *name : rangeName(cells), cells});
    return explicitZones.size() - 1;
}

void GridSpec::removeZone(int64_t index) {
    materialize(*this);
    if (!validIndex(*this, index) || explicitZones.size() <= 1) return;
    explicitZones.erase(explicitZones.begin() + index);
}

void GridSpec::renameZone(int64_t index, const std::string& name) {
    materialize(*this);
    if (validIndex(*this, index)) explicitZones[static_cast<size_t>(index)].name = name;
}

void GridSpec::setZoneCells(int64_t index, const CellRange& cells) {
    materialize(*this);
    if (validIndex(*this, index)) explicitZones[static_cast<size_t>(index)].cells = cells;
}

void GridSpec::moveZone(int64_t i, int64_t d) {
    materialize(*this);
    if (!validIndex(*this, i)) return;
    const auto count = static_cast<int64_t>(explicitZones.size());
    if (d <= -count || d >= count) return;  // also keeps i + d from overflowing
    const int64_t j = i + d;
    if (!validIndex(*this, j)) return;
    std::swap(explicitZones[static_cast<size_t>(i)], explicitZones[static_cast<size_t>(j)]);
}

bool GridSpec::isBuiltIn() const { return GridTemplates::grid(id).has_value(); }

GridSpec GridSpec::editableCopy(UUIDSource& uuids, const std::optional<std::string>& newName) const {
    
    const bool builtIn = isBuiltIn();
    GridSpec copy = *this;
    if (builtIn || id.rfind(customPrefix, 0) != 0) {
        std::string suffix = uuids.newUUID().substr(0, 8);
        for (char& ch : suffix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        copy.id = customPrefix + suffix;
    }
    if (newName)
        copy.name = *newName;
    else if (builtIn)
        copy.name = name + " (edited)";
    copy.family = customFamily;
    return copy;
}

} // namespace qb
