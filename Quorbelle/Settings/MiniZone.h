#pragma once
// A miniature of a grid with one cell range lit: where a rule, a project item or a new
// rule puts a window. Only the grid's weights count; its gap and margin are replaced by
// the miniature's own 2 points. The view has no size of its own: its caller sets it.
#include "Platform/Types.h"
#include "WindowCore/GridSpec.h"

namespace qb {

struct MiniZone {
    GridSpec spec;
    CellRange cells;

    static constexpr double kSpacing = 2;         // gap and margin, in points
    static constexpr double kCornerRadius = 4;    // of the background
    static constexpr double kLitCornerRadius = 3;

    // The lit rectangle in a view of the size (origin top-left, y down). A range outside
    // the grid lights the whole view.
    Rect litRect(Size view) const;
};

} // namespace qb
