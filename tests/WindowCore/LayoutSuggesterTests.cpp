#include "WindowCore/LayoutSuggester.h"

#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qb {
namespace {

using namespace LayoutSuggester;

const Rect kVisible(0, 0, 1920, 1055);

GridSpec grid(const std::string& id, int columns, int rows, std::vector<Zone> zones = {},
              const std::string& family = "Classic") {
    GridSpec g;
    g.id = id;
    g.name = id;
    g.family = family;
    g.columns.assign(static_cast<size_t>(columns), 1.0);
    g.rows.assign(static_cast<size_t>(rows), 1.0);
    g.explicitZones = std::move(zones);
    return g;
}

GridSpec halves() {
    return grid("halves", 2, 1, {{"Left", {0, 0, 1, 1}}, {"Right", {1, 0, 1, 1}}, {"Full", {0, 0, 2, 1}}});
}

WindowInfo window(std::optional<AppShape> shape, Rect frame, bool focused = false,
                  std::optional<std::string> bundleID = std::nullopt) {
    return WindowInfo{shape, frame, focused, std::move(bundleID), std::nullopt};
}

// The worked example: a focused document window on the left, a browser on the right.
std::vector<WindowInfo> example() {
    return {window(AppShape::document, Rect(0, 0, 960, 1055), true, "com.d"),
            window(AppShape::browser, Rect(960, 0, 960, 1055), false, "com.b")};
}

TEST(LayoutSuggester, MaxPieces) {
    struct Case {
        Rect frame;
        int expected;
    } cases[] = {
        {{0, 0, 1920, 1055}, 4}, {{0, 0, 1512, 949}, 3}, {{0, 0, 1440, 875}, 2}, {{0, 0, 2560, 1415}, 8},
        {{0, 0, 3840, 2135}, 8}, {{0, 0, 600, 400}, 2},  {{0, 0, 0, 0}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(maxPieces(c.frame), c.expected) << c.frame.width() << "x" << c.frame.height();
}

TEST(LayoutSuggester, WorkedExample) {
    const auto windows = example();
    const auto costs = costMatrix(windows, {Rect(0, 0, 960, 1055), Rect(960, 0, 960, 1055)}, {}, kVisible, 4.3);
    EXPECT_NEAR(costs[0][0], -0.23531, 5e-6);
    EXPECT_NEAR(costs[0][1], -0.16958, 5e-6);
    EXPECT_NEAR(costs[1][0], 0.95651, 5e-6);
    EXPECT_NEAR(costs[1][1], 0.89077, 5e-6);

    const auto result = suggest(windows, {}, {halves()}, 3, nullptr, kVisible, 4.3);
    ASSERT_EQ(result.size(), 1u);
    const Suggestion& s = result[0];
    EXPECT_EQ(s.grid, halves());
    EXPECT_EQ(s.pieces, (std::vector<CellRange>{{0, 0, 1, 1}, {1, 0, 1, 1}}));
    EXPECT_EQ(s.assignment, (std::map<int, int>{{0, 0}, {1, 1}}));
    EXPECT_EQ(s.frames, (std::map<int, Rect>{{0, Rect(0, 0, 960, 1055)}, {1, Rect(960, 0, 960, 1055)}}));
    EXPECT_NEAR(s.score, 0.69547, 5e-6);
    EXPECT_DOUBLE_EQ(s.score, costs[0][0] + costs[1][1] + 0.04);
    EXPECT_FALSE(s.usesLearned);
    EXPECT_EQ(frameKey(0, s), "0:0,0,120,131");
    EXPECT_EQ(suggestionKey(s), "0:0,0,120,131|1:120,0,120,131");
    EXPECT_EQ(bestLayout(windows, halves(), {}, nullptr, kVisible, 4.3), s);
}

TEST(LayoutSuggester, FrameKeyTruncatesTowardZero) {
    Suggestion s;
    s.frames[3] = Rect(-15.9, 7.9, 1599, 8);
    EXPECT_EQ(frameKey(3, s), "3:-1,0,199,1");
    s.frames[0] = Rect(-7, -0.5, 0, 0);
    EXPECT_EQ(suggestionKey(s), "0:0,0,0,0|3:-1,0,199,1");
}

TEST(LayoutSuggester, SecondStagePlacesOneWindowFewerAndOnlyAddsNewGrids) {
    // Four front-most windows fit on 1920 × 1055; the fifth is never placed.
    std::vector<WindowInfo> windows;
    for (int i = 0; i < 5; ++i) windows.push_back(window(AppShape::browser, Rect(i * 300, 0, 600, 1000)));
    const GridSpec four = grid("four", 4, 1), three = grid("three", 3, 1);
    const auto result = suggest(windows, {}, {four, three, halves()}, 3, nullptr, kVisible, 4.3);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].grid.id, "four");
    EXPECT_EQ(result[0].assignment.size(), 4u);
    EXPECT_EQ(result[1].grid.id, "three");
    EXPECT_EQ(result[1].assignment.size(), 3u);
    for (const auto& s : result) EXPECT_FALSE(s.frames.count(4));

    // With limit 1 the first stage fills the result: no second stage.
    EXPECT_EQ(suggest(windows, {}, {four, three}, 1, nullptr, kVisible, 4.3).size(), 1u);
    // One window: a single stage.
    const auto single = suggest({windows[0]}, {}, {four, halves()}, 3, nullptr, kVisible, 4.3);
    ASSERT_FALSE(single.empty());
    for (const auto& s : single) EXPECT_EQ(s.assignment.size(), 1u);
}

TEST(LayoutSuggester, NothingToSuggest) {
    EXPECT_TRUE(suggest({}, {}, {halves()}, 3, nullptr, kVisible, 4.3).empty());
    EXPECT_TRUE(suggest(example(), {}, {halves()}, 3, nullptr, Rect(0, 0, 0, 1055), 4.3).empty());
    EXPECT_TRUE(suggest(example(), {}, {}, 3, nullptr, kVisible, 4.3).empty());
    EXPECT_TRUE(suggestRound({}, {}, {halves()}, 3, nullptr, kVisible, 4.3).empty());
}

TEST(LayoutSuggester, FamilyFilters) {
    const GridSpec wide = grid("wide", 2, 1, {}, "Ultrawide"), tall = grid("tall", 1, 3, {}, "Portrait"),
                   classic = grid("classic", 1, 2);
    auto ids = [&](Rect frame) {
        std::set<std::string> out;
        const std::vector<WindowInfo> two(2, window(AppShape::browser, Rect(frame.x(), frame.y(), 600, 600)));
        for (const auto& s : suggestRound(two, {}, {wide, tall, classic}, 10, nullptr, frame, 4.3))
            out.insert(s.grid.id);
        return out;
    };
    EXPECT_EQ(ids({0, 0, 3440, 1415}), (std::set<std::string>{"wide", "classic"}));
    EXPECT_EQ(ids({0, 0, 2560, 1415}), (std::set<std::string>{"classic"}));
    EXPECT_EQ(ids({0, 0, 1080, 1895}), (std::set<std::string>{"tall", "classic"}));
    EXPECT_EQ(ids({0, 0, 1500, 1500}), (std::set<std::string>{"classic"}));
}

TEST(LayoutSuggester, PiecesBelow480By450DoNotQualify) {
    const std::vector<WindowInfo> two(2, window(AppShape::browser, Rect(0, 0, 600, 600)));
    // Three rows of about 352 points: no tiling of two pieces or more qualifies.
    EXPECT_EQ(bestLayout(two, grid("rows", 1, 3), {}, nullptr, kVisible, 4.3), std::nullopt);
    // Two rows of 450 do (exactly 450 passes), of 449.5 not.
    EXPECT_TRUE(bestLayout(two, grid("rows", 1, 2), {}, nullptr, Rect(0, 0, 1920, 900), 4.3));
    EXPECT_EQ(bestLayout(two, grid("rows", 1, 2), {}, nullptr, Rect(0, 0, 1920, 899), 4.3), std::nullopt);
    // Four columns of exactly 480: yes; of 479: only the whole grid, too few pieces.
    const auto four = bestLayout(two, grid("cols", 4, 1), {}, nullptr, kVisible, 4.3);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->pieces.size(), 4u);
    EXPECT_EQ(bestLayout(two, grid("cols", 4, 1), {}, nullptr, Rect(0, 0, 1916, 1055), 4.3), std::nullopt);
}

