#pragma once
// Text services on ICU: a collator for names, ICU's NFC normaliser, and the locale's short
// time style. The simulated and the Linux services differ only in where the locale and the
// time zone come from.
#include "Platform/TextServices.h"

#include <memory>
#include <optional>
#include <string>

namespace qb {

class ICUTextServices : public TextServices {
public:
    // Locales are ICU or POSIX locale names ("en_GB", "de_DE.UTF-8"); "" is ICU's root locale.
    // Without a UTC offset, times are in the system's time zone.
    ICUTextServices(const std::string& collationLocale, const std::string& timeLocale,
                    std::optional<int> utcOffsetSeconds);
    ~ICUTextServices() override;
    ICUTextServices(const ICUTextServices&) = delete;
    ICUTextServices& operator=(const ICUTextServices&) = delete;

    std::weak_ordering localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) override;
    std::string normalizedNFC(const std::string& text) override;
    std::string lowercased(const std::string& text) override;
    std::string shortTime(Date date) override;
    std::string abbreviatedDateShortTime(Date date) override;

protected:
    void setTimeStyle(const std::string& timeLocale, std::optional<int> utcOffsetSeconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qb
