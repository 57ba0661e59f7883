#include "Quorbelle/Editor/EditorCanvas.h"
#include "Support/GeometryPrinters.h"
#include "Support/Grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace qb {
namespace {

using test::equalGrid;
using test::grid;
using Mode = EditorCanvas::Mode;

// A canvas over a grid and a block selection of its own; 1000 × 500 offered, monitor
// 2000 × 1000, so the canvas fills it all at a scale of one half.
struct CanvasFixture {
    explicit CanvasFixture(GridSpec g, Mode mode = Mode::zones, double aspect = 2, double screenWidth = 2000)
        : spec(std::move(g)),
          canvas(mode,
                 {[this] { return spec; }, [this](GridSpec s) { spec = std::move(s); }, [this] { return blocks; },
                  [this](std::set<Block> b) { blocks = std::move(b); }},
                 aspect, screenWidth) {}

    void click(Point p, bool extend = false) {
        canvas.press(p, offered);
        canvas.release(p, offered, extend);
    }
    void drag(Point from, const std::vector<Point>& path, bool extend = false) {
        canvas.press(from, offered);
        for (const auto& p : path) canvas.move(p, offered, extend);
    }
    void end(Point at, bool extend = false) { canvas.release(at, offered, extend); }
    // The centre of a block of the 4 × 2 grid below.
    Point centreOf(int64_t col, int64_t row) const {
        Rect f = canvas.geometry(offered).frame({col, row, 1, 1});
        return f.center();
    }

    GridSpec spec;
    std::set<Block> blocks;
    EditorCanvas canvas;
    Size offered{1000, 500};
};

TEST(EditorCanvas, CanvasKeepsTheMonitorsProportionsCentredInItsSpace) {
    CanvasFixture f(equalGrid(2, 1), Mode::split, 16.0 / 9, 2560);
    auto g = f.canvas.geometry({800, 300});
    // Width min(300 × 16/9, 800) = 533.33, height 300, centred across.
    EXPECT_NEAR(g.canvas.width(), 533.333, 1e-3);
    EXPECT_DOUBLE_EQ(g.canvas.height(), 300);
    EXPECT_NEAR(g.canvas.minX(), (800 - 533.333) / 2, 1e-3);
    EXPECT_DOUBLE_EQ(g.canvas.minY(), 0);
    // Limited by the width: a narrow space.
    auto narrow = f.canvas.geometry({320, 600});
    EXPECT_DOUBLE_EQ(narrow.canvas.width(), 320);
    EXPECT_DOUBLE_EQ(narrow.canvas.height(), 180);
    EXPECT_DOUBLE_EQ(narrow.canvas.minY(), 210);
}

TEST(EditorCanvas, ShownGapAndMarginAreMagnifiedButNeverBelowThreeAndFour) {
    struct Case {
        double gap, margin, screenWidth;
        double shownGap, shownMargin;
    };
    // Canvas 1000 wide: scale 1000 ÷ screen width, spacing × 2.5.
    const Case cases[] = {
        {20, 16, 2000, 25, 20},   // 20 × 0.5 × 2.5, 16 × 0.5 × 2.5
        {1, 1, 2000, 3, 4},       // 1.25 and 1.25 raised to the least
        {0, 0, 5000, 3, 4},
        {8, 8, 10000, 3, 4},      // a wide monitor in a small canvas: 2 and 2
        {12, 6.4, 5000, 6, 4},    // 6 and exactly 4
    };
    for (const auto& c : cases) {
        CanvasFixture f(equalGrid(2, 2, c.gap, c.margin), Mode::split, 2, c.screenWidth);
        auto g = f.canvas.geometry(f.offered);
        EXPECT_DOUBLE_EQ(g.shown.gap, c.shownGap) << c.gap << " on " << c.screenWidth;
        EXPECT_DOUBLE_EQ(g.shown.margin, c.shownMargin) << c.margin << " on " << c.screenWidth;
        // Only the spacing is changed for showing; the draft keeps its own.
        EXPECT_EQ(f.spec.gap, c.gap);
    }
}

TEST(EditorCanvas, PointsFindTheirBlockMarginsAndGapsIncluded) {
    // Four equal columns and two rows; shown margin 20 (16 × 0.5 × 2.5), gap 25.
    CanvasFixture f(equalGrid(4, 2, 20, 16));
    auto g = f.canvas.geometry(f.offered);
    ASSERT_DOUBLE_EQ(g.shown.margin, 20);
    struct Case {
        Point p;
        Block block;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},          // outer margin, top-left: fractions clamp to 0
        {{999, 499}, {3, 1}},      // outer margin, bottom-right: 0.9999
        {{-50, 600}, {0, 1}},      // outside the canvas altogether
        {{260, 100}, {1, 0}},      // in the gap after column 0: (260 − 20) ÷ 960 = 0.25 → column 1
        {{259, 100}, {0, 0}},      // just before the quarter
        {{500, 250}, {2, 1}},      // the centre: shares of one half belong to the next block
    };
    for (const auto& c : cases) EXPECT_EQ(g.blockAt(c.p), c.block) << c.p.x << "," << c.p.y;
}

