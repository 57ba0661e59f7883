#include "WindowCore/GridEngine.h"

#include "WindowCore/Geometry.h"

#include <algorithm>
#include <cmath>

namespace qb {

size_t GridAction::hash() const {
    size_t h = std::hash<int>()(static_cast<int>(kind));
    if (kind == Case::zone) h ^= std::hash<int64_t>()(zoneNumber) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

namespace GridEngine {

bool framesMatch(const Rect& a, const Rect& b, double tolerance) {
    return std::fabs(a.minX() - b.minX()) <= tolerance && std::fabs(a.maxX() - b.maxX()) <= tolerance &&
           std::fabs(a.minY() - b.minY()) <= tolerance && std::fabs(a.maxY() - b.maxY()) <= tolerance;
}

namespace {

using Case = GridAction::Case;

// Steps onto the neighbouring display in left-to-right order, entering at the near edge.
std::optional<Rect> toNeighbouringDisplay(bool forward, const CellRange& cells, const Display& current,
                                          const std::vector<Display>& displays, const GridLookup& gridOf) {
    auto sorted = Geometry::sortedDisplays(displays);
    const auto count = static_cast<int64_t>(sorted.size());
    if (count < 2) return std::nullopt;
    auto it = std::find(sorted.begin(), sorted.end(), current);
    if (it == sorted.end()) return std::nullopt;
    const int64_t k = it - sorted.begin();
    const int64_t t = forward ? (k + 1) % count : (k - 1 + count) % count;
    const Display& target = sorted[static_cast<size_t>(t)];

    const GridSpec grid = gridOf(target);
    const Rect area = target.visibleFrame;
    const int64_t columns = grid.columnCount(), rows = grid.rowCount();
    CellRange moved;
    moved.row = std::min(cells.row, rows - 1);
    moved.rowSpan = std::min(cells.rowSpan, rows - moved.row);
    moved.colSpan = std::min(cells.colSpan, columns);
    moved.col = forward ? 0 : columns - moved.colSpan;
    return GridLayout::frame(moved, grid, area);
}

} // namespace

std::optional<Rect> apply(const GridAction& action, const Rect& windowFrame, const std::vector<Display>& displays,
                          const GridLookup& gridOf) {
    auto display = Geometry::display(windowFrame, displays);
    if (!display) return std::nullopt;
    const GridSpec grid = gridOf(*display);
    const Rect area = display->visibleFrame;
    const int64_t columns = grid.columnCount(), rows = grid.rowCount();
    auto frameOf = [&](const CellRange& r) { return GridLayout::frame(r, grid, area); };

    switch (action.kind) {
    case Case::zone: {
        const auto zones = grid.zones();
        const int64_t n = action.zoneNumber;
        if (n < 1 || n > static_cast<int64_t>(zones.size())) return std::nullopt;
        return frameOf(zones[static_cast<size_t>(n - 1)].cells);
    }

    case Case::cycleNext:
    case Case::cyclePrevious: {
        const auto zones = grid.zones();
        if (zones.empty()) return std::nullopt;
        const size_t count = zones.size();
        const bool forward = action.kind == Case::cycleNext;
        size_t chosen;
        if (auto i = GridLayout::zoneIndex(windowFrame, grid, area, kMatchTolerance))
            chosen = forward ? (*i + 1) % count : (*i + count - 1) % count;
        else
            chosen = forward ? 0 : count - 1;
        return frameOf(zones[chosen].cells);
    }

    case Case::nextZone:
    case Case::previousZone:
    case Case::zoneUp:
    case Case::zoneDown: {
        CellRange cells = GridLayout::cellsCovering(windowFrame, grid, area);
        const Rect covering = frameOf(cells);
        // Snap first: a window not yet on its cells is only put there.
        if (!framesMatch(covering, windowFrame, kMatchTolerance)) return covering;
        switch (action.kind) {
        case Case::zoneUp:
            if (cells.row <= 0) return std::nullopt;
            cells.row -= 1;
            break;
        case Case::zoneDown:
            if (cells.lastRow() >= rows - 1) return std::nullopt;
            cells.row += 1;
            break;
        case Case::previousZone:
            if (cells.col <= 0) return toNeighbouringDisplay(false, cells, *display, displays, gridOf);
            cells.col -= 1;
            break;
        default:  // nextZone
            if (cells.lastCol() >= columns - 1) return toNeighbouringDisplay(true, cells, *display, displays, gridOf);
            cells.col += 1;
            break;
        }
        return frameOf(cells);
    }

    case Case::growWidth: {
        CellRange cells = GridLayout::cellsCovering(windowFrame, grid, area);
        if (cells.lastCol() < columns - 1) {
            cells.colSpan += 1;
        } else if (cells.col > 0) {
            cells.col -= 1;
            cells.colSpan += 1;
        } else {
            return std::nullopt;
        }
        return frameOf(cells);
    }

    case Case::growHeight: {
        CellRange cells = GridLayout::cellsCovering(windowFrame, grid, area);
        if (cells.lastRow() < rows - 1) {
            cells.rowSpan += 1;
        } else if (cells.row > 0) {
            cells.row -= 1;
            cells.rowSpan += 1;
        } else {
            return std::nullopt;
        }
        return frameOf(cells);
    }

    case Case::shrinkWidth: {
        CellRange cells = GridLayout::cellsCovering(windowFrame, grid, area);
        if (cells.colSpan >= 2) {
            if (cells.lastCol() == columns - 1 && cells.col > 0) cells.col += 1;
            cells.colSpan -= 1;
        }
        return frameOf(cells);
    }

    case Case::shrinkHeight: {
        CellRange cells = GridLayout::cellsCovering(windowFrame, grid, area);
        if (cells.rowSpan >= 2) {
            if (cells.lastRow() == rows - 1 && cells.row > 0) cells.row += 1;
            cells.rowSpan -= 1;
        }
        return frameOf(cells);
    }
    }
    return std::nullopt;
}

} // namespace GridEngine
} // namespace qb
