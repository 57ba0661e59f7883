#pragma once
// A damped spring that carries a rectangle from where it was drawn to a new place, given
// by its response (the period of the undamped spring, seconds) and damping fraction, starting
// at rest.
#include "Platform/Types.h"

namespace qb {

struct Spring {
    double response = 0.14;
    double dampingFraction = 0.85;

    // The share of the way still to go after t seconds: 1 at the start, 0 once settled
    // (it overshoots a little below 0 on the way when underdamped).
    double remaining(double t) const;
    // When the spring counts as settled: the envelope below a thousandth of the way.
    double settlingTime() const;
    // The rectangle at t seconds on the way from `from` to `to`.
    Rect at(const Rect& from, const Rect& to, double t) const;
};

} // namespace qb
