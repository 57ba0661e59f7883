#pragma once
// The user's system-wide display preferences that change how this program animates and
// draws.
#include "Platform/Types.h"

namespace qb {

class UIPreferences {
public:
    virtual ~UIPreferences() = default;

    // The user asked the system for less motion: moves and fades are not animated.
    virtual bool reduceMotion() = 0;
    // The user asked for less transparency: glows and glass give way to solid drawing.
    virtual bool reduceTransparency() = 0;
    // The accent colour of the user interface (lit zone edges, toast symbols).
    virtual Color accentColor() = 0;
};

} // namespace qb
