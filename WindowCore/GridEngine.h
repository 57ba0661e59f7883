#pragma once
// Turns one grid action on one window into the window's target frame.
#include "Platform/Types.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// A zone command. Only `zone` carries a payload: the 1-based zone number.
struct GridAction {
    enum class Case {
        zone, nextZone, previousZone, zoneUp, zoneDown, cycleNext, cyclePrevious,
        growWidth, shrinkWidth, growHeight, shrinkHeight,
    };

    Case kind = Case::zone;
    int64_t zoneNumber = 1;  // meaningful for `zone` only

    static GridAction zone(int64_t n) { return {Case::zone, n}; }
    static GridAction of(Case c) { return {c, c == Case::zone ? 1 : 0}; }
    static GridAction nextZone() { return of(Case::nextZone); }
    static GridAction previousZone() { return of(Case::previousZone); }
    static GridAction zoneUp() { return of(Case::zoneUp); }
    static GridAction zoneDown() { return of(Case::zoneDown); }
    static GridAction cycleNext() { return of(Case::cycleNext); }
    static GridAction cyclePrevious() { return of(Case::cyclePrevious); }
    static GridAction growWidth() { return of(Case::growWidth); }
    static GridAction shrinkWidth() { return of(Case::shrinkWidth); }
    static GridAction growHeight() { return of(Case::growHeight); }
    static GridAction shrinkHeight() { return of(Case::shrinkHeight); }

    // Cases equal and, for `zone`, the numbers equal.
    bool operator==(const GridAction& o) const {
        return kind == o.kind && (kind != Case::zone || zoneNumber == o.zoneNumber);
    }
    size_t hash() const;
};

namespace GridEngine {

inline constexpr double kMatchTolerance = 12;

using GridLookup = std::function<GridSpec(const Display&)>;

// The target frame of the action for a window at `windowFrame` (screen coordinates), or
// none when there is nothing to do. `gridOf` answers the grid used on a display.
std::optional<Rect> apply(const GridAction& action, const Rect& windowFrame, const std::vector<Display>& displays,
                          const GridLookup& gridOf);

// Every edge (minX, maxX, minY, maxY) within the tolerance, the tolerance included.
bool framesMatch(const Rect& a, const Rect& b, double tolerance);

} // namespace GridEngine
} // namespace qb

template <>
struct std::hash<qb::GridAction> {
    size_t operator()(const qb::GridAction& a) const { return a.hash(); }
};
