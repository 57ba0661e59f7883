#include "WindowCore/ShapePlacer.h"

#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qb {
namespace {

GridSpec halves() {
    GridSpec g;
    g.id = "halves";
    g.columns = {1, 1};
    g.rows = {1};
    g.explicitZones = {{"Left", {0, 0, 1, 1}}, {"Right", {1, 0, 1, 1}}, {"Full", {0, 0, 2, 1}}};
    return g;
}

Display display(Rect visible, double widthMM = 0) {
    MonitorFingerprint f;
    f.widthMM = widthMM;
    return Display(1, "Test", Rect(visible.x(), visible.y(), visible.width(), visible.height() + 25), visible,
                   std::nullopt, f);
}

TEST(ShapePlacer, PointsPerMillimetre) {
    EXPECT_DOUBLE_EQ(ShapePlacer::pointsPerMillimetre(display({0, 0, 3440, 1415}, 600)), 3440.0 / 600);
    for (double none : {0.0, -20.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(ShapePlacer::pointsPerMillimetre(display({0, 0, 3440, 1415}, none)), 4.3) << none;
}

TEST(ShapePlacer, UtilityIsASmallCentredBox) {
    const GridSpec grid = halves();
    EXPECT_EQ(ShapePlacer::frame(AppShape::utility, display({0, 0, 1512, 945}), grid, {}, {0, 0, 10, 10}),
              Rect(563, 327, 387, 291));
    // Narrower than U: V's width, and 0.75 × U high.
    EXPECT_EQ(ShapePlacer::frame(AppShape::utility, display({100, 0, 300, 945}), grid, {}, {0, 0, 10, 10}),
              Rect(100, 327, 300, 291));
    // Lower than 0.75 × U: V's height.
    EXPECT_EQ(ShapePlacer::frame(AppShape::utility, display({0, 0, 1512, 200}), grid, {}, {0, 0, 10, 10}),
              Rect(563, 0, 387, 200));
}

TEST(ShapePlacer, ZoneChoiceAndTrimming) {
    const Display d = display({0, 0, 2560, 1415});
    ShapeWidths wider;
    wider.document = 221;
    GridSpec fullOnly = halves();
    fullOnly.explicitZones = {{"Full", {0, 0, 2, 1}}};
    struct Case {
        const char* what;
        AppShape shape;
        ShapeWidths widths;
        GridSpec grid;
        Rect window;
        Rect expected;
    } cases[] = {
        {"Right, trimmed to the right edge", AppShape::document, {}, halves(), {1600, 200, 800, 600},
         {1614, 0, 946, 1415}},
        {"Left, trimmed to the left edge", AppShape::document, {}, halves(), {100, 200, 800, 600}, {0, 0, 946, 1415}},
        {"221 mm: Right fits whole", AppShape::document, wider, halves(), {1600, 200, 800, 600},
         {1280, 0, 1280, 1415}},
        {"touching both edges: centred", AppShape::document, {}, fullOnly, {0, 0, 10, 10}, {807, 0, 946, 1415}},
        {"canvas: the widest zone", AppShape::canvas, {}, halves(), {1600, 200, 800, 600}, {0, 0, 2560, 1415}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShapePlacer::frame(c.shape, d, c.grid, c.widths, c.window), c.expected) << c.what;
}

TEST(ShapePlacer, WithinTwoHundredthsTheTallerZoneWins) {
    // Column widths 1005 and 995; the target 1005 fits the short left zone exactly, the
    // tall right zone scores about 0.00995, and wins by its height in either order.
    GridSpec g;
    g.columns = {201, 199};
    g.rows = {1, 1};
    const Zone shortZone{"Short", {0, 0, 1, 1}}, tallZone{"Tall", {1, 0, 1, 2}};
    ShapeWidths w;
    w.document = 1005 / 4.3;
    const Display d = display({0, 0, 2000, 1000});
    for (const auto& zones : {std::vector<Zone>{shortZone, tallZone}, std::vector<Zone>{tallZone, shortZone}}) {
        g.explicitZones = zones;
        EXPECT_EQ(ShapePlacer::frame(AppShape::document, d, g, w, {0, 500, 1000, 500}), Rect(1005, 0, 995, 1000));
    }
    // Equal scores and heights: the centre nearer the window wins.
    g.rows = {1};
    g.columns = {1, 1};
    g.explicitZones = {{"A", {0, 0, 1, 1}}, {"B", {1, 0, 1, 1}}};
    w.document = 1000 / 4.3;
    EXPECT_EQ(ShapePlacer::frame(AppShape::document, d, g, w, {1500, 0, 10, 10}), Rect(1000, 0, 1000, 1000));
    EXPECT_EQ(ShapePlacer::frame(AppShape::document, d, g, w, {400, 0, 10, 10}), Rect(0, 0, 1000, 1000));
    // Exactly as near: the earlier stays.
    EXPECT_EQ(ShapePlacer::frame(AppShape::document, d, g, w, {995, 0, 10, 10}), Rect(0, 0, 1000, 1000));
}

TEST(ShapePlacer, NoZonesGivesTheVisibleFrameUnrounded) {
    GridSpec empty;
    const Rect v(0.25, 10.5, 1500.5, 900.25);
    EXPECT_EQ(ShapePlacer::frame(AppShape::browser, display(v), empty, {}, v), v);
}

TEST(ShapePlacer, ZoneOutsideTheGridCompetesWithTheVisibleFrame) {
    GridSpec g = halves();
    g.explicitZones = {{"Left", {0, 0, 1, 1}}, {"Outside", {7, 0, 1, 1}}};
    EXPECT_EQ(ShapePlacer::frame(AppShape::canvas, display({0, 0, 2560, 1415}), g, {}, {0, 0, 10, 10}),
              Rect(0, 0, 2560, 1415));
}

TEST(ShapePlacer, WidthsOfZeroOrLessFallBackToTheDefault) {
    const Display d = display({0, 0, 2560, 1415});
    for (double bad : {0.0, -100.0}) {
        ShapeWidths w;
        w.document = bad;
        w.utility = bad;
        EXPECT_EQ(ShapePlacer::frame(AppShape::document, d, halves(), w, {1600, 200, 800, 600}),
                  Rect(1614, 0, 946, 1415))
            << bad;
        const Rect box = ShapePlacer::frame(AppShape::utility, d, halves(), w, {0, 0, 10, 10});
        EXPECT_EQ(box.size, (Size{387, 291})) << bad;
    }
}

} // namespace
} // namespace qb
