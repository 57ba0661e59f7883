#pragma once
// Plans the arrangement of all windows of one display: a grid, a cut of it into pieces,
// which window goes where, and a score.
#include "Platform/Types.h"
#include "WindowCore/AppShape.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/GridTilings.h"
#include "WindowCore/PlacementCost.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb::LayoutSuggester {

struct Suggestion {
    GridSpec grid;
    // The tiling in the order the search placed its pieces, empty pieces included.
    std::vector<CellRange> pieces;
    // Window index → piece index, for every placed window.
    std::map<int, int> assignment;
    // Window index → frame of its piece (screen coordinates, whole points).
    std::map<int, Rect> frames;
    // Lower is better.
    double score = 0;
    bool usesLearned = false;

    bool operator==(const Suggestion&) const = default;
};

// The cells the user moved each application to in this grid and these pieces, by bundle
// identifier. An empty function stands for no corrections.
using Learned = std::function<std::map<std::string, CellRange>(const GridSpec&, const std::vector<CellRange>&)>;

inline constexpr double kPieceMinWidth = 480;
inline constexpr double kPieceMinHeight = 450;
inline constexpr int kTilingLimit = 400;

// The most windows one layout places on this visible frame: 2 to 8.
int maxPieces(const Rect& visibleFrame);

// At most limit suggestions, best first: the front-most windows that fit, then one fewer.
std::vector<Suggestion> suggest(const std::vector<WindowInfo>& windows, const ShapeWidths& widths,
                                const std::vector<GridSpec>& grids, int limit, const Learned& learned,
                                const Rect& visibleFrame, double pointsPerMillimetre);

// One stage: every given window is placed.
std::vector<Suggestion> suggestRound(const std::vector<WindowInfo>& windows, const ShapeWidths& widths,
                                     const std::vector<GridSpec>& grids, int limit, const Learned& learned,
                                     const Rect& visibleFrame, double pointsPerMillimetre);

std::optional<Suggestion> bestLayout(const std::vector<WindowInfo>& windows, const GridSpec& grid,
                                     const ShapeWidths& widths, const Learned& learned, const Rect& visibleFrame,
                                     double pointsPerMillimetre);

// "i:x,y,w,h" with the frame's minX, minY, width and height divided by 8 and truncated.
std::string frameKey(int index, const Suggestion& suggestion);
// The frame keys of every placed window in index order, joined by "|".
std::string suggestionKey(const Suggestion& suggestion);

// Shuffle: every window into one of the given pieces; none when there are no windows or
// more windows than pieces.
std::optional<std::map<int, Rect>> assign(const std::vector<WindowInfo>& windows, const std::vector<CellRange>& pieces,
                                          const GridSpec& grid, const ShapeWidths& widths, const Rect& visibleFrame,
                                          double pointsPerMillimetre);

// The pieces as "col,row,colSpan,rowSpan", sorted as text and joined by ";".
std::string pieceSignature(const std::vector<CellRange>& pieces);

} // namespace qb::LayoutSuggester
