// Springs that can be retargeted while moving, and the ease-out curve.
#include "Quorbelle/Feedback/Spring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qb::test {
namespace {

constexpr Spring kSpring{0.18, 0.85};
constexpr double kTolerance = 1e-3;

TEST(SpringTests, TheVelocityIsTheRateOfChangeOfTheDisplacement) {
    struct Case {
        Spring spring;
        double displacement, velocity;
    };
    const Case cases[] = {
        {{0.16, 0.85}, 1, 0}, {{0.18, 0.85}, -90, 400}, {{0.2, 1.0}, 0.5, -3}, {{0.25, 0.7}, 0, 10},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.spring.motion(c.displacement, c.velocity, 0).displacement, c.displacement);
        EXPECT_NEAR(c.spring.motion(c.displacement, c.velocity, 0).velocity, c.velocity, 1e-9 * (1 + std::fabs(c.velocity)));
        for (double t : {0.01, 0.05, 0.12}) {
            const double h = 1e-6;
            const double slope = (c.spring.motion(c.displacement, c.velocity, t + h).displacement -
                                  c.spring.motion(c.displacement, c.velocity, t - h).displacement) /
                                 (2 * h);
            EXPECT_NEAR(c.spring.motion(c.displacement, c.velocity, t).velocity, slope, 1e-4 * (1 + std::fabs(slope)))
                << c.spring.response << " " << c.spring.dampingFraction << " t=" << t;
        }
    }
}

TEST(SpringTests, AValueSettlesExactlyOnItsTargetAfterABoundedOvershoot) {
    for (const Spring spring : {Spring{0.16, 0.85}, Spring{0.18, 0.85}}) {
        SpringValue value(spring, kTolerance, 0, 0);
        value.retarget(1, 10);
        EXPECT_DOUBLE_EQ(value.value(10), 0);
        double highest = 0, previous = 0;
        double settledAt = -1;
        for (double t = 10; t < 11; t += 0.001) {
            const double v = value.value(t);
            highest = std::max(highest, v);
            if (settledAt < 0 && !value.isMoving(t)) settledAt = t;
            if (t < 10 + spring.response / 2) {
                EXPECT_GE(v, previous);  // it sets off towards the target
            }
            previous = v;
        }
        // Damping 0.85 overshoots by e^(−πζ/√(1−ζ²)) ≈ 0.63 % of the way.
        EXPECT_GT(highest, 1.005);
        EXPECT_LT(highest, 1.0075);
        ASSERT_GT(settledAt, 10);
        EXPECT_LT(settledAt - 10, 2 * spring.settlingTime());
        EXPECT_EQ(value.value(settledAt), 1);
        EXPECT_EQ(value.velocity(settledAt), 0);
        EXPECT_FALSE(value.isMoving(12));
    }
}

TEST(SpringTests, ANewTargetTakesOverWithoutAJumpInValueOrVelocity) {
    for (double blend : {0.0, 0.25}) {
        SpringValue value(kSpring, kTolerance, blend, 0);
        value.retarget(100, 0);
        const double t0 = 0.05;
        const double before = value.value(t0), speed = value.velocity(t0);
        ASSERT_GT(speed, 100);
        value.retarget(-50, t0);
        EXPECT_NEAR(value.value(t0), before, 1e-9) << blend;
        EXPECT_NEAR(value.velocity(t0), speed, 1e-6 * speed) << blend;
        // It keeps moving the old way for a moment before turning back.
        EXPECT_GT(value.value(t0 + 0.005), before) << blend;
        for (double t = t0; t < t0 + 0.4; t += 0.001)
            EXPECT_LT(std::fabs(value.value(t + 0.001) - value.value(t)), 5) << blend << " t=" << t;
        EXPECT_EQ(value.value(t0 + 2), -50);
    }
}

TEST(SpringTests, ATargetGivenWhileMovingIsBlendedInOverTheBlendTime) {
    constexpr double kBlend = 0.25, t0 = 0.06;
    SpringValue blended(kSpring, kTolerance, kBlend, 0);
    blended.retarget(90, 0);
    const SpringValue old = blended;
    // The same change without a blend: the new motion alone, from the same value and velocity.
    SpringValue alone(kSpring, kTolerance, 0, 0);
    alone.retarget(90, 0);
    blended.retarget(180, t0);
    alone.retarget(180, t0);
    for (double dt : {0.05, 0.1, 0.2}) {
        const double b = blended.value(t0 + dt), lo = old.value(t0 + dt), hi = alone.value(t0 + dt);
        EXPECT_GT(b, lo) << dt;
        EXPECT_LT(b, hi) << dt;
    }
    // Once the blend is over only the new motion counts.
    for (double dt : {kBlend, 0.3})
        EXPECT_NEAR(blended.value(t0 + dt), alone.value(t0 + dt), 1e-9) << dt;

    // At rest, a new target sets off at once, exactly as without a blend.
    SpringValue resting(kSpring, kTolerance, kBlend, 0);
    SpringValue plain(kSpring, kTolerance, 0, 0);
    resting.retarget(45, 1);
    plain.retarget(45, 1);
    EXPECT_DOUBLE_EQ(resting.value(1.05), plain.value(1.05));
}

TEST(SpringTests, TheEaseOutCurveStartsFastAndEndsSoftly) {
    EXPECT_DOUBLE_EQ(easeOut(0), 0);
    EXPECT_NEAR(easeOut(1), 1, 1e-12);
    EXPECT_NEAR(easeOut(0.5), 0.684643, 1e-6);
    EXPECT_DOUBLE_EQ(easeOut(-1), 0);
    EXPECT_NEAR(easeOut(2), 1, 1e-12);
    double previous = 0;
    for (double x = 0.01; x <= 1; x += 0.01) {
        EXPECT_GT(easeOut(x), previous);
        EXPECT_GE(easeOut(x), x - 1e-12);
        previous = easeOut(x);
    }
    // Steeper at the start than at the end.
    EXPECT_GT(easeOut(0.1) - easeOut(0), easeOut(1) - easeOut(0.9));
}

TEST(SpringTests, AnEasedValueArrivesAfterItsDurationAndTurnsFromWhereItIs) {
    EasedValue value(0.15, 0);
    value.retarget(1, 2);
    EXPECT_DOUBLE_EQ(value.value(2), 0);
    EXPECT_NEAR(value.value(2.075), easeOut(0.5), 1e-12);
    EXPECT_TRUE(value.isMoving(2.149));
    EXPECT_EQ(value.value(2.15), 1);
    EXPECT_FALSE(value.isMoving(2.15));

    value.set(0);
    value.retarget(1, 3);
    const double halfway = value.value(3.075);
    value.retarget(0, 3.075);
    EXPECT_DOUBLE_EQ(value.value(3.075), halfway);
    EXPECT_NEAR(value.value(3.15), halfway * (1 - easeOut(0.5)), 1e-12);
    EXPECT_EQ(value.value(3.225), 0);
}

} // namespace
} // namespace qb::test