TEST(LayoutSuggester, EmptyPiecesAndGridSizeAddToTheScore) {
    // Two windows on three columns of 640: one piece stays empty.
    const auto windows = example();
    const auto s = bestLayout(windows, grid("three", 3, 1), {}, nullptr, kVisible, 4.3);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->pieces.size(), 3u);
    std::vector<Rect> frames;
    for (const auto& p : s->pieces) frames.push_back(GridLayout::frame(p, grid("three", 3, 1), kVisible));
    const auto a = solveAssignment(costMatrix(windows, frames, {}, kVisible, 4.3), 3);
    EXPECT_EQ(a.pieces, s->assignment);
    int emptyPiece = 0 + 1 + 2;
    for (const auto& [w, p] : a.pieces) emptyPiece -= p;
    const Rect& e = frames[static_cast<size_t>(emptyPiece)];
    EXPECT_DOUBLE_EQ(s->score, a.total + (0.5 + 0.8 * (e.width() * e.height()) / (1920.0 * 1055)) + 0.06);
}

TEST(LayoutSuggester, LearnedCorrectionsChangeCostsAndEarnABonus) {
    const auto windows = example();
    int calls = 0;
    std::vector<CellRange> seen;
    const Learned learned = [&](const GridSpec& g, const std::vector<CellRange>& pieces) {
        ++calls;
        seen = pieces;
        EXPECT_EQ(g.id, "halves");
        return std::map<std::string, CellRange>{{"com.b", {0, 0, 1, 1}}};
    };
    const auto result = suggestRound(windows, {}, {halves()}, 3, learned, kVisible, 4.3);
    // Only the tiling [Left, Right] passes; [Full] has fewer pieces than windows.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, (std::vector<CellRange>{{0, 0, 1, 1}, {1, 0, 1, 1}}));
    ASSERT_EQ(result.size(), 1u);
    const auto costs = costMatrix(windows, {Rect(0, 0, 960, 1055), Rect(960, 0, 960, 1055)}, {}, kVisible, 4.3);
    // The browser now belongs on the left: −1.5 there, +0.4 on the right.
    EXPECT_EQ(result[0].assignment, (std::map<int, int>{{0, 1}, {1, 0}}));
    EXPECT_DOUBLE_EQ(result[0].score, (costs[0][1] + (costs[1][0] - 1.5)) + 0.04 - 0.3);
    EXPECT_TRUE(result[0].usesLearned);

    // An answer naming no window's application changes nothing.
    const Learned other = [](const GridSpec&, const std::vector<CellRange>&) {
        return std::map<std::string, CellRange>{{"com.other", {0, 0, 1, 1}}};
    };
    EXPECT_EQ(suggest(windows, {}, {halves()}, 3, other, kVisible, 4.3),
              suggest(windows, {}, {halves()}, 3, nullptr, kVisible, 4.3));

    // A learned range matching no piece still costs +0.4 in every piece and earns the bonus.
    const Learned elsewhere = [](const GridSpec&, const std::vector<CellRange>&) {
        return std::map<std::string, CellRange>{{"com.d", {0, 0, 2, 1}}};
    };
    const auto moved = suggest(windows, {}, {halves()}, 3, elsewhere, kVisible, 4.3);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_DOUBLE_EQ(moved[0].score, ((costs[0][0] + 0.4) + costs[1][1]) + 0.04 - 0.3);
    EXPECT_TRUE(moved[0].usesLearned);
}

