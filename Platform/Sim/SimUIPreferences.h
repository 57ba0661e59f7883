#pragma once
// The simulated desktop's display preferences, set by tests.
#include "Platform/UIPreferences.h"

namespace qb {

class SimUIPreferences : public UIPreferences {
public:
    // The simulated desktop's accent: a fixed blue, so renderings repeat.
    static constexpr Color kAccent{0.0, 0.478, 1.0, 1.0};

    bool reduceMotion() override { return reduceMotionOn; }
    bool reduceTransparency() override { return reduceTransparencyOn; }
    Color accentColor() override { return accent; }

    bool reduceMotionOn = false;
    bool reduceTransparencyOn = false;
    Color accent = kAccent;
};

} // namespace qb
