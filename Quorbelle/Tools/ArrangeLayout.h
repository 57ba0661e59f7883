#pragma once
// Where everything of the arrange panel lies, worked out without drawing, so that the painter
// and the pointer's hit tests agree. Lengths are points of the unscaled 960 × 400 layout,
// top-left origin, y down; the panel shows the layout scaled by its `scale`.
#include "Platform/Types.h"
#include "WindowCore/LayoutSuggester.h"

#include <optional>
#include <vector>

namespace qb::ArrangeLayout {

inline constexpr double kWidth = 960, kHeight = 400;
inline constexpr double kPadding = 4;        // around everything
inline constexpr double kRowSpacing = 12;    // between header, card row and message
inline constexpr double kHeaderHeight = 48;  // the title line with its padding 12 above and below
inline constexpr double kCardSpacing = 14;
inline constexpr double kCardPadding = 12;
inline constexpr double kContentHeight = 196;  // the miniature's area
inline constexpr double kTitleRowHeight = 18;  // the number badge
inline constexpr double kSubtitleHeight = 14;
inline constexpr double kCardInnerSpacing = 8;
inline constexpr double kCardHeight =
    2 * kCardPadding + kContentHeight + kTitleRowHeight + kSubtitleHeight + 2 * kCardInnerSpacing;
inline constexpr double kKeepMaxWidth = 150;
inline constexpr double kMessageHeight = 32;
// Miniature tiles: the grid's gap and margin inside a miniature.
inline constexpr double kTileGap = 3, kTileMargin = 3;
inline constexpr double kMaxIconSide = 30;
// Tiles this wide or narrower show the icon without the name.
inline constexpr double kNameMinTileWidth = 60;
// The selected card grows by this much about its centre, unless motion is reduced.
inline constexpr double kSelectedScale = 1.02;

struct Card {
    int index = 0;  // a suggestion's position, or −1 for "Keep as is"
    Rect frame;
    Rect content;   // the miniature's area (the keep-as-is card's symbol)
    Rect titleRow;
    Rect subtitle;
};

Rect header();
// The suggestion cards in order, then the keep-as-is card.
std::vector<Card> cards(int suggestionCount);
// The line under the cards when nothing fits.
Rect message();
// The card under a point of the panel (panel coordinates, already scaled by `scale`).
std::optional<int> cardAt(Point inPanel, int suggestionCount, double scale);

// The miniature in an offered area: as wide as the aspect allows within the area's height,
// never wider than the area, centred.
Rect miniature(const Rect& offered, double aspect);

struct Tile {
    int piece = 0;
    Rect frame;                // relative to the miniature's top-left corner, y down
    std::optional<int> owner;  // the window index placed in the piece
};
// One tile per piece, in order: the piece's frame in the grid with gap and margin 3 laid out
// over the miniature's size.
std::vector<Tile> tiles(const LayoutSuggester::Suggestion& suggestion, Size miniature);
// Per piece, the window that the assignment puts there.
std::vector<std::optional<int>> owners(const LayoutSuggester::Suggestion& suggestion);
double iconSide(double tileWidth);
bool showsName(double tileWidth);

} // namespace qb::ArrangeLayout