TEST(LayoutSuggester, SameFramesCountOnceAndTheBetterScoreStays) {
    const auto windows = example();
    // The same two halves from four cells: equal frames, 0.04 more for the cells.
    const GridSpec cells = grid("cells", 2, 2, {{"L", {0, 0, 1, 2}}, {"R", {1, 0, 1, 2}}});
    GridSpec copy = halves();
    copy.id = "copy";
    const auto result = suggestRound(windows, {}, {cells, halves(), copy}, 3, nullptr, kVisible, 4.3);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].grid.id, "halves");
    // A different layout is kept beside it, in score order.
    const auto two = suggestRound(windows, {}, {grid("three", 3, 1), halves()}, 3, nullptr, kVisible, 4.3);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].grid.id, "halves");
    EXPECT_LE(two[0].score, two[1].score);
    EXPECT_EQ(suggestRound(windows, {}, {grid("three", 3, 1), halves()}, 1, nullptr, kVisible, 4.3).size(), 1u);
}

TEST(LayoutSuggester, Shuffle) {
    const GridSpec g = grid("three", 3, 1);
    const std::vector<CellRange> two = {{0, 0, 1, 1}, {1, 0, 2, 1}};
    const std::vector<CellRange> three = {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}};
    std::vector<WindowInfo> windows = example();
    windows.push_back(window(AppShape::utility, Rect(0, 0, 300, 300)));
    EXPECT_EQ(assign(windows, two, g, {}, kVisible, 4.3), std::nullopt);
    EXPECT_EQ(assign({}, two, g, {}, kVisible, 4.3), std::nullopt);
    const auto placed = assign(example(), three, g, {}, kVisible, 4.3);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->size(), 2u);
    // No size limit: a narrow piece is still used.
    const auto narrow = assign({windows[2]}, {{0, 0, 1, 1}}, grid("many", 10, 1), {}, kVisible, 4.3);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->at(0), Rect(0, 0, 192, 1055));
}

