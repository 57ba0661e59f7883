#pragma once
// The display preferences of this machine with the toolkit's accent colour: the palette's
// highlight, the colour this desktop marks selections with.
#include "Platform/Linux/LinuxUIPreferences.h"

namespace qb {

class QtUIPreferences : public LinuxUIPreferences {
public:
    using LinuxUIPreferences::LinuxUIPreferences;
    // Needs a QGuiApplication; without one, the fallback of the Linux preferences.
    Color accentColor() override;
};

} // namespace qb
