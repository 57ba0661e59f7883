#pragma once
// Text services of the simulated desktop: a fixed, locale-free imitation so that tests
// give the same answers on every machine.
#include "Platform/TextServices.h"

namespace qb {

class SimTextServices : public TextServices {
public:
    // Orders by letters first (case and accents ignored), then by accents (case still
    // ignored); letters compare by code point after simple case folding of the Latin,
    // Greek and Cyrillic alphabets.
    std::weak_ordering localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) override;
    std::string normalizedNFC(const std::string& text) override;
    // "14:05" in 24-hour style, "2:05 PM" in 12-hour style, at the simulated time zone.
    std::string shortTime(Date date) override;

    void setUTCOffset(int seconds) { utcOffset_ = seconds; }
    void setUses24HourClock(bool on) { uses24Hour_ = on; }

private:
    int utcOffset_ = 0;
    bool uses24Hour_ = true;
};

} // namespace qb
