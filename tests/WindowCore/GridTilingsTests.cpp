#include "WindowCore/GridTilings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace qb {
namespace {

using LayoutSuggester::candidateTilings;
using LayoutSuggester::Tiling;

GridSpec plain(int columns, int rows, std::vector<Zone> zones = {}) {
    GridSpec g;
    g.id = "test";
    g.columns.assign(static_cast<size_t>(columns), 1.0);
    g.rows.assign(static_cast<size_t>(rows), 1.0);
    g.explicitZones = std::move(zones);
    return g;
}

// Every tiling covers each cell of the grid exactly once with pieces inside it, appears
// once, and lists its pieces by the row-major position of their top-left cell.
void expectExactCovers(const GridSpec& g, const std::vector<Tiling>& tilings) {
    const int64_t columns = g.columnCount(), rows = g.rowCount();
    std::set<Tiling> distinct(tilings.begin(), tilings.end());
    EXPECT_EQ(distinct.size(), tilings.size());
    for (const auto& t : tilings) {
        std::vector<int> hits(static_cast<size_t>(columns * rows), 0);
        int64_t previous = -1;
        for (const auto& p : t) {
            ASSERT_TRUE(p.col >= 0 && p.row >= 0 && p.lastCol() < columns && p.lastRow() < rows);
            const int64_t topLeft = p.row * columns + p.col;
            EXPECT_GT(topLeft, previous);
            previous = topLeft;
            for (int64_t r = p.row; r <= p.lastRow(); ++r)
                for (int64_t c = p.col; c <= p.lastCol(); ++c) ++hits[static_cast<size_t>(r * columns + c)];
        }
        for (int h : hits) EXPECT_EQ(h, 1);
    }
}

TEST(GridTilings, CountsOfPlainGrids) {
    struct Case {
        int columns, rows, maxPieces;
        size_t count;
    } cases[] = {
        {2, 2, 4, 8}, {2, 2, 10, 8}, {2, 2, 3, 7}, {2, 2, 2, 3}, {3, 3, 5, 9}, {3, 3, 10, 16}, {3, 1, 10, 2},
        {1, 1, 10, 1}, {8, 8, 8, 3}, {13, 5, 13, 3}, {10, 7, 7, 2}, {10, 7, 10, 3},
    };
    for (const auto& c : cases) {
        const GridSpec g = plain(c.columns, c.rows);
        const auto tilings = candidateTilings(g, c.maxPieces, 400);
        EXPECT_EQ(tilings.size(), c.count) << c.columns << "x" << c.rows << " maxPieces " << c.maxPieces;
        expectExactCovers(g, tilings);
    }
}

TEST(GridTilings, PlainTwoByTwoInSortedVocabularyOrder) {
    // Vocabulary ascending by (col, row, colSpan, rowSpan): (0,0,1,1) (0,0,1,2) (0,0,2,1)
    // (0,0,2,2) (0,1,1,1) (0,1,2,1) (1,0,1,1) (1,0,1,2) (1,1,1,1).
    const std::vector<Tiling> expected = {
        {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}},
        {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 2, 1}},
        {{0, 0, 1, 1}, {1, 0, 1, 2}, {0, 1, 1, 1}},
        {{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}},
        {{0, 0, 1, 2}, {1, 0, 1, 2}},
        {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}},
        {{0, 0, 2, 1}, {0, 1, 2, 1}},
        {{0, 0, 2, 2}},
    };
    EXPECT_EQ(candidateTilings(plain(2, 2), 4, 400), expected);
    // The limit keeps the first ones found.
    EXPECT_EQ(candidateTilings(plain(2, 2), 4, 1), std::vector<Tiling>(expected.begin(), expected.begin() + 1));
    EXPECT_EQ(candidateTilings(plain(2, 2), 4, 3), std::vector<Tiling>(expected.begin(), expected.begin() + 3));
    EXPECT_TRUE(candidateTilings(plain(2, 2), 4, 0).empty());
}

TEST(GridTilings, ZonesAddTheirRanges) {
    const GridSpec halves = plain(2, 1, {{"Left", {0, 0, 1, 1}}, {"Right", {1, 0, 1, 1}}, {"Full", {0, 0, 2, 1}}});
    EXPECT_EQ(candidateTilings(halves, 4, 400), (std::vector<Tiling>{{{0, 0, 1, 1}, {1, 0, 1, 1}}, {{0, 0, 2, 1}}}));

    const GridSpec twoThirds = plain(3, 1, {{"Left Two-Thirds", {0, 0, 2, 1}}, {"Right Third", {2, 0, 1, 1}}});
    const auto tilings = candidateTilings(twoThirds, 5, 400);
    EXPECT_EQ(tilings.size(), 3u);
    EXPECT_NE(std::find(tilings.begin(), tilings.end(), Tiling{{0, 0, 2, 1}, {2, 0, 1, 1}}), tilings.end());
    expectExactCovers(twoThirds, tilings);
}

TEST(GridTilings, GridsWithoutCellsGiveOneEmptyTiling) {
    for (const auto& g : {plain(0, 3), plain(3, 0), plain(0, 0)})
        EXPECT_EQ(candidateTilings(g, 4, 400), std::vector<Tiling>{Tiling{}});
}

TEST(GridTilings, RangesThatCannotLieInTheGridAreLeftOut) {
    // Zero and negative spans, ranges reaching past the grid or before it, and a span
    // large enough to overflow: the tilings are those of the plain grid.
    const GridSpec bad = plain(3, 2,
                               {{"zero", {0, 0, 0, 1}},
                                {"negative", {1, 0, -2, 1}},
                                {"past", {2, 0, 2, 1}},
                                {"below", {0, 1, 1, 5}},
                                {"before", {-1, 0, 2, 1}},
                                {"huge", {1, 1, INT64_MAX, INT64_MAX}}});
    EXPECT_EQ(candidateTilings(bad, 10, 400), candidateTilings(plain(3, 2), 10, 400));
}

TEST(GridTilings, OversizedGridsHaveNoTilingsAndEndAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(candidateTilings(plain(100, 100), 10, 400).empty());
    EXPECT_TRUE(candidateTilings(plain(5000, 1), 10, 400).empty());
    // Under the cap, a many-celled grid still ends quickly: pieces too small to finish are cut.
    const auto wide = candidateTilings(plain(64, 64), 10, 400);
    EXPECT_EQ(wide.size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace qb
