#pragma once
// The simulated desktop's display preferences, set by tests.
#include "Platform/UIPreferences.h"

namespace qb {

class SimUIPreferences : public UIPreferences {
public:
    bool reduceMotion() override { return reduceMotionOn; }
    bool reduceMotionOn = false;
};

} // namespace qb
