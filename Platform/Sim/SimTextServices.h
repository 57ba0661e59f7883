#pragma once
// Text services of the simulated desktop: ICU in fixed locales and a fixed time zone, so
// that tests give the same answers on every machine.
#include "Platform/Linux/ICUTextServices.h"

namespace qb {

class SimTextServices : public ICUTextServices {
public:
    // Names collate as in "en_US" (case ignored, accents count after letters); times are
    // written in the short style of "en_GB" ("14:05") or, on a 12-hour clock, of "en_US"
    // ("2:05 PM", a narrow no-break space before "PM"), at the simulated offset from UTC.
    SimTextServices();

    void setUTCOffset(int seconds);
    void setUses24HourClock(bool on);

private:
    const char* timeLocale() const { return uses24Hour_ ? "en_GB" : "en_US"; }

    int utcOffset_ = 0;
    bool uses24Hour_ = true;
};

} // namespace qb
