#include "Quorbelle/Feedback/Spring.h"

#include <cmath>
#include <numbers>

namespace qb {

double Spring::settlingTime() const {
    if (response <= 0) return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction > 0 ? dampingFraction : 1e-3;
    return std::log(1000.0) / (zeta * omega);
}

double Spring::remaining(double t) const {
    if (t <= 0) return 1;
    if (response <= 0 || t >= settlingTime()) return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
    }
    // Critically damped (and, near enough, overdamped).
    return std::exp(-omega * t) * (1 + omega * t);
}

Rect Spring::at(const Rect& from, const Rect& to, double t) const {
    const double k = remaining(t);
    auto mix = [k](double a, double b) { return b + (a - b) * k; };
    return Rect(mix(from.minX(), to.minX()), mix(from.minY(), to.minY()), mix(from.width(), to.width()),
                mix(from.height(), to.height()));
}

} // namespace qb
