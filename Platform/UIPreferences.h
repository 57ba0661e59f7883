#pragma once
// The user's system-wide display preferences that change how this program animates.
namespace qb {

class UIPreferences {
public:
    virtual ~UIPreferences() = default;

    // The user asked the system for less motion: moves and fades are not animated.
    virtual bool reduceMotion() = 0;
};

} // namespace qb
