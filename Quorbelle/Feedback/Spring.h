#pragma once
// Damped springs and the ease-out curve that animate what the panels draw. Times are seconds
// on whatever clock the caller reads (the run loop's monotonic clock): nothing here reads one.
#include "Platform/Types.h"

#include <vector>

namespace qb {

// A damped spring given by its response (the period of the undamped spring, seconds) and
// damping fraction. Damping of 1 and more is taken as critical.
struct Spring {
    double response = 0.14;
    double dampingFraction = 0.85;

    // How far a value is from its target, and how fast it moves, t seconds after it set off
    // `displacement` away from the target at `velocity` (units per second).
    struct Motion {
        double displacement = 0;
        double velocity = 0;
    };
    Motion motion(double displacement, double velocity, double t) const;
    // A bound on the distance from the target (and on the velocity ÷ 2π/response) that only
    // decays: once it is below a tolerance it stays there.
    double envelope(double displacement, double velocity, double t) const;

    // The share of the way still to go after t seconds: 1 at the start, 0 once settled
    // (it overshoots a little below 0 on the way when underdamped).
    double remaining(double t) const;
    // When the spring counts as settled: the envelope below a thousandth of the way.
    double settlingTime() const;
    // The rectangle at t seconds on the way from `from` to `to`.
    Rect at(const Rect& from, const Rect& to, double t) const;
};

// The standard ease-out timing curve (a cubic Bézier with control points (0, 0) and
// (0.58, 1)): the share of the way done at the given share of the time, both clamped to 0…1.
double easeOut(double progress);

// A number a spring carries to its target. A new target takes over where the value is,
// keeping its velocity. With a blend time, a new target given while the value still moves is
// blended in over that time: the motion towards the old target fades into the new one, so
// quick successive targets (a pointer's direction) give one smooth path.
class SpringValue {
public:
    // `tolerance`: how close to the target, in the value's own units, counts as arrived.
    SpringValue(Spring spring, double tolerance, double blend = 0, double value = 0);

    // Puts the value at rest there at once.
    void set(double value);
    // Sends the value to a new target from `now` on; the same target again changes nothing.
    void retarget(double target, double now);

    double target() const { return target_; }
    double value(double now) const;
    double velocity(double now) const;
    // False once the value has arrived (it then reads as the target exactly).
    bool isMoving(double now) const;

private:
    struct Segment {
        double start = 0;
        double target = 0;
        double displacement = 0;
        double velocity = 0;
    };
    // The value and velocity of the blended segments at `now`.
    Spring::Motion evaluate(double now) const;
    size_t firstActive(double now) const;

    Spring spring_;
    double tolerance_;
    double blend_;
    double target_;
    // Oldest first; empty while at rest.
    std::vector<Segment> segments_;
};

// A number eased out to its target over a fixed time; a new target sets off from where the
// value is.
class EasedValue {
public:
    explicit EasedValue(double duration, double value = 0);

    void set(double value);
    void retarget(double target, double now);

    double target() const { return to_; }
    double value(double now) const;
    bool isMoving(double now) const;

private:
    double duration_;
    double from_;
    double to_;
    double start_ = 0;
};

} // namespace qb
