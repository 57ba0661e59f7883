#include "Quorbelle/Settings/MiniZone.h"
#include "Quorbelle/UI/Settings/MiniZoneView.h"
#include "Quorbelle/UI/Styles.h"
#include "Support/GeometryPrinters.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace qb {
namespace {

using test::equalGrid;
using test::grid;

struct MiniCase {
    const char* name;
    GridSpec spec;
    CellRange cells;
    Size view;
    Rect lit;
};

class MiniZoneLit : public ::testing::TestWithParam<MiniCase> {};

TEST_P(MiniZoneLit, RangeIsLitAtItsPlaceWithTheMiniaturesOwnSpacing) {
    const auto& c = GetParam();
    EXPECT_EQ((MiniZone{c.spec, c.cells}.litRect(c.view)), c.lit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MiniZoneLit,
    ::testing::Values(
        // Column width (64 − 2 × 2 − 2) ÷ 2 = 29: the right cell runs from 33 to 62.
        MiniCase{"rightOfTwo", equalGrid(2, 1), {1, 0, 1, 1}, {64, 26}, Rect(33, 2, 29, 22)},
        MiniCase{"leftOfTwo", equalGrid(2, 1), {0, 0, 1, 1}, {64, 26}, Rect(2, 2, 29, 22)},
        MiniCase{"oneCell", equalGrid(1, 1), {0, 0, 1, 1}, {56, 22}, Rect(2, 2, 52, 18)},
        // The grid's own gap and margin never count.
        MiniCase{"ownSpacingZero", equalGrid(2, 1, 0, 0), {1, 0, 1, 1}, {64, 26}, Rect(33, 2, 29, 22)},
        MiniCase{"ownSpacingTwenty", equalGrid(2, 1, 20, 20), {1, 0, 1, 1}, {64, 26}, Rect(33, 2, 29, 22)},
        // Row 0 is the top row: the bottom of two rows lies low in the view.
        MiniCase{"bottomRow", equalGrid(1, 2), {0, 1, 1, 1}, {64, 26}, Rect(2, 14, 60, 10)},
        // Outside the grid, the layout gives the whole rectangle: margins included.
        MiniCase{"negativeColumn", equalGrid(2, 1), {-1, 0, 1, 1}, {64, 26}, Rect(0, 0, 64, 26)},
        MiniCase{"spanPastTheEnd", equalGrid(2, 1), {1, 0, 2, 1}, {64, 26}, Rect(0, 0, 64, 26)},
        MiniCase{"noColumns", grid({}, {1}), {0, 0, 1, 1}, {64, 26}, Rect(0, 0, 64, 26)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MiniZoneView, PaintsTheLitRangeInTheAccentColourOnly) {
    test::ensureQtApp();
    MiniZoneView view(MiniZone{equalGrid(2, 1), {1, 0, 1, 1}});
    view.resize(64, 26);
    const QImage image = view.grab().toImage();
    const QRgb accent = styles::accent(&view).rgb();
    EXPECT_EQ(image.pixel(47, 13), accent);   // inside the right cell
    EXPECT_NE(image.pixel(16, 13), accent);   // the left cell is not lit
    EXPECT_NE(image.pixel(32, 13), accent);   // the gap between them
    EXPECT_NE(image.pixel(63, 13), accent);   // the margin
}

} // namespace
} // namespace qb
