#pragma once
// Text services that depend on the user's locale or on Unicode data: sorting names the way
// the user reads them, canonical normalisation, and times of day as the locale writes them.
#include "Platform/Types.h"

#include <compare>
#include <string>

namespace qb {

class TextServices {
public:
    virtual ~TextServices() = default;

    // The locale's case-insensitive order of two UTF-8 texts (names in lists). A strict
    // weak ordering: texts that differ only in letter case compare equivalent.
    virtual std::weak_ordering localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) = 0;

    // Unicode canonical composition (NFC); canonically equivalent texts give equal bytes.
    // Text that is not valid UTF-8 comes back unchanged.
    virtual std::string normalizedNFC(const std::string& text) = 0;

    // Every letter in its lower-case form, the same in every locale; text that is not valid
    // UTF-8 comes back unchanged.
    virtual std::string lowercased(const std::string& text) = 0;

    // The time of day of the date in the locale's short time style, without a date
    // ("14:05", or "2:05 PM").
    virtual std::string shortTime(Date date) = 0;

    // The date in the locale's abbreviated date style followed by its time in the short
    // style ("16 Dec 2026, 14:05", or "Dec 16, 2026, 2:05 PM").
    virtual std::string abbreviatedDateShortTime(Date date) = 0;
};

} // namespace qb
