#pragma once
// The moving values of the radial ring: each pill's and the hub's lit state springs over when
// it changes, and the pointer arc springs after the pointer's direction and eases in and out
// as the pointer leaves and re-enters the dead zone. Each animation is keyed on its one value;
// any other change of the state redraws without animating, and under Reduce Motion every
// value jumps. The time is the run loop's monotonic clock.
#include "Platform/RunLoop.h"
#include "Platform/UIPreferences.h"
#include "Quorbelle/Feedback/Spring.h"

#include <map>
#include <memory>

namespace qb {

class RadialState;

class RingAnimation {
public:
    static constexpr Spring kLitSpring{0.16, 0.85};
    static constexpr Spring kPointerSpring{0.18, 0.85};
    static constexpr double kPointerBlend = 0.25;
    static constexpr double kArcFade = 0.15;

    // Without a run loop every change jumps.
    explicit RingAnimation(std::shared_ptr<RunLoop> runLoop = nullptr, std::shared_ptr<UIPreferences> preferences = nullptr);

    // Takes the state's keyed values: those that changed since the last call set off (or
    // jump); the first call takes them as they are.
    void update(const RadialState& state);

    // What to draw at the clock's time, given the state's own value: that value, unless an
    // animation towards it is under way. Lit is 0 for off and 1 for on (a spring overshoots
    // a little); the pointer angle in the state's degrees; the arc's opacity 0 to 1.
    double pillLit(int zone, bool on) const;
    double hubLit(bool on) const;
    double pointerAngle(double angle) const;
    double arcOpacity(bool pointerOut) const;

    // True while any value still moves: the ring needs drawing again.
    bool isAnimating() const;

private:
    double now() const;
    bool animates() const;
    static SpringValue litValue(bool on);

    std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<UIPreferences> preferences_;
    bool primed_ = false;
    std::map<int, SpringValue> pills_;  // by zone index
    SpringValue hub_;
    SpringValue angle_;
    EasedValue arc_;
};

} // namespace qb
