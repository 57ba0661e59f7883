#include "Quorbelle/Tools/ArrangeLayout.h"
#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb {
namespace {

namespace L = ArrangeLayout;

TEST(ArrangeLayout, TheMiniatureFillsTheHeightOrTheWidthAndIsCentred) {
    struct Case {
        const char* name;
        Rect offered;
        double aspect;
        Rect miniature;
    };
    const std::vector<Case> cases = {
        // Square in a wide area: as tall as the area, narrower, centred across.
        {"square", Rect(10, 20, 300, 196), 1, Rect(10 + 52, 20, 196, 196)},
        // Very wide: as wide as the card, shorter, centred vertically.
        {"very wide", Rect(10, 20, 300, 196), 32.0 / 9.0, Rect(10, 20 + (196 - 300 * 9.0 / 32.0) / 2, 300, 300 * 9.0 / 32.0)},
        {"16:10", Rect(0, 0, 400, 196), 1.6, Rect((400 - 313.6) / 2, 0, 313.6, 196)},
    };
    for (const auto& c : cases) {
        const Rect m = L::miniature(c.offered, c.aspect);
        EXPECT_NEAR(m.x(), c.miniature.x(), 1e-9) << c.name;
        EXPECT_NEAR(m.y(), c.miniature.y(), 1e-9) << c.name;
        EXPECT_NEAR(m.width(), c.miniature.width(), 1e-9) << c.name;
        EXPECT_NEAR(m.height(), c.miniature.height(), 1e-9) << c.name;
    }
}

// Two columns by two rows; the left column is one piece, the right one two; window 1 in the
// tall piece, window 0 in the lower right one, the upper right one empty.
LayoutSuggester::Suggestion twoByTwo() {
    LayoutSuggester::Suggestion s;
    s.grid.columns = {1, 1};
    s.grid.rows = {1, 1};
    s.grid.gap = 20;  // the miniature uses its own gap and margin
    s.grid.margin = 40;
    s.pieces = {{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}};
    s.assignment = {{0, 2}, {1, 0}};
    return s;
}

TEST(ArrangeLayout, TilesAreThePiecesWithGapAndMarginThreeTurnedTopDownWithTheirOwners) {
    const auto tiles = L::tiles(twoByTwo(), Size{206, 106});
    ASSERT_EQ(tiles.size(), 3u);
    // Inside the margin of 3, columns of (206 − 6 − 3) ÷ 2 = 98.5, rows of (106 − 6 − 3) ÷ 2 = 48.5,
    // edges rounded to whole points as the grid's layout does.
    EXPECT_EQ(tiles[0].frame, Rect(3, 3, 99, 100));
    EXPECT_EQ(tiles[1].frame, Rect(105, 3, 98, 48));  // the top row is at the top
    EXPECT_EQ(tiles[2].frame, Rect(105, 54, 98, 49));
    EXPECT_EQ(tiles[0].owner, 1);
    EXPECT_EQ(tiles[1].owner, std::nullopt);
    EXPECT_EQ(tiles[2].owner, 0);
    EXPECT_EQ(L::owners(twoByTwo()), (std::vector<std::optional<int>>{1, std::nullopt, 0}));
}

TEST(ArrangeLayout, IconsNeverExceedThirtyAndNarrowTilesShowNoName) {
    struct Case {
        double width, side;
        bool name;
    };
    for (auto c : {Case{20, 12, false}, Case{50, 30, false}, Case{60, 30, false}, Case{60.5, 30, true},
                   Case{200, 30, true}}) {
        EXPECT_DOUBLE_EQ(L::iconSide(c.width), c.side) << c.width;
        EXPECT_EQ(L::showsName(c.width), c.name) << c.width;
    }
}

TEST(ArrangeLayout, CardsShareTheRowAndTheKeepAsIsCardIsAtMost150Wide) {
    for (int n = 0; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const auto cards = L::cards(n);
        ASSERT_EQ(cards.size(), size_t(n + 1));
        EXPECT_EQ(cards.back().index, -1);
        EXPECT_DOUBLE_EQ(cards.back().frame.width(), 150);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(cards[size_t(i)].index, i);
            EXPECT_DOUBLE_EQ(cards[size_t(i)].frame.width(), cards[0].frame.width());
            // 14 between neighbours, left to right.
            EXPECT_DOUBLE_EQ(cards[size_t(i) + 1].frame.x(), cards[size_t(i)].frame.maxX() + 14);
        }
        EXPECT_DOUBLE_EQ(cards.front().frame.x(), 4);
        if (n > 0) {
            EXPECT_DOUBLE_EQ(cards.back().frame.maxX(), 956);
        }
        EXPECT_DOUBLE_EQ(cards[0].content.height(), 196);
        EXPECT_DOUBLE_EQ(cards[0].frame.y(), 4 + 48 + 12);
    }
}

TEST(ArrangeLayout, ThePointerFindsTheCardUnderItAtAnyScale) {
    const auto cards = L::cards(2);
    for (double scale : {1.0, 1.5}) {
        for (const auto& c : cards) {
            const Point centre{c.frame.midX() * scale, c.frame.midY() * scale};
            EXPECT_EQ(L::cardAt(centre, 2, scale), c.index) << scale;
        }
        // The gap between two cards, the header and below the cards are no card.
        EXPECT_EQ(L::cardAt({(cards[0].frame.maxX() + 7) * scale, cards[0].frame.midY() * scale}, 2, scale), std::nullopt);
        EXPECT_EQ(L::cardAt({100 * scale, 20 * scale}, 2, scale), std::nullopt);
        EXPECT_EQ(L::cardAt({100 * scale, 390 * scale}, 2, scale), std::nullopt);
    }
}

} // namespace
} // namespace qb
