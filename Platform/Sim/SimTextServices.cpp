#include "Platform/Sim/SimTextServices.h"

namespace qb {

SimTextServices::SimTextServices() : ICUTextServices("en_US", "en_GB", 0) {}

void SimTextServices::setUTCOffset(int seconds) {
    utcOffset_ = seconds;
    setTimeStyle(timeLocale(), utcOffset_);
}

void SimTextServices::setUses24HourClock(bool on) {
    uses24Hour_ = on;
    setTimeStyle(timeLocale(), utcOffset_);
}

} // namespace qb