TEST(EditorCanvas, ClicksSelectReplaceToggleAndClear) {
    struct Step {
        Block at;
        bool extend;
        std::set<Block> after;
    };
    const std::vector<Step> steps = {
        {{0, 0}, false, {{0, 0}}},                  // a click selects the block
        {{1, 0}, false, {{1, 0}}},                  // another replaces it
        {{2, 1}, true, {{1, 0}, {2, 1}}},           // ⇧/⌘ adds
        {{3, 1}, true, {{1, 0}, {2, 1}, {3, 1}}},
        {{2, 1}, true, {{1, 0}, {3, 1}}},           // ⇧/⌘ on a selected block removes only it
        {{1, 0}, false, {{1, 0}}},                  // a plain click makes it the only one
        {{1, 0}, false, {}},                        // a plain click on the only one clears
    };
    CanvasFixture f(equalGrid(4, 2, 20, 16));
    for (const auto& s : steps) {
        f.click(f.centreOf(s.at.col, s.at.row), s.extend);
        EXPECT_EQ(f.blocks, s.after) << s.at.col << "," << s.at.row;
    }
}

TEST(EditorCanvas, APressMovingLessThanSixPointsIsAClick) {
    CanvasFixture f(equalGrid(4, 2));
    Point c = f.centreOf(1, 0);
    f.drag(c, {{c.x + 5, c.y}});
    f.end({c.x + 5.9, c.y});
    EXPECT_EQ(f.blocks, (std::set<Block>{{1, 0}}));
    EXPECT_TRUE(f.canvas.dragBase().empty());
}

struct DragCase {
    const char* name;
    std::set<Block> before;
    Block from;
    std::vector<Block> path;
    bool extend;
    std::set<Block> during;  // after the last move
};

class CanvasBlockDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(CanvasBlockDrag, DragsSelectTheRectangleBetweenStartAndPointer) {
    const auto& c = GetParam();
    CanvasFixture f(equalGrid(4, 2, 20, 16));
    f.blocks = c.before;
    std::vector<Point> path;
    for (const auto& b : c.path) path.push_back(f.centreOf(b.col, b.row));
    f.drag(f.centreOf(c.from.col, c.from.row), path, c.extend);
    EXPECT_EQ(f.blocks, c.during);
    f.end(path.back(), c.extend);
    EXPECT_EQ(f.blocks, c.during);
    EXPECT_TRUE(f.canvas.dragBase().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanvasBlockDrag,
    ::testing::Values(
        DragCase{"plain", {{3, 1}}, {0, 0}, {{1, 1}}, false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        // Moving back shrinks the rectangle again.
        DragCase{"plainShrinksBack", {}, {0, 0}, {{2, 1}, {1, 0}}, false, {{0, 0}, {1, 0}}},
        // From a selection with ⇧/⌘: the earlier selection stays, the rectangle joins it,
        // and moving back gives the covered blocks up again.
        DragCase{"extendFromSelection", {{3, 1}}, {0, 0}, {{2, 0}, {1, 0}}, true, {{0, 0}, {1, 0}, {3, 1}}},
        // From nothing with ⇧/⌘: every block the rectangle covered on the way stays.
        DragCase{"extendFromNothing", {}, {0, 0}, {{2, 0}, {1, 1}}, true, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorCanvas, SplitModeIgnoresClicksAndDragsOnBlocks) {
    CanvasFixture f(equalGrid(4, 2), Mode::split);
    f.blocks = {{3, 1}};
    f.click(f.centreOf(0, 1));
    f.drag(f.centreOf(0, 0), {f.centreOf(1, 1)});
    f.end(f.centreOf(1, 1));
    EXPECT_EQ(f.blocks, (std::set<Block>{{3, 1}}));
    // Nothing is drawn selected in this mode, whatever the binding holds.
    for (const auto& tile : f.canvas.scene(f.offered).tiles) EXPECT_FALSE(tile.selected);
}

TEST(EditorCanvas, TheDashedOutlineShowsOnlyForANonRectangle) {
    CanvasFixture f(equalGrid(3, 3, 0, 0));
    f.blocks = {{0, 0}, {1, 0}, {0, 1}};  // an L
    auto scene = f.canvas.scene(f.offered);
    ASSERT_TRUE(scene.selectionOutline);
    EXPECT_EQ(*scene.selectionOutline, scene.geometry.frame({0, 0, 2, 2}));
    f.blocks = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_FALSE(f.canvas.scene(f.offered).selectionOutline);
    f.blocks = {};
    EXPECT_FALSE(f.canvas.scene(f.offered).selectionOutline);
    CanvasFixture split(equalGrid(3, 3), Mode::split);
    split.blocks = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_FALSE(split.canvas.scene(split.offered).selectionOutline);
}

TEST(EditorCanvas, TilesAreMarkedAndLabelledByMode) {
    CanvasFixture zones(equalGrid(2, 3));
    zones.blocks = {{1, 2}};
    for (const auto& tile : zones.canvas.scene(zones.offered).tiles) {
        const bool selected = tile.block == Block{1, 2};
        EXPECT_EQ(tile.selected, selected);
        EXPECT_EQ(tile.check, selected);
        EXPECT_TRUE(tile.label.empty());
    }
    // Split mode: every tile shows its size; one row has no "×" part.
    CanvasFixture split(grid({1, 1}, {1, 2}), Mode::split);
    auto tiles = split.canvas.scene(split.offered).tiles;
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].label, "50 % × 33 %");
    EXPECT_EQ(tiles[3].label, "50 % × 67 %");
    EXPECT_EQ(EditorCanvas::sizeLabel(grid({1, 2, 1}, {1}), {1, 0}), "50 %");
    EXPECT_EQ(EditorCanvas::sizeLabel(grid({1, 1, 1, 1}, {1}), {0, 0}), "25 %");
}

// Size labels are read whole or not at all: inside their block, clear of every handle, and
// broken after the width where the block is too narrow for one line.
TEST(EditorCanvas, SizeLabelsStayInsideTheirBlockAndClearOfTheHandles) {
    const struct Case {
        GridSpec spec;
        Size offered;
        size_t lines;      // of every label shown
        size_t leftOut;    // blocks too small for any label
    } cases[] = {
        {grid({5, 95}, {1}), {1000, 500}, 1, 0},  // "5 %" moves off its column's handle
        {equalGrid(3, 2), {1000, 500}, 1, 0},
        // "13 % × 33 %" is wider than a block: two lines; the middle row has no room
        // clear of the column handles at this size and shows none.
        {equalGrid(8, 3), {480, 240}, 2, 8},
        {equalGrid(8, 3), {800, 400}, 1, 0},  // room for all on one line
        {equalGrid(12, 6), {240, 120}, 0, 72},     // nothing fits: no clipped labels
    };
    for (const auto& c : cases) {
        CanvasFixture f(c.spec, Mode::split);
        // Six points a character, fourteen a line, whatever the font.
        f.canvas.setLabelMeasure([](const std::string& t) { return labelplacement::estimate(t, 10); });
        const auto scene = f.canvas.scene(c.offered);
        std::vector<Rect> handles;
        for (const auto& h : scene.handles)
            handles.push_back(Rect(h.centre.x - EditorCanvas::kHandleSide / 2, h.centre.y - EditorCanvas::kHandleSide / 2,
                                   EditorCanvas::kHandleSide, EditorCanvas::kHandleSide));
        size_t leftOut = 0;
        for (const auto& tile : scene.tiles) {
            const std::string where = tile.label + " at " + std::to_string(tile.block.col) + "," +
                                      std::to_string(tile.block.row);
            if (!tile.labelFrame) {
                ++leftOut;
                EXPECT_TRUE(tile.labelLines.empty()) << where;
                continue;
            }
            EXPECT_EQ(tile.labelLines.size(), c.lines) << where;
            const Rect& l = *tile.labelFrame;
            EXPECT_GE(l.minX(), tile.frame.minX()) << where;
            EXPECT_LE(l.maxX(), tile.frame.maxX()) << where;
            EXPECT_GE(l.minY(), tile.frame.minY()) << where;
            EXPECT_LE(l.maxY(), tile.frame.maxY()) << where;
            for (const auto& h : handles) EXPECT_FALSE(l.intersects(h)) << where;
            // Every line is as wide as the frame allows it.
            for (const auto& line : tile.labelLines)
                EXPECT_LE(labelplacement::estimate(line, 10).width, l.width() + 1e-9) << where;
        }
        EXPECT_EQ(leftOut, c.leftOut) << c.offered.width;
    }
}

TEST(EditorCanvas, HandlesSitInTheMiddleOfEachGap) {
    // Shown margin 20 and gap 25 on a 1000 × 500 canvas; columns 0.25 / 0.5 / 0.25 of 910.
    CanvasFixture f(grid({1, 2, 1}, {1, 1}, 20, 16), Mode::split);
    auto g = f.canvas.geometry(f.offered);
    auto handles = g.handles();
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(handles[0].id, "c0");
    EXPECT_EQ(handles[1].id, "c1");
    EXPECT_EQ(handles[2].id, "r0");
    const Rect c0 = g.frame({0, 0, 1, 1}), c1 = g.frame({1, 0, 1, 1}), c2 = g.frame({2, 0, 1, 1});
    EXPECT_EQ(handles[0].centre, (Point{(c0.maxX() + c1.minX()) / 2, 250}));
    EXPECT_EQ(handles[1].centre, (Point{(c1.maxX() + c2.minX()) / 2, 250}));
    const Rect r0 = g.frame({0, 0, 1, 1}), r1 = g.frame({0, 1, 1, 1});
    EXPECT_EQ(handles[2].centre, (Point{500, (r0.maxY() + r1.minY()) / 2}));
    // Worked out: column 0 runs from 20 to 247.5 → 248, column 1 from 272.5 → 273.
    EXPECT_DOUBLE_EQ(handles[0].centre.x, (248 + 273) / 2.0);
    EXPECT_EQ(f.canvas.scene(f.offered).handles.size(), 3u);
    // One column and one row: none; zones mode draws none.
    EXPECT_TRUE((CanvasFixture(equalGrid(1, 1), Mode::split).canvas.geometry({1000, 500}).handles().empty()));
    EXPECT_TRUE((CanvasFixture(grid({1, 1}, {1}), Mode::split).canvas.geometry({1000, 500}).handles().size() == 1));
    EXPECT_TRUE(CanvasFixture(equalGrid(3, 2)).canvas.scene({1000, 500}).handles.empty());
}

TEST(EditorCanvas, DividerDragStopsAtFivePercentOnBothSides) {
    struct Case {
        double toX;
        std::vector<double> columns;
    };
    // Columns 1, 1, 2 (25 / 25 / 50 %); the first divider is dragged. Shown margin 4, so p
    // = (x − 4) ÷ 992, unclamped.
    const Case cases[] = {
        {2000, {45, 5, 50}},   // past the neighbour's far edge: the neighbour keeps 5 %
        {-300, {5, 45, 50}},   // before the left edge: the column keeps 5 %
        {4 + 992 * 0.4, {40, 10, 50}},
    };
    for (const auto& c : cases) {
        CanvasFixture f(grid({1, 1, 2}, {1}), Mode::split);
        auto handle = f.canvas.geometry(f.offered).handles().at(0);
        f.drag(handle.centre, {{handle.centre.x + 0.5, 250}});
        EXPECT_FALSE(f.canvas.activeDivider()) << "under one point is no drag yet";
        f.canvas.move({c.toX, 250}, f.offered, false);
        EXPECT_EQ(f.canvas.activeDivider(), "c0");
        auto active = f.canvas.scene(f.offered).handles;
        EXPECT_TRUE(active[0].active);
        EXPECT_FALSE(active[1].active);
        f.end({c.toX, 250});
        EXPECT_FALSE(f.canvas.activeDivider());
        ASSERT_EQ(f.spec.columns.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(f.spec.columns[i], c.columns[i], 1e-9) << c.toX << " column " << i;
    }
}

// Even × even grids: the middle column and row dividers cross at the canvas's centre,
// where their two handles would lie one on the other.
TEST(EditorCanvas, CrossingDividersShowBothHandlesAndBothDrag) {
    struct Case {
        GridSpec grid;
        std::string column, row;  // the handles that would meet
    };
    const Case cases[] = {{equalGrid(2, 2), "c0", "r0"}, {equalGrid(4, 2), "c1", "r0"}, {equalGrid(2, 4), "c0", "r1"}};
    for (const auto& c : cases) {
        const std::string where = c.column + "/" + c.row;
        CanvasFixture f(c.grid, Mode::split);
        const auto handles = f.canvas.scene(f.offered).handles;
        auto find = [&](const std::string& id) {
            return *std::find_if(handles.begin(), handles.end(), [&](const auto& h) { return h.id == id; });
        };
        const auto column = find(c.column), row = find(c.row);
        // Both show: the circles, even grown while dragged, stay apart, each on its divider.
        const double apart = std::hypot(column.centre.x - row.centre.x, column.centre.y - row.centre.y);
        EXPECT_GE(apart, EditorCanvas::kHandleSide * EditorCanvas::kActiveHandleScale) << where;
        EXPECT_NEAR(column.centre.x, 500, 1) << where;
        EXPECT_NEAR(row.centre.y, 250, 1) << where;
        EXPECT_EQ(f.canvas.geometry(f.offered).handleAt(column.centre)->id, c.column) << where;
        EXPECT_EQ(f.canvas.geometry(f.offered).handleAt(row.centre)->id, c.row) << where;

        // Each handle drags its own divider, sideways and up or down.
        const auto before = f.spec;
        f.drag(column.centre, {{column.centre.x + 100, column.centre.y}});
        f.end({column.centre.x + 100, column.centre.y});
        EXPECT_NE(f.spec.columns, before.columns) << where;
        EXPECT_EQ(f.spec.rows, before.rows) << where;
        f.spec = before;
        f.drag(row.centre, {{row.centre.x, row.centre.y + 60}});
        f.end({row.centre.x, row.centre.y + 60});
        EXPECT_EQ(f.spec.columns, before.columns) << where;
        EXPECT_NE(f.spec.rows, before.rows) << where;

        // Where the dividers cross, the first movement picks the divider.
        f.spec = before;
        const Point centre{500, 250};
        f.drag(centre, {{centre.x - 3, centre.y + 1}, {centre.x - 100, centre.y + 5}});
        EXPECT_EQ(f.canvas.activeDivider(), c.column) << where;
        f.end({centre.x - 100, centre.y + 5});
        EXPECT_NE(f.spec.columns, before.columns) << where;
        EXPECT_EQ(f.spec.rows, before.rows) << where;
        f.spec = before;
        f.drag(centre, {{centre.x, centre.y - 3}, {centre.x + 5, centre.y - 80}});
        EXPECT_EQ(f.canvas.activeDivider(), c.row) << where;
        f.end({centre.x + 5, centre.y - 80});
        EXPECT_EQ(f.spec.columns, before.columns) << where;
        EXPECT_NE(f.spec.rows, before.rows) << where;
    }
    // Handles that do not meet stay in the middle of their dividers.
    CanvasFixture odd(equalGrid(3, 3), Mode::split);
    for (const auto& h : odd.canvas.geometry(odd.offered).handles())
        EXPECT_NEAR(h.column ? h.centre.y : h.centre.x, h.column ? 250 : 500, 1) << h.id;
}

TEST(EditorCanvas, RowHandleMovesRowHeights) {
    CanvasFixture f(equalGrid(1, 2), Mode::split);
    auto handle = f.canvas.geometry(f.offered).handles().at(0);
    EXPECT_EQ(handle.id, "r0");
    f.drag(handle.centre, {{500, 4 + 492 * 0.3}});
    f.end({500, 4 + 492 * 0.3});
    EXPECT_NEAR(f.spec.rows[0], 30, 1e-9);
    EXPECT_NEAR(f.spec.rows[1], 70, 1e-9);
}

// The keyboard reaches every divider handle in their order (columns, then rows) and
// leaves past either end; the arrows along a handle's divider move it by 1 %, with ⇧ by
// 10 %, and stop at the 5 % a column or row keeps.
TEST(EditorCanvas, TabReachesEachHandleAndTheArrowsMoveItsDivider) {
    CanvasFixture f(grid({1, 1, 2}, {1, 1}), Mode::split);
    auto focused = [&] {
        std::vector<std::string> ids;
        for (const auto& h : f.canvas.scene(f.offered).handles)
            if (h.focused) ids.push_back(h.id);
        return ids;
    };
    EXPECT_TRUE(focused().empty());
    EXPECT_FALSE(f.canvas.arrow(EditorCanvas::Arrow::right, false, f.offered)) << "no handle has the focus";
    std::vector<std::string> walked;
    while (f.canvas.focusNextHandle(true, f.offered)) walked.push_back(*f.canvas.focusedHandle(f.offered));
    EXPECT_EQ(walked, (std::vector<std::string>{"c0", "c1", "r0"}));
    EXPECT_TRUE(focused().empty());
    ASSERT_TRUE(f.canvas.focusNextHandle(false, f.offered));
    EXPECT_EQ(focused(), (std::vector<std::string>{"r0"}));
    ASSERT_TRUE(f.canvas.focusNextHandle(false, f.offered));
    ASSERT_TRUE(f.canvas.focusNextHandle(false, f.offered));
    EXPECT_EQ(focused(), (std::vector<std::string>{"c0"}));

    struct Step {
        EditorCanvas::Arrow key;
        bool large;
        bool moves;
        std::vector<double> columns;
    };
    using A = EditorCanvas::Arrow;
    // Columns 25 / 25 / 50 %; the first divider is at 25 %.
    const Step steps[] = {
        {A::right, false, true, {26, 24, 50}},
        {A::left, false, true, {25, 25, 50}},
        {A::up, false, false, {25, 25, 50}},   // across a column divider: nothing
        {A::right, true, true, {35, 15, 50}},
        {A::right, true, true, {45, 5, 50}},   // the neighbour keeps 5 %
        {A::left, true, true, {35, 15, 50}},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(f.canvas.arrow(step.key, step.large, f.offered), step.moves) << int(step.key);
        ASSERT_EQ(f.spec.columns.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(f.spec.columns[i], step.columns[i], 1e-9) << int(step.key) << " " << i;
    }
    // The row handle: ↓ moves its divider down (row 0 is the top row).
    f.canvas.clearHandleFocus();
    f.canvas.focusNextHandle(false, f.offered);
    EXPECT_FALSE(f.canvas.arrow(A::right, false, f.offered));
    EXPECT_TRUE(f.canvas.arrow(A::down, false, f.offered));
    EXPECT_NEAR(f.spec.rows[0], 51, 1e-9);
    EXPECT_NEAR(f.spec.rows[1], 49, 1e-9);
    // A handle that is gone (fewer rows) holds no focus.
    f.spec.rows = {1};
    EXPECT_FALSE(f.canvas.focusedHandle(f.offered));
    EXPECT_FALSE(f.canvas.arrow(A::down, false, f.offered));
}

TEST(EditorCanvas, TheSelectedZoneIsMarkedOnlyWhenItExists) {
    GridSpec g = equalGrid(2, 2);
    g.explicitZones = {{"Left", {0, 0, 1, 2}}, {"Broken", {5, 0, 1, 1}}};
    CanvasFixture f(g);
    f.canvas.setSelectedZone(0);
    auto scene = f.canvas.scene(f.offered);
    ASSERT_TRUE(scene.zone);
    EXPECT_EQ(scene.zone->label, "Zone 1");
    EXPECT_EQ(scene.zone->frame, scene.geometry.frame({0, 0, 1, 2}));
    // A hand-edited zone outside the grid is drawn where the layout puts it: the whole canvas.
    f.canvas.setSelectedZone(1);
    scene = f.canvas.scene(f.offered);
    ASSERT_TRUE(scene.zone);
    EXPECT_EQ(scene.zone->label, "Zone 2");
    EXPECT_EQ(scene.zone->frame, Rect(0, 0, 1000, 500));
    f.canvas.setSelectedZone(2);
    EXPECT_FALSE(f.canvas.scene(f.offered).zone);
    f.canvas.setSelectedZone(std::nullopt);
    EXPECT_FALSE(f.canvas.scene(f.offered).zone);
}

TEST(EditorCanvas, DamagedGridsDrawNoTilesOrHandlesAndStillTakeClicks) {
    // Beyond the cell bound: 300 × 300 cells.
    CanvasFixture huge(grid(std::vector<double>(300, 1), std::vector<double>(300, 1)), Mode::split);
    auto scene = huge.canvas.scene(huge.offered);
    EXPECT_TRUE(scene.tiles.empty());
    EXPECT_TRUE(scene.handles.empty());
    // No columns or rows: nothing to draw, and a click finds block (0, 0) without harm.
    CanvasFixture empty(grid({}, {}));
    EXPECT_TRUE(empty.canvas.scene(empty.offered).tiles.empty());
    empty.click({500, 250});
    EXPECT_EQ(empty.blocks, (std::set<Block>{{0, 0}}));
}

} // namespace
} // namespace qb
