// The radial ring's animations on the virtual clock.
#include "Quorbelle/Tools/RingAnimation.h"

#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Quorbelle/Tools/RadialRing.h"
#include "Quorbelle/Tools/RadialState.h"
#include "Support/Grids.h"

#include <gtest/gtest.h>

#include <cmath>

// The layout's `slots` field, not Qt's keyword (the test program precompiles Qt's headers).
#undef slots

namespace qb::test {
namespace {

class RingAnimationTests : public ::testing::Test {
protected:
    void SetUp() override {
        state.spec = equalGrid(3, 3);
        state.layout = RadialLayout::make(*state.spec, Rect(0, 0, 1500, 900));
        ASSERT_TRUE(state.layout.hub);
        ASSERT_GE(state.layout.slots.size(), 2u);
        state.animation = animation;
        state.publish();  // the ring as it first shows: nothing moves
        ASSERT_FALSE(animation->isAnimating());
    }
    int slotZone(size_t i) const { return state.layout.slots[i].zone; }
    double pillScale(int zone) const {
        return RadialRing::pillScale(animation->pillLit(zone, state.highlighted == zone), preferences->reduceMotionOn);
    }

    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimUIPreferences> preferences = std::make_shared<SimUIPreferences>();
    std::shared_ptr<RingAnimation> animation = std::make_shared<RingAnimation>(loop, preferences);
    RadialState state;
};

TEST_F(RingAnimationTests, ALitPillGrowsOnItsSpringAndTheOneLeftShrinks) {
    const int first = slotZone(0), second = slotZone(1);
    state.highlighted = first;
    state.publish();
    EXPECT_DOUBLE_EQ(pillScale(first), 1);
    loop->advance(0.04);
    EXPECT_TRUE(animation->isAnimating());
    EXPECT_GT(pillScale(first), 1.01);
    EXPECT_LT(pillScale(first), 1.06);
    // On the spring's own path: 1 + 0.06 × (1 − remaining share).
    EXPECT_NEAR(pillScale(first), 1 + 0.06 * (1 - RingAnimation::kLitSpring.motion(1, 0, 0.04).displacement), 1e-12);

    state.highlighted = second;
    state.publish();
    loop->advance(0.04);
    EXPECT_GT(pillScale(second), 1);
    EXPECT_LT(pillScale(second), 1.06);
    EXPECT_GT(pillScale(first), 1);  // still on its way down
    EXPECT_LT(pillScale(first), 1.06);

    loop->advance(1);
    EXPECT_FALSE(animation->isAnimating());
    EXPECT_DOUBLE_EQ(pillScale(second), 1.06);
    EXPECT_DOUBLE_EQ(pillScale(first), 1);
}

TEST_F(RingAnimationTests, TheHubsTintSpringsWithItsLitState) {
    state.highlighted = state.layout.hub;
    state.publish();
    loop->advance(0.05);
    const double lit = animation->hubLit(true);
    EXPECT_NEAR(lit, 1 - RingAnimation::kLitSpring.motion(1, 0, 0.05).displacement, 1e-12);
    EXPECT_GT(lit, 0.5);
    EXPECT_LT(lit, 1);
    loop->advance(1);
    EXPECT_EQ(animation->hubLit(true), 1);
}

TEST_F(RingAnimationTests, TheArcTurnsOnTheInteractiveSpringAndFadesWithTheEaseOut) {
    state.pointerOut = true;
    state.pointerAngle = 90;
    state.publish();
    // The direction from rest: the spring alone.
    for (double t : {0.03, 0.06}) {
        loop->advance(t - loop->monotonic());
        EXPECT_NEAR(animation->pointerAngle(90), 90 + RingAnimation::kPointerSpring.motion(-90, 0, t).displacement, 1e-9);
    }
    EXPECT_NEAR(animation->arcOpacity(true), easeOut(0.06 / 0.15), 1e-12);
    // A new direction while turning carries on without a jump.
    const double at = animation->pointerAngle(90);
    state.pointerAngle = 135;
    state.publish();
    EXPECT_NEAR(animation->pointerAngle(135), at, 1e-9);
    loop->advance(0.09);
    EXPECT_EQ(animation->arcOpacity(true), 1);
    loop->advance(1);
    EXPECT_EQ(animation->pointerAngle(135), 135);

    // The pointer back in the dead zone: the arc fades out, the angle stays.
    state.pointerOut = false;
    state.publish();
    loop->advance(0.075);
    EXPECT_NEAR(animation->arcOpacity(false), 1 - easeOut(0.5), 1e-12);
    EXPECT_EQ(animation->pointerAngle(135), 135);
    loop->advance(0.075);
    EXPECT_EQ(animation->arcOpacity(false), 0);
    EXPECT_FALSE(animation->isAnimating());
}

TEST_F(RingAnimationTests, UnderReduceMotionEveryValueJumps) {
    preferences->reduceMotionOn = true;
    state.highlighted = slotZone(0);
    state.pointerAngle = 200;
    state.pointerOut = true;
    state.publish();
    EXPECT_FALSE(animation->isAnimating());
    EXPECT_EQ(animation->pillLit(slotZone(0), true), 1);
    EXPECT_DOUBLE_EQ(pillScale(slotZone(0)), 1);  // lit pills keep their size
    EXPECT_EQ(animation->pointerAngle(200), 200);
    EXPECT_EQ(animation->arcOpacity(true), 1);
    state.pointerOut = false;
    state.highlighted = state.layout.hub;
    state.publish();
    EXPECT_EQ(animation->arcOpacity(false), 0);
    EXPECT_EQ(animation->hubLit(true), 1);
    EXPECT_EQ(animation->pillLit(slotZone(0), false), 0);
    EXPECT_FALSE(animation->isAnimating());
}

TEST_F(RingAnimationTests, OtherChangesOfTheStateAnimateNothing) {
    state.appName = "Notes";
    state.monitorName = "Built-in Retina Display";
    state.monitorCount = 2;
    state.scale = 1.5;
    state.combo = [](int) -> std::optional<std::string> { return "⌃⌥1"; };
    state.publish();
    EXPECT_FALSE(animation->isAnimating());
    // Another grid: its pills appear as they are.
    state.spec = equalGrid(2, 1);
    state.layout = RadialLayout::make(*state.spec, Rect(0, 0, 1500, 900));
    state.publish();
    EXPECT_FALSE(animation->isAnimating());
    // Publishing again with nothing changed starts nothing either.
    state.publish();
    EXPECT_FALSE(animation->isAnimating());
}

TEST_F(RingAnimationTests, AChangeNotYetPublishedIsDrawnAsItIs) {
    state.highlighted = slotZone(0);
    state.pointerAngle = 60;
    state.pointerOut = true;
    EXPECT_EQ(animation->pillLit(slotZone(0), true), 1);
    EXPECT_EQ(animation->pointerAngle(60), 60);
    EXPECT_EQ(animation->arcOpacity(true), 1);
    EXPECT_FALSE(animation->isAnimating());
}

TEST(RingAnimationWithoutClock, ChangesJump) {
    RadialState state;
    state.spec = equalGrid(3, 3);
    state.layout = RadialLayout::make(*state.spec, Rect(0, 0, 1500, 900));
    state.animation = std::make_shared<RingAnimation>();
    state.publish();
    state.highlighted = state.layout.slots.front().zone;
    state.pointerAngle = 30;
    state.publish();
    EXPECT_FALSE(state.animation->isAnimating());
    EXPECT_EQ(state.animation->pillLit(state.layout.slots.front().zone, true), 1);
    EXPECT_EQ(state.animation->pointerAngle(30), 30);
}

} // namespace
} // namespace qb::test
