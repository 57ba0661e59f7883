#include "Quorbelle/Editor/ZoneThumbnail.h"
#include "Quorbelle/GridPicture.h"
#include "Quorbelle/UI/Editor/ZoneThumbnailView.h"
#include "Quorbelle/UI/Styles.h"
#include "Support/GeometryPrinters.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace qb {
namespace {

using test::equalGrid;
using test::grid;

std::set<Block> litBlocks(const std::vector<ZoneThumbnail::Cell>& cells) {
    std::set<Block> lit;
    for (const auto& c : cells)
        if (c.lit) lit.insert(c.block);
    return lit;
}

struct LitCase {
    const char* name;
    CellRange cells;
    std::set<Block> lit;
};

class ZoneThumbnailLit : public ::testing::TestWithParam<LitCase> {};

// A 3 × 2 grid: only the cells the range contains are lit, each on its own.
TEST_P(ZoneThumbnailLit, LightsOnlyTheCellsTheRangeContains) {
    const auto& c = GetParam();
    ZoneThumbnail thumbnail{equalGrid(3, 2, 30, 50), c.cells, 16.0 / 9};
    auto cells = thumbnail.cellRects({56, 34});
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(litBlocks(cells), c.lit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZoneThumbnailLit,
    ::testing::Values(LitCase{"square", {1, 0, 2, 2}, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
                      LitCase{"partlyOutside", {2, 1, 3, 4}, {{2, 1}}},
                      LitCase{"negativeStart", {-1, -1, 2, 2}, {{0, 0}}},
                      LitCase{"whollyOutside", {5, 0, 1, 1}, {}},
                      LitCase{"spanBelowOne", {0, 0, 0, 2}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoneThumbnail, CellsKeepTheThumbnailsOwnGapsAndMargin) {
    // The grid's own gap and margin (30, 50) are replaced by 1.5; row 0 is at the top.
    ZoneThumbnail thumbnail{equalGrid(2, 2, 30, 50), {0, 0, 2, 1}, 1};
    auto cells = thumbnail.cellRects({56, 34});
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].block, (Block{0, 0}));
    EXPECT_EQ(cells[1].block, (Block{1, 0}));
    // Columns of (56 − 3 − 1.5) ÷ 2 = 25.75 from 1.5: edges 1.5, 27.25 | 28.75, 54.5. Rows of
    // 14.75 from the top at 32.5 (y up): 32.5 to 17.75 rounds to 33 and 18, which lies
    // from 1 to 16 drawn top-down.
    EXPECT_EQ(cells[0].frame, Rect(2, 1, 25, 15));
    EXPECT_EQ(cells[1].frame, Rect(29, 1, 26, 15));
    EXPECT_EQ(cells[2].frame, Rect(2, 18, 25, 14));
    // Two lit neighbours stay apart: the gap between them shows.
    EXPECT_TRUE(cells[0].lit && cells[1].lit);
    EXPECT_LT(cells[0].frame.maxX(), cells[1].frame.minX());
    EXPECT_GT(cells[2].frame.minY(), cells[0].frame.maxY());
}

TEST(ZoneThumbnail, OneCellSitsInsideTheMarginRoundedToWholePoints) {
    ZoneThumbnail thumbnail{equalGrid(1, 1), {0, 0, 1, 1}, 1};
    auto cells = thumbnail.cellRects({56, 34});
    ASSERT_EQ(cells.size(), 1u);
    // The edges are rounded in the layout's upward space: 1.5 to 2, 54.5 to 55, and the
    // top at 32.5 to 33, which lies 1 point below the view's top edge.
    EXPECT_EQ(cells[0].frame, Rect(2, 1, 53, 31));
    EXPECT_TRUE(cells[0].lit);
}

TEST(GridPicture, CellFramesMatchTheLayoutOfEachCell) {
    const GridSpec g = grid({1, 2, 1, 4.0 / 3}, {3, 1, 2}, 7, 11);
    auto cells = GridPicture::cellFrames(g, {500, 300});
    ASSERT_EQ(cells.size(), 12u);
    for (const auto& cell : cells)
        EXPECT_EQ(cell.frame, GridPicture::frame({cell.block.col, cell.block.row, 1, 1}, g, {500, 300}))
            << cell.block.col << "," << cell.block.row;
    // Weights that sum to nothing frame every cell to the whole view, as the layout does.
    auto flat = GridPicture::cellFrames(grid({0, 0}, {1}), {40, 20});
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[1].frame, Rect(0, 0, 40, 20));
    EXPECT_EQ(GridPicture::frame({1, 0, 1, 1}, grid({0, 0}, {1}), {40, 20}), Rect(0, 0, 40, 20));
}

TEST(ZoneThumbnail, DamagedGridsShowNoCells) {
    // No columns, and one beyond the cell bound (300 × 300 = 90,000 cells).
    EXPECT_TRUE((ZoneThumbnail{grid({}, {1}), {0, 0, 1, 1}, 1}.cellRects({56, 34}).empty()));
    GridSpec huge = grid(std::vector<double>(300, 1), std::vector<double>(300, 1));
    EXPECT_FALSE(GridPicture::drawsCells(huge));
    EXPECT_TRUE((ZoneThumbnail{huge, {0, 0, 1, 1}, 1}.cellRects({56, 34}).empty()));
    // One column of 65,536 rows is at the bound and still drawn, once per cell.
    GridSpec tall = grid({1}, std::vector<double>(size_t(CellRange::kMaxBlocks), 1));
    EXPECT_TRUE(GridPicture::drawsCells(tall));
    EXPECT_EQ((ZoneThumbnail{tall, {0, 0, 1, 1}, 1}.cellRects({56, 34}).size()), size_t(CellRange::kMaxBlocks));
}

TEST(ZoneThumbnailView, PaintsLitCellsInTheAccentColour) {
    test::ensureQtApp();
    ZoneThumbnailView view(ZoneThumbnail{equalGrid(2, 1), {0, 0, 1, 1}, 1.6});
    view.resize(56, 34);
    const QImage image = view.grab().toImage();
    const QRgb accent = styles::accent(&view).rgb();
    EXPECT_EQ(image.pixel(14, 17), accent);
    EXPECT_NE(image.pixel(42, 17), accent);
}

} // namespace
} // namespace qb
