#include "Quorbelle/Feedback/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qb {

namespace {
double angularFrequency(const Spring& s) { return 2 * std::numbers::pi / s.response; }
} // namespace

Spring::Motion Spring::motion(double d0, double v0, double t) const {
    if (response <= 0) return {0, 0};
    const double omega = angularFrequency(*this);
    const double zeta = dampingFraction;
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double a = d0, b = (v0 + zeta * omega * d0) / omegaD;
        const double e = std::exp(-zeta * omega * t), c = std::cos(omegaD * t), s = std::sin(omegaD * t);
        const double d = e * (a * c + b * s);
        return {d, -zeta * omega * d + e * omegaD * (b * c - a * s)};
    }
    // Critically damped (and, near enough, overdamped).
    const double k = v0 + omega * d0;
    const double e = std::exp(-omega * t);
    return {e * (d0 + k * t), e * (k - omega * (d0 + k * t))};
}

double Spring::envelope(double d0, double v0, double t) const {
    if (response <= 0) return 0;
    const double omega = angularFrequency(*this);
    const double zeta = dampingFraction;
    if (zeta < 1) {
        // The oscillation's amplitude; the velocity's is the same times ω.
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double b = (v0 + zeta * omega * d0) / omegaD;
        return std::hypot(d0, b) * std::exp(-zeta * omega * std::max(t, 0.0));
    }
    const double k = std::fabs(v0 + omega * d0);
    return (std::fabs(d0) + k * (std::max(t, 0.0) + 1 / omega)) * std::exp(-omega * std::max(t, 0.0));
}

double Spring::settlingTime() const {
    if (response <= 0) return 0;
    const double omega = angularFrequency(*this);
    const double zeta = dampingFraction > 0 ? dampingFraction : 1e-3;
    return std::log(1000.0) / (zeta * omega);
}

double Spring::remaining(double t) const {
    if (t <= 0) return 1;
    if (response <= 0 || t >= settlingTime()) return 0;
    return motion(1, 0, t).displacement;
}

Rect Spring::at(const Rect& from, const Rect& to, double t) const {
    const double k = remaining(t);
    auto mix = [k](double a, double b) { return b + (a - b) * k; };
    return Rect(mix(from.minX(), to.minX()), mix(from.minY(), to.minY()), mix(from.width(), to.width()),
                mix(from.height(), to.height()));
}

double easeOut(double progress) {
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    const double x = progress;
    constexpr double x2 = 0.58, y2 = 1;
    // x(s) = 3(1−s)s²·x2 + s³ rises steadily from 0 to 1: find s by halving.
    double lo = 0, hi = 1;
    for (int i = 0; i < 48; ++i) {
        const double s = (lo + hi) / 2;
        if (3 * (1 - s) * s * s * x2 + s * s * s < x)
            lo = s;
        else
            hi = s;
    }
    const double s = (lo + hi) / 2;
    return 3 * (1 - s) * s * s * y2 + s * s * s;
}

// ---- SpringValue ----

SpringValue::SpringValue(Spring spring, double tolerance, double blend, double value)
    : spring_(spring), tolerance_(tolerance), blend_(blend), target_(value) {}

void SpringValue::set(double value) {
    target_ = value;
    segments_.clear();
}

size_t SpringValue::firstActive(double now) const {
    // A segment whose blend is complete hides every older one.
    size_t first = 0;
    for (size_t i = 1; i < segments_.size(); ++i)
        if (now - segments_[i].start >= blend_) first = i;
    return first;
}

Spring::Motion SpringValue::evaluate(double now) const {
    if (segments_.empty()) return {target_, 0};
    Spring::Motion result;
    const size_t first = firstActive(now);
    for (size_t i = first; i < segments_.size(); ++i) {
        const Segment& s = segments_[i];
        const double t = std::max(now - s.start, 0.0);
        const Spring::Motion m = spring_.motion(s.displacement, s.velocity, t);
        const double value = s.target + m.displacement;
        if (i == first || t >= blend_) {
            result = {value, m.velocity};
            continue;
        }
        // Smoothstep weight: no jump in value nor in velocity where the new segment begins.
        const double x = t / blend_;
        const double w = x * x * (3 - 2 * x), dw = 6 * x * (1 - x) / blend_;
        result = {result.displacement + w * (value - result.displacement),
                  (1 - w) * result.velocity + w * m.velocity + dw * (value - result.displacement)};
    }
    return result;
}

bool SpringValue::isMoving(double now) const {
    if (segments_.empty()) return false;
    const Segment& last = segments_.back();
    if (segments_.size() > 1 && firstActive(now) + 1 < segments_.size()) return true;  // still blending
    return spring_.envelope(last.displacement, last.velocity, now - last.start) >= tolerance_;
}

double SpringValue::value(double now) const { return isMoving(now) ? evaluate(now).displacement : target_; }

double SpringValue::velocity(double now) const { return isMoving(now) ? evaluate(now).velocity : 0; }

void SpringValue::retarget(double target, double now) {
    if (target == target_) return;
    const bool moving = isMoving(now);
    const Spring::Motion at = moving ? evaluate(now) : Spring::Motion{target_, 0};
    target_ = target;
    if (!moving || blend_ <= 0) {
        segments_.clear();
    } else {
        segments_.erase(segments_.begin(), segments_.begin() + std::ptrdiff_t(firstActive(now)));
    }
    segments_.push_back({now, target, at.displacement - target, at.velocity});
}

// ---- EasedValue ----

EasedValue::EasedValue(double duration, double value) : duration_(duration), from_(value), to_(value) {}

void EasedValue::set(double value) { from_ = to_ = value; }

void EasedValue::retarget(double target, double now) {
    if (target == to_) return;
    from_ = value(now);
    to_ = target;
    start_ = now;
}

double EasedValue::value(double now) const {
    if (duration_ <= 0 || !isMoving(now)) return to_;
    return from_ + (to_ - from_) * easeOut((now - start_) / duration_);
}

bool EasedValue::isMoving(double now) const {
    // Sums of clock steps land a rounding error short of the end: that counts as arrived.
    constexpr double kRounding = 1e-9;
    return from_ != to_ && now - start_ < duration_ - kRounding;
}

} // namespace qb
