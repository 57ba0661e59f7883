#include "WindowCore/DragSnap.h"

#include "Support/GeometryPrinters.h"
#include "WindowCore/BuiltinGrids.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

GridSpec builtIn(const std::string& id) {
    auto g = GridTemplates::grid(id);
    EXPECT_TRUE(g) << id;
    return g ? *g : GridSpec{};
}

GridSpec plain(int columns, int rows, double margin = 0) {
    GridSpec g;
    g.columns.assign(static_cast<size_t>(columns), 1.0);
    g.rows.assign(static_cast<size_t>(rows), 1.0);
    g.margin = margin;
    return g;
}

using Cell = std::pair<int64_t, int64_t>;

TEST(DragSnap, CellUnderThePoint) {
    const Rect r(100, 50, 1000, 600);
    struct Case {
        const char* what;
        GridSpec grid;
        Point point;
        std::optional<Cell> expected;
    } cases[] = {
        {"top left", plain(2, 2), {100, 649}, Cell{0, 0}},
        {"bottom right", plain(2, 2), {1099, 50}, Cell{1, 1}},
        {"right edge is outside", plain(2, 2), {1100, 300}, std::nullopt},
        {"top edge is outside", plain(2, 2), {500, 650}, std::nullopt},
        {"left of the rect", plain(2, 2), {99, 300}, std::nullopt},
        {"999.99 across: the last column", plain(3, 1), {100 + 999.99, 300}, Cell{2, 0}},
        {"in the margin: the first cell", plain(3, 3, 40), {105, 645}, Cell{0, 0}},
        {"margin counts, gaps do not", plain(2, 1, 100), {100 + 100 + 399, 300}, Cell{0, 0}},
        {"past the middle with margin", plain(2, 1, 100), {100 + 100 + 401, 300}, Cell{1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(DragSnap::cellAt(c.grid, c.point, r), c.expected) << c.what;
}

TEST(DragSnap, ZoneUnderThePointIsTheSmallest) {
    const Rect r(0, 0, 2560, 1415);
    EXPECT_EQ(DragSnap::zoneAt(builtIn("halves"), {300, 700}, r), (CellRange{0, 0, 1, 1}));  // Left, not Full
    EXPECT_EQ(DragSnap::zoneAt(builtIn("uw-center-stacks"), {100, 1300}, r), (CellRange{0, 0, 1, 1}));  // Left Top
    EXPECT_EQ(DragSnap::zoneAt(builtIn("uw-center-stacks"), {1280, 100}, r), (CellRange{1, 0, 1, 2}));  // Center
    EXPECT_EQ(DragSnap::zoneAt(plain(3, 2), {2000, 100}, r), (CellRange{2, 1, 1, 1}));
    // A cell no zone covers: the cell itself.
    GridSpec partial = plain(2, 1);
    partial.explicitZones = {{"Left", {0, 0, 1, 1}}};
    EXPECT_EQ(DragSnap::zoneAt(partial, {2000, 100}, r), (CellRange{1, 0, 1, 1}));
    EXPECT_EQ(DragSnap::zoneAt(partial, {2560, 100}, r), std::nullopt);
}

TEST(DragSnap, Span) {
    EXPECT_EQ(DragSnap::span(std::nullopt, {1, 1, 1, 1}), (CellRange{1, 1, 1, 1}));
    EXPECT_EQ(DragSnap::span(CellRange{2, 1, 1, 1}, {0, 0, 1, 1}), (CellRange{0, 0, 3, 2}));
    EXPECT_EQ(DragSnap::span(CellRange{0, 0, 2, 1}, {1, 0, 1, 2}), (CellRange{0, 0, 2, 2}));
    // A range without cells adds nothing; both without cells give the current one.
    EXPECT_EQ(DragSnap::span(CellRange{5, 5, 0, 1}, {1, 0, 1, 1}), (CellRange{1, 0, 1, 1}));
    EXPECT_EQ(DragSnap::span(CellRange{5, 5, 0, 1}, {1, 0, -1, 1}), (CellRange{1, 0, -1, 1}));
    // Hand-edited huge spans are bounded without listing their cells.
    EXPECT_EQ(DragSnap::span(CellRange{0, 0, 1000000000, 1}, {0, 0, 1, 1000000000}),
              (CellRange{0, 0, 1000000000, 1000000000}));
}

TEST(DragSnap, FrameIndexWithinTolerance) {
    const Rect target(100, 100, 800, 600);
    const std::vector<Rect> frames = {Rect(0, 0, 10, 10), Rect(116, 100, 784, 600), Rect(100, 100, 800, 600)};
    EXPECT_EQ(DragSnap::frameIndex(frames, target, 16), 1u);  // 16 off on one edge matches
    const std::vector<Rect> off = {Rect(116.5, 100, 783.5, 600), Rect(100, 100, 800, 600)};
    EXPECT_EQ(DragSnap::frameIndex(off, target, 16), 1u);  // 16.5 off does not
    EXPECT_EQ(DragSnap::frameIndex({Rect(100, 100, 800, 617)}, target, 16), std::nullopt);
    EXPECT_EQ(DragSnap::frameIndex({}, target, 16), std::nullopt);
}

TEST(DragSnap, ZoneNumber) {
    const GridSpec halves = builtIn("halves");
    EXPECT_EQ(DragSnap::zoneNumber({0, 0, 2, 1}, halves), 3);
    EXPECT_EQ(DragSnap::zoneNumber({1, 0, 1, 1}, halves), 2);
    EXPECT_EQ(DragSnap::zoneNumber({0, 0, 1, 2}, halves), std::nullopt);
    EXPECT_EQ(DragSnap::zoneNumber({1, 1, 1, 1}, plain(2, 2)), 4);
    GridSpec twice = plain(2, 1);
    twice.explicitZones = {{"A", {0, 0, 1, 1}}, {"B", {0, 0, 1, 1}}};
    EXPECT_EQ(DragSnap::zoneNumber({0, 0, 1, 1}, twice), 1);
}

} // namespace
} // namespace qb
