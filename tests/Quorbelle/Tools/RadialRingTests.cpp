// The ring's geometry.
#include "Quorbelle/Tools/RadialRing.h"

#include "Support/Grids.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qb::test {
namespace {

using RadialRing::Alignment;

TEST(RadialRingTests, PillsAlignByTheCosineOfTheirAngle) {
    // cos 69.5° ≈ 0.350, cos 69.4° ≈ 0.3518: the threshold lies between.
    struct Case {
        double angle;
        Alignment alignment;
    };
    const Case cases[] = {
        {0, Alignment::leading},     {69.4, Alignment::leading},   {69.6, Alignment::centre},
        {90, Alignment::centre},     {110.4, Alignment::centre},   {110.6, Alignment::trailing},
        {180, Alignment::trailing},  {270, Alignment::centre},     {-45, Alignment::leading},
    };
    for (const auto& c : cases) EXPECT_EQ(RadialRing::alignment(c.angle), c.alignment) << c.angle;
}

TEST(RadialRingTests, PillsStartEndOrCentreOnTheirAnchor) {
    const Size pill{120, 40};
    // 0°: starts 132 points right of the centre; 180°: ends 132 points left of it.
    EXPECT_EQ(RadialRing::anchor(0), (Point{350 + 132 + 105, 180}));
    EXPECT_DOUBLE_EQ(RadialRing::pillRect(0, pill).minX(), 350 + 132);
    EXPECT_DOUBLE_EQ(RadialRing::pillRect(0, pill).midY(), 180);
    const Point left = RadialRing::anchor(180);
    EXPECT_NEAR(left.x, 350 - 132 - 105, 1e-9);
    EXPECT_NEAR(RadialRing::pillRect(180, pill).maxX(), 350 - 132, 1e-9);
    // 90°: centred over the hub, 132 points up.
    const Point up = RadialRing::anchor(90);
    EXPECT_NEAR(up.x, 350, 1e-9);
    EXPECT_NEAR(up.y, 180 - 132, 1e-9);
    EXPECT_NEAR(RadialRing::pillRect(90, pill).midX(), 350, 1e-9);
}

TEST(RadialRingTests, TheHubShowsTheCentreZoneOrCancel) {
    RadialState state;
    state.spec = equalGrid(3, 3);
    state.layout = RadialLayout::make(*state.spec, Rect(0, 0, 1500, 900));
    ASSERT_TRUE(state.layout.hub);
    state.combo = [](int i) -> std::optional<std::string> {
        if (i == 4) return std::string("⌃⌥5");
        return std::nullopt;
    };
    auto h = RadialRing::hub(state);
    EXPECT_EQ(h.zone, state.layout.hub);
    EXPECT_EQ(h.name, state.spec->zones()[size_t(*state.layout.hub)].name);
    EXPECT_EQ(h.combo, std::optional<std::string>("⌃⌥5"));
    EXPECT_FALSE(h.on);
    state.highlighted = state.layout.hub;
    EXPECT_TRUE(RadialRing::hub(state).on);

    state.spec = equalGrid(2, 1);
    state.layout = RadialLayout::make(*state.spec, Rect(0, 0, 1500, 900));
    ASSERT_FALSE(state.layout.hub);
    EXPECT_FALSE(RadialRing::hub(state).zone);
}

TEST(RadialRingTests, TheCaptionNamesTheOtherMonitorOnlyWithTwo) {
    RadialState state;
    state.appName = "Safari";
    state.monitorName = "LS49AG95";
    EXPECT_EQ(RadialRing::caption(state), (std::vector<std::string>{"Safari", "·", "LS49AG95", "⎋ cancel"}));
    state.monitorCount = 2;
    EXPECT_EQ(RadialRing::caption(state),
              (std::vector<std::string>{"Safari", "·", "LS49AG95", "⇥ other monitor", "⎋ cancel"}));
}

TEST(RadialRingTests, TheArcIsCentredOnThePointersDirectionCounterClockwise) {
    RadialState state;
    for (double angle : {0.0, 45.0, 90.0, 200.0, 400.0, -30.0}) {
        state.pointerAngle = angle;
        state.pointerOut = true;
        const auto a = RadialRing::arc(state);
        EXPECT_NEAR(a.spanDegrees, 50.4, 1e-9);
        EXPECT_NEAR(a.startDegrees + a.spanDegrees / 2, angle, 1e-9);
        EXPECT_TRUE(a.shown);
    }
    state.pointerOut = false;
    EXPECT_FALSE(RadialRing::arc(state).shown);
}

TEST(RadialRingTests, ReduceMotionKeepsLitPillsTheirSize) {
    EXPECT_DOUBLE_EQ(RadialRing::pillScale(true, false), 1.06);
    EXPECT_DOUBLE_EQ(RadialRing::pillScale(true, true), 1);
    EXPECT_DOUBLE_EQ(RadialRing::pillScale(false, false), 1);
}

} // namespace
} // namespace qb::test
