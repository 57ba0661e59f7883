#include "Quorbelle/Tools/RingAnimation.h"

#include "Quorbelle/Tools/RadialRing.h"
#include "Quorbelle/Tools/RadialState.h"

#include <set>

namespace qb {

namespace {
// Closer than this counts as arrived: a thousandth of the lit change, a hundredth of a degree.
constexpr double kLitTolerance = 1e-3;
constexpr double kAngleTolerance = 1e-2;

// Moves the value to the target: springs when animating, else jumps.
template <class Value>
void follow(Value& value, double target, bool animate, double now) {
    if (value.target() == target && (animate || !value.isMoving(now))) return;
    if (animate)
        value.retarget(target, now);
    else
        value.set(target);
}
} // namespace

RingAnimation::RingAnimation(std::shared_ptr<RunLoop> runLoop, std::shared_ptr<UIPreferences> preferences)
    : runLoop_(std::move(runLoop)), preferences_(std::move(preferences)), hub_(litValue(false)),
      angle_(kPointerSpring, kAngleTolerance, kPointerBlend), arc_(kArcFade) {}

SpringValue RingAnimation::litValue(bool on) { return SpringValue(kLitSpring, kLitTolerance, 0, on ? 1 : 0); }

double RingAnimation::now() const { return runLoop_ ? runLoop_->monotonic() : 0; }

bool RingAnimation::animates() const { return runLoop_ && !(preferences_ && preferences_->reduceMotion()); }

void RingAnimation::update(const RadialState& state) {
    const double t = now();
    const bool animate = primed_ && animates();
    std::set<int> shown;
    for (const auto& slot : state.layout.slots) {
        shown.insert(slot.zone);
        const bool on = state.highlighted == slot.zone;
        auto it = pills_.find(slot.zone);
        // A pill that appears shows its state at once.
        if (it == pills_.end())
            pills_.emplace(slot.zone, litValue(on));
        else
            follow(it->second, on ? 1 : 0, animate, t);
    }
    std::erase_if(pills_, [&](const auto& entry) { return !shown.contains(entry.first); });
    follow(hub_, RadialRing::hub(state).on ? 1 : 0, animate, t);
    follow(angle_, state.pointerAngle, animate, t);
    follow(arc_, state.pointerOut ? 1 : 0, animate, t);
    primed_ = true;
}

double RingAnimation::pillLit(int zone, bool on) const {
    const double target = on ? 1 : 0;
    auto it = pills_.find(zone);
    return it != pills_.end() && it->second.target() == target ? it->second.value(now()) : target;
}

double RingAnimation::hubLit(bool on) const {
    const double target = on ? 1 : 0;
    return hub_.target() == target ? hub_.value(now()) : target;
}

double RingAnimation::pointerAngle(double angle) const {
    return angle_.target() == angle ? angle_.value(now()) : angle;
}

double RingAnimation::arcOpacity(bool pointerOut) const {
    const double target = pointerOut ? 1 : 0;
    return arc_.target() == target ? arc_.value(now()) : target;
}

bool RingAnimation::isAnimating() const {
    const double t = now();
    if (hub_.isMoving(t) || angle_.isMoving(t) || arc_.isMoving(t)) return true;
    for (const auto& [zone, lit] : pills_)
        if (lit.isMoving(t)) return true;
    return false;
}

} // namespace qb
