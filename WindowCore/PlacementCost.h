#pragma once
// What it costs to put a window into a piece of a grid, and matching windows to pieces.
#include "Platform/Types.h"
#include "WindowCore/AppShape.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb::LayoutSuggester {

// One window offered for arrangement.
struct WindowInfo {
    std::optional<AppShape> shape;
    // Screen coordinates (y up), points.
    Rect frame;
    bool isFocused = false;
    std::optional<std::string> bundleID;
    // Points; replaces the shape's width (list, document, browser and no shape).
    std::optional<double> preferredWidth;

    bool operator==(const WindowInfo&) const = default;
};

// One row per window, one cost per piece; lower is better.
using CostMatrix = std::vector<std::vector<double>>;

struct Assignment {
    // Window index → piece index.
    std::map<int, int> pieces;
    double total = 0;

    bool operator==(const Assignment&) const = default;
};

// A cost that is not a number (a width of 0 or less in a hand-edited file) counts as +∞,
// so that comparisons and sorts stay well ordered.
CostMatrix costMatrix(const std::vector<WindowInfo>& windows, const std::vector<Rect>& pieceFrames,
                      const ShapeWidths& widths, const Rect& visibleFrame, double pointsPerMillimetre);

// Greedy by regret, then pairwise swaps and moves to free pieces. Free pieces are walked in
// ascending index order. Needs at least as many pieces as windows, and rows of that length:
// other input gives an empty assignment with an infinite total.
Assignment solveAssignment(const CostMatrix& costs, int pieceCount);

// Decreasing regret (largest minus smallest cost of the row, 0 when they are equal), stable.
void orderByRegret(std::vector<int>& windows, const CostMatrix& costs);

namespace detail {

// The cost function with every per-window and per-display value worked out once.
class CostModel {
public:
    CostModel(const std::vector<WindowInfo>& windows, const ShapeWidths& widths, const Rect& visibleFrame,
              double pointsPerMillimetre);
    double cost(size_t window, const Rect& piece) const;

private:
    enum class Kind { utility, canvas, width };
    struct Window {
        Kind kind = Kind::width;
        double target = 0;
        bool wantsHeight = false;
        bool focused = false;
        double midX = 0, midY = 0;
    };
    std::vector<Window> windows_;
    double w_ = 0, h_ = 0, diagonal_ = 0, area_ = 0;
};

// Scratch space of the solver, kept by the caller so that solving allocates nothing.
struct AssignmentScratch {
    std::vector<int> order;
    std::vector<double> regret;
    std::vector<uint8_t> isFree;
    void reserve(int windows, int pieces);
};

// The solver on a row-major n × m matrix (m ≥ n). Writes each window's piece into pieceOf
// and returns the total cost.
double solveAssignment(const double* costs, int n, int m, int* pieceOf, AssignmentScratch& scratch);

} // namespace detail
} // namespace qb::LayoutSuggester
