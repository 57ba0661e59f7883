#include "Quorbelle/Tools/RadialRing.h"
#include "WindowCore/ShownName.h"

#include <cmath>

namespace qb::RadialRing {

namespace {
constexpr double kAlignmentThreshold = 0.35;
double radians(double degrees) { return degrees * M_PI / 180; }
} // namespace

Alignment alignment(double angleDegrees) {
    const double c = std::cos(radians(angleDegrees));
    if (c > kAlignmentThreshold) return Alignment::leading;
    if (c < -kAlignmentThreshold) return Alignment::trailing;
    return Alignment::centre;
}

Point anchor(double angleDegrees) {
    const double c = std::cos(radians(angleDegrees));
    double offset = 0;
    switch (alignment(angleDegrees)) {
    case Alignment::leading: offset = kPillWidth / 2; break;
    case Alignment::trailing: offset = -kPillWidth / 2; break;
    case Alignment::centre: break;
    }
    return {kCanvas.width / 2 + c * kRadius + offset, kCanvas.height / 2 - std::sin(radians(angleDegrees)) * kRadius};
}

Rect pillRect(double angleDegrees, Size ideal) {
    const Point a = anchor(angleDegrees);
    double x = a.x - ideal.width / 2;
    switch (alignment(angleDegrees)) {
    case Alignment::leading: x = a.x - kPillWidth / 2; break;
    case Alignment::trailing: x = a.x + kPillWidth / 2 - ideal.width; break;
    case Alignment::centre: break;
    }
    return Rect(x, a.y - ideal.height / 2, ideal.width, ideal.height);
}

double pillScale(double lit, bool reduceMotion) { return reduceMotion ? 1 : 1 + (kLitPillScale - 1) * lit; }

Hub hub(const RadialState& state) {
    Hub h;
    if (!state.layout.hub) return h;
    h.zone = state.layout.hub;
    if (state.spec) {
        const auto zones = state.spec->zones();
        if (*h.zone >= 0 && size_t(*h.zone) < zones.size()) h.name = shownName(zones[size_t(*h.zone)].name);
    }
    if (state.combo) h.combo = state.combo(*h.zone);
    h.on = state.highlighted && *state.highlighted == *h.zone;
    return h;
}

Arc arc(const RadialState& state) { return arc(state.pointerAngle, state.pointerOut ? 1 : 0); }

Arc arc(double pointerAngle, double opacity) {
    const double span = 360 * kArcFraction;
    return Arc{pointerAngle - span / 2, span, opacity, opacity > 0};
}

std::vector<std::string> caption(const RadialState& state) {
    std::vector<std::string> parts{state.appName, "·", state.monitorName};
    if (state.monitorCount >= 2) parts.push_back(state.otherMonitorHint);
    parts.push_back(state.cancelHint);
    return parts;
}

} // namespace qb::RadialRing
