#include "WindowCore/PlacementCost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qb {
namespace {

using namespace LayoutSuggester;

const Rect kVisible(0, 0, 1920, 1055);
const Rect kPiece(0, 0, 960, 1055);
constexpr double kInf = std::numeric_limits<double>::infinity();

WindowInfo window(std::optional<AppShape> shape, Rect frame = kPiece, bool focused = false,
                  std::optional<double> preferred = std::nullopt) {
    return WindowInfo{shape, frame, focused, std::nullopt, preferred};
}

double cost(const WindowInfo& w, const Rect& piece, const ShapeWidths& widths = {}) {
    return costMatrix({w}, {piece}, widths, kVisible, 4.3)[0][0];
}

TEST(PlacementCost, FiguresOfEachShape) {
    struct Case {
        const char* what;
        WindowInfo window;
        Rect piece;
        double expected;
    } cases[] = {
        {"browser", window(AppShape::browser), kPiece, std::fabs(std::log(960 / 1419.0)) + 0.5},
        {"document", window(AppShape::document), kPiece, std::fabs(std::log(960 / 946.0))},
        {"utility", window(AppShape::utility), kPiece, 0.3},
        {"canvas", window(AppShape::canvas), kPiece, 0.8},
        {"focused document", window(AppShape::document, kPiece, true), kPiece, std::fabs(std::log(960 / 946.0)) - 0.25},
        {"960 points sideways", window(AppShape::document), Rect(960, 0, 960, 1055),
         std::fabs(std::log(960 / 946.0)) + 0.15 * 960 / std::sqrt(1920.0 * 1920 + 1055.0 * 1055)},
        {"preferred 300: 400", window(AppShape::browser, kPiece, false, 300), kPiece, std::fabs(std::log(960 / 400.0))},
        {"preferred 5000: W", window(AppShape::browser, kPiece, false, 5000), kPiece, std::fabs(std::log(0.5)) + 0.5},
        {"no shape: own width", window(std::nullopt, Rect(0, 0, 960, 1055)), kPiece, 0.0},
        {"no shape, narrow: 400", window(std::nullopt, Rect(380, 0, 200, 1055)), Rect(280, 0, 400, 1055), 0.0},
        {"preferred ignored for canvas", window(AppShape::canvas, kPiece, false, 300), kPiece, 0.8},
        {"list in a low piece", window(AppShape::list, Rect(0, 0, 473, 600)), Rect(0, 0, 473, 600),
         std::fabs(std::log(473 / 473.0)) + 0.3},
        {"browser in a low piece", window(AppShape::browser, Rect(0, 0, 1419, 600)), Rect(0, 0, 1419, 600), 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(cost(c.window, c.piece), c.expected, 1e-12) << c.what;

    // The figures as written down.
    EXPECT_NEAR(cost(window(AppShape::browser), kPiece), 0.89077, 5e-6);
    EXPECT_NEAR(cost(window(AppShape::document), kPiece), 0.01469, 5e-6);
    EXPECT_NEAR(cost(window(AppShape::document), Rect(960, 0, 960, 1055)) - cost(window(AppShape::document), kPiece),
                0.06573, 5e-6);
}

TEST(PlacementCost, MatrixIsRowsOfWindowsAndColumnsOfPieces) {
    const std::vector<WindowInfo> windows = {window(AppShape::utility), window(AppShape::canvas)};
    const auto m = costMatrix(windows, {Rect(0, 0, 960, 1055), Rect(0, 0, 480, 1055), Rect(0, 0, 1920, 1055)}, {},
                              kVisible, 4.3);
    ASSERT_EQ(m.size(), 2u);
    ASSERT_EQ(m[0].size(), 3u);
    EXPECT_NEAR(m[0][1], 0.15 + 0.15 * 240 / std::sqrt(1920.0 * 1920 + 1055.0 * 1055), 1e-12);
    EXPECT_NEAR(m[1][2], 0.15 * 480 / std::sqrt(1920.0 * 1920 + 1055.0 * 1055), 1e-12);
    EXPECT_TRUE(costMatrix({}, {kPiece}, {}, kVisible, 4.3).empty());
    EXPECT_EQ(costMatrix(windows, {}, {}, kVisible, 4.3), (CostMatrix{{}, {}}));
}

TEST(PlacementCost, WidthsOfZeroOrLessCostInfinityNotNaN) {
    // A hand-edited width of 0 gives an infinite term; a negative one would give a NaN,
    // which counts as +∞ so that sorting and comparing stay sound.
    for (double mm : {0.0, -10.0}) {
        ShapeWidths w;
        w.document = mm;
        EXPECT_EQ(cost(window(AppShape::document), kPiece, w), kInf) << mm;
    }
}

TEST(PlacementCost, RegretOrderIsDecreasingAndStable) {
    const CostMatrix costs = {{1, 2}, {0, 5}, {3, 4}, {kInf, kInf}, {0, kInf}, {}};
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    orderByRegret(order, costs);
    // Regrets 1, 5, 1, 0 (two infinities), ∞, 0 (empty row).
    EXPECT_EQ(order, (std::vector<int>{4, 1, 0, 2, 3, 5}));
}

TEST(PlacementCost, LargerRegretTakesTheContestedPiece) {
    // Both want piece 0; window 1 loses more without it.
    const auto a = solveAssignment({{0, 1}, {0, 3}}, 2);
    EXPECT_EQ(a.pieces, (std::map<int, int>{{0, 1}, {1, 0}}));
    EXPECT_EQ(a.total, 1);
}

TEST(PlacementCost, NoSwapBetweenEqualCosts) {
    // Equal regret: window 0 picks first and keeps piece 0; swapping changes nothing.
    const auto a = solveAssignment({{1, 2}, {1, 2}}, 2);
    EXPECT_EQ(a.pieces, (std::map<int, int>{{0, 0}, {1, 1}}));
    EXPECT_EQ(a.total, 3);
    // Free pieces of exactly equal cost: the lowest index.
    EXPECT_EQ(solveAssignment({{4, 4, 4}}, 3).pieces, (std::map<int, int>{{0, 0}}));
}

TEST(PlacementCost, SwapThenMoveToACheaperFreePiece) {
    // Greedy gives 0→0, 1→1, 2→3 (total 14); window 1 swaps with window 2 (13), then moves
    // to the free piece 2, cheaper for it by 1 (12).
    const auto a = solveAssignment({{0, 5, 5, 5}, {2, 6, 6, 7}, {8, 6, 9, 8}}, 4);
    EXPECT_EQ(a.pieces, (std::map<int, int>{{0, 0}, {1, 2}, {2, 1}}));
    EXPECT_EQ(a.total, 12);
}

TEST(PlacementCost, SwapImprovesOnGreedy) {
    const auto a = solveAssignment({{1, 2, 100}, {1, 50, 60}, {0, 0, 0}}, 3);
    EXPECT_EQ(a.pieces, (std::map<int, int>{{0, 1}, {1, 0}, {2, 2}}));
    EXPECT_EQ(a.total, 3);
}

TEST(PlacementCost, SmallAndInvalidInputs) {
    auto one = solveAssignment({{0.75}}, 1);
    EXPECT_EQ(one.pieces, (std::map<int, int>{{0, 0}}));
    EXPECT_EQ(one.total, 0.75);
    EXPECT_EQ(solveAssignment({}, 3), Assignment{});
    // Fewer pieces than windows, or a short row: nothing is assigned.
    const auto fewer = solveAssignment({{1}, {2}}, 1);
    EXPECT_TRUE(fewer.pieces.empty());
    EXPECT_EQ(fewer.total, kInf);
    EXPECT_TRUE(solveAssignment({{1, 2}, {2}}, 2).pieces.empty());
    // Infinite costs still end with every window placed.
    const auto inf = solveAssignment({{kInf, kInf}, {kInf, 1}}, 2);
    EXPECT_EQ(inf.pieces, (std::map<int, int>{{0, 0}, {1, 1}}));
    EXPECT_EQ(inf.total, kInf);
}

} // namespace
} // namespace qb