TEST(LayoutSuggester, PieceSignature) {
    EXPECT_EQ(pieceSignature({{1, 0, 1, 1}, {0, 0, 1, 1}}), "0,0,1,1;1,0,1,1");
    EXPECT_EQ(pieceSignature({{0, 0, 1, 1}, {1, 0, 1, 1}}), "0,0,1,1;1,0,1,1");
    EXPECT_EQ(pieceSignature({{10, 0, 1, 1}, {2, 0, 1, 1}}), "10,0,1,1;2,0,1,1");
    EXPECT_EQ(pieceSignature({}), "");
}

TEST(LayoutSuggester, NonFiniteCostsSortLast) {
    // A document width of −10 mm (hand-edited) makes the window's costs not a number: they
    // count as +∞, every layout placing it scores +∞, and the order stays that of the grids.
    ShapeWidths w;
    w.document = -10;
    const std::vector<WindowInfo> windows = {window(AppShape::document, Rect(0, 0, 960, 1055))};
    const auto result = suggestRound(windows, w, {halves(), grid("three", 3, 1)}, 3, nullptr, kVisible, 4.3);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].grid.id, "halves");
    EXPECT_EQ(result[0].score, std::numeric_limits<double>::infinity());
    EXPECT_EQ(result[1].score, std::numeric_limits<double>::infinity());
    // A window that can be placed sensibly comes first.
    const auto mixed = suggestRound({window(AppShape::browser, Rect(0, 0, 960, 1055))}, w,
                                    {halves(), grid("three", 3, 1)}, 3, nullptr, kVisible, 4.3);
    ASSERT_FALSE(mixed.empty());
    EXPECT_TRUE(std::isfinite(mixed[0].score));
}

TEST(LayoutSuggester, HandEditedGridsGiveSensibleResults) {
    const auto windows = example();
    GridSpec zeroSpans = grid("zero", 2, 1, {{"nothing", {0, 0, 0, 0}}, {"outside", {1, 0, 5, 1}}, {"Left", {0, 0, 1, 1}}});
    GridSpec noCells = grid("none", 0, 0);
    GridSpec zeroWeights = grid("weights", 2, 1);
    zeroWeights.columns = {0, 0};
    GridSpec tooMany = grid("many", 100, 100);
    const auto result =
        suggest(windows, {}, {zeroSpans, noCells, zeroWeights, tooMany}, 3, nullptr, Rect(0, 0, 2560, 1415), 4.3);
    // Only the two-column grid with its real cells can hold two windows side by side.
    for (const auto& s : result) {
        EXPECT_NE(s.grid.id, "none");
        EXPECT_NE(s.grid.id, "many");
        for (const auto& p : s.pieces) EXPECT_TRUE(p.colSpan >= 1 && p.lastCol() < s.grid.columnCount());
    }
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result[0].grid.id, "zero");
}

} // namespace
} // namespace qb
