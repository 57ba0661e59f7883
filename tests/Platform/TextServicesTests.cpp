#include "Platform/Linux/LinuxTextServices.h"
#include "Platform/Sim/SimTextServices.h"
#include "Support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

// The locale variables the Linux services read, all set (or removed) for one test.
struct LocaleEnv {
    std::optional<std::string> all, collate, time, lang;
};

class ScopedLocale {
public:
    explicit ScopedLocale(const LocaleEnv& e)
        : all_("LC_ALL", e.all), collate_("LC_COLLATE", e.collate), time_("LC_TIME", e.time), lang_("LANG", e.lang) {}

private:
    ScopedEnv all_, collate_, time_, lang_;
};

const LocaleEnv kUSEnglish{std::nullopt, std::nullopt, std::nullopt, "en_US.UTF-8"};

// Both implementations answer through the interface; the Linux one in US English.
struct Implementation {
    const char* name;
    std::unique_ptr<TextServices> text;
};

std::vector<Implementation> implementations() {
    ScopedLocale locale(kUSEnglish);
    std::vector<Implementation> list;
    list.push_back({"Sim", std::make_unique<SimTextServices>()});
    list.push_back({"Linux", std::make_unique<LinuxTextServices>()});
    return list;
}

const char* name(std::weak_ordering o) {
    return o < 0 ? "less" : o > 0 ? "greater" : "equivalent";
}

TEST(TextServices, NormalizedNFCComposesDecomposedAndReorderedMarks) {
    struct Case {
        const char* input;
        const char* nfc;
    } cases[] = {
        {"e\xCC\x81", "\xC3\xA9"},                       // e + combining acute → é
        {"\xC3\xA9", "\xC3\xA9"},                        // already composed
        {"Cafe\xCC\x81 Ame\xCC\x81lie", "Caf\xC3\xA9 Am\xC3\xA9lie"},
        {"a\xCC\xA3\xCC\x87", "\xE1\xBA\xA1\xCC\x87"},   // a + dot below + dot above → ạ + dot above
        {"a\xCC\x87\xCC\xA3", "\xE1\xBA\xA1\xCC\x87"},   // same marks in the other order: canonically equal
        {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", "\xEA\xB0\x81"},  // Hangul jamo → 각
        {"\xE2\x84\xAB", "\xC3\x85"},                    // Ångström sign → Å (singleton)
        {"\xEF\xAC\x80", "\xEF\xAC\x80"},                // ﬀ ligature: compatibility only, unchanged
        {"plain ascii", "plain ascii"},
        {"", ""},
    };
    for (auto& impl : implementations()) {
        for (const auto& c : cases) EXPECT_EQ(impl.text->normalizedNFC(c.input), c.nfc) << impl.name << ": " << c.input;
        EXPECT_EQ(impl.text->normalizedNFC("e\xCC\x81"), impl.text->normalizedNFC("\xC3\xA9")) << impl.name;
    }
}

TEST(TextServices, NormalizedNFCReturnsInvalidUTF8Unchanged) {
    // Each text also holds a decomposed "é": none of it may be composed.
    const std::string bad[] = {
        "\xFF\xFE broken e\xCC\x81",
        "e\xCC\x81\xC0\xAF",           // overlong "/"
        "e\xCC\x81\xED\xA0\x80",       // a surrogate
        "e\xCC\x81\xF4\x90\x80\x80",   // beyond U+10FFFF
        "e\xCC\x81\xE2\x82",           // cut short
        std::string("e\xCC\x81\0\xFF", 5),
    };
    for (auto& impl : implementations())
        for (const auto& text : bad) EXPECT_EQ(impl.text->normalizedNFC(text), text) << impl.name << ": " << text;
}

TEST(TextServices, LowercasedLowersEveryScriptTheSameInEveryLocale) {
    struct Case {
        const char* input;
        const char* lowered;
    } cases[] = {
        {"Quarterly REPORT", "quarterly report"},
        {"ÜBER UNS", "über uns"},
        {"ΣΟΦΙΑ", "σοφια"},
        {"TITLE", "title"},  // no dotless i: the root locale, never a Turkish one
        {"already lower 123 —", "already lower 123 —"},
        {"", ""},
    };
    for (auto& impl : implementations())
        for (const auto& c : cases) EXPECT_EQ(impl.text->lowercased(c.input), c.lowered) << impl.name << ": " << c.input;
}

TEST(TextServices, LowercasedReturnsInvalidUTF8Unchanged) {
    const std::string bad = "ABC \xFF\xFE";
    for (auto& impl : implementations()) EXPECT_EQ(impl.text->lowercased(bad), bad) << impl.name;
}

TEST(TextServices, CaseInsensitiveOrderIgnoresCaseButNotAccents) {
    struct Case {
        const char* a;
        const char* b;
        std::weak_ordering expected;
    } cases[] = {
        {"alpha", "ALPHA", std::weak_ordering::equivalent},
        {"Alpha", "beta", std::weak_ordering::less},
        {"gamma", "Beta", std::weak_ordering::greater},
        {"Zoe", "zeta", std::weak_ordering::greater},
        // Accented letters sort with their base letter, not after "z"...
        {"\xC3\xA9" "clair", "f", std::weak_ordering::less},
        // ...and canonically equivalent spellings compare equivalent, whatever the case.
        {"e\xCC\x81" "t\xC3\xA9", "\xC3\x89T\xC3\x89", std::weak_ordering::equivalent},
        // The accent itself still counts after the letters.
        {"e", "\xC3\xA9", std::weak_ordering::less},
        {"cote", "C\xC3\xB4TE", std::weak_ordering::less},
    };
    for (auto& impl : implementations()) {
        for (const auto& c : cases) {
            auto r = impl.text->localizedCaseInsensitiveCompare(c.a, c.b);
            EXPECT_EQ(r, c.expected) << impl.name << ": " << c.a << " vs " << c.b << " gave " << name(r);
        }
        std::vector<std::string> names{"gamma", "beta", "Alpha", "\xC3\x89" "cole", "delta"};
        std::stable_sort(names.begin(), names.end(),
                         [&](auto& a, auto& b) { return impl.text->localizedCaseInsensitiveCompare(a, b) < 0; });
        EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "delta", "\xC3\x89" "cole", "gamma"}))
            << impl.name;
    }
}

// Sorting needs a strict weak ordering even when some names are not valid UTF-8: byte order
// for those beside collation for the rest would make cycles ("Z" < "Zz\xFF" < "b" < "Z").
TEST(TextServices, CaseInsensitiveOrderIsAStrictWeakOrderingWithInvalidText) {
    const std::vector<std::string> texts{"",  "a",   "B",         "b",         "\xC3\xA9", "e\xCC\x81",  "Z",
                                         "z", "Zz\xFF", "\xFF",   "\xFF" "z",  "\xC0\xAF", "Zoe",        "zeta"};
    for (auto& impl : implementations()) {
        auto cmp = [&](const std::string& a, const std::string& b) {
            return impl.text->localizedCaseInsensitiveCompare(a, b);
        };
        for (const auto& a : texts) {
            EXPECT_EQ(cmp(a, a), std::weak_ordering::equivalent) << impl.name << ": " << a;
            for (const auto& b : texts) {
                EXPECT_EQ(cmp(a, b), 0 <=> cmp(b, a)) << impl.name << ": " << a << " vs " << b;
                for (const auto& c : texts) {
                    if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                        EXPECT_TRUE(cmp(a, c) <= 0) << impl.name << ": " << a << ", " << b << ", " << c;
                    }
                }
            }
        }
    }
}

TEST(SimTextServices, ShortTimeFollowsTheSimulatedClockStyle) {
    SimTextServices text;
    const Date midnight{1714521600};  // 2024-05-01T00:00:00Z
    const Date at = midnight.addingTimeInterval(13 * 3600 + 5 * 60);
    EXPECT_EQ(text.shortTime(at), "13:05");
    EXPECT_EQ(text.shortTime(at.addingTimeInterval(59.9)), "13:05");
    EXPECT_EQ(text.shortTime(midnight), "00:00");
    // US English puts a narrow no-break space before the day period.
    text.setUses24HourClock(false);
    EXPECT_EQ(text.shortTime(at), "1:05\xE2\x80\xAFPM");
    text.setUTCOffset(-14 * 3600);
    EXPECT_EQ(text.shortTime(at), "11:05\xE2\x80\xAFPM");  // the day before
    text.setUTCOffset(0);
    EXPECT_EQ(text.shortTime(midnight), "12:00\xE2\x80\xAF" "AM");
    EXPECT_EQ(text.shortTime(midnight.addingTimeInterval(12 * 3600 + 59)), "12:00\xE2\x80\xAFPM");
    text.setUses24HourClock(true);
    text.setUTCOffset(5 * 3600 + 30 * 60);
    EXPECT_EQ(text.shortTime(at), "18:35");
}

TEST(SimTextServices, ADateAndTimeUseTheAbbreviatedDateAndTheShortTime) {
    SimTextServices text;
    const Date at{1714521600 + 13 * 3600 + 5 * 60};  // 2024-05-01T13:05:00Z
    EXPECT_EQ(text.abbreviatedDateShortTime(at), "1 May 2024, 13:05");
    text.setUses24HourClock(false);
    EXPECT_EQ(text.abbreviatedDateShortTime(at), "May 1, 2024, 1:05\xE2\x80\xAFPM");
    // The date follows the time zone too.
    text.setUTCOffset(-14 * 3600);
    EXPECT_EQ(text.abbreviatedDateShortTime(at), "Apr 30, 2024, 11:05\xE2\x80\xAFPM");
}

// The expected text from the C library's local time, which reads the same system zone.
std::string localShortTime(Date date, bool twentyFourHour) {
    std::time_t t = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    if (twentyFourHour)
        std::strftime(buf, sizeof buf, "%H:%M", &tm);
    else
        std::snprintf(buf, sizeof buf, "%d:%02d\xE2\x80\xAF%s", tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12,
                      tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

TEST(LinuxTextServices, ShortTimeUsesTheTimeLocaleAndTheSystemZone) {
    struct Case {
        LocaleEnv env;
        bool twentyFourHour;
    } cases[] = {
        {kUSEnglish, false},
        {{std::nullopt, std::nullopt, "en_GB.UTF-8", "en_US.UTF-8"}, true},  // LC_TIME over LANG
        {{"en_US.UTF-8", std::nullopt, "en_GB.UTF-8", std::nullopt}, false},  // LC_ALL over LC_TIME
        {{"C.UTF-8", std::nullopt, std::nullopt, "en_US.UTF-8"}, true},       // the C locale: 24 hours
        {{std::nullopt, std::nullopt, std::nullopt, std::nullopt}, true},
    };
    const Date afternoon{1714521600 + 13 * 3600 + 5 * 60}, morning{1714521600 + 4 * 3600 + 50 * 60};
    for (const auto& c : cases) {
        ScopedLocale locale(c.env);
        LinuxTextServices text;
        for (Date d : {afternoon, morning})
            EXPECT_EQ(text.shortTime(d), localShortTime(d, c.twentyFourHour))
                << c.env.all.value_or("-") << " " << c.env.time.value_or("-") << " " << c.env.lang.value_or("-");
    }
}

TEST(LinuxTextServices, ADateAndTimeFollowTheTimeLocaleAndTheSystemZone) {
    const Date at{1714521600 + 13 * 3600 + 5 * 60};
    std::time_t t = static_cast<std::time_t>(at.secondsSince1970);
    std::tm tm{};
    localtime_r(&t, &tm);
    char german[32];
    std::strftime(german, sizeof german, "%d.%m.%Y, %H:%M", &tm);
    char c[32];
    std::strftime(c, sizeof c, "%b %-d, %Y, %H:%M", &tm);
    {
        ScopedLocale locale({std::nullopt, std::nullopt, "de_DE.UTF-8", "en_US.UTF-8"});
        EXPECT_EQ(LinuxTextServices().abbreviatedDateShortTime(at), german);
    }
    // The C locale: month abbreviations and the 24-hour clock.
    ScopedLocale locale({"C.UTF-8", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(LinuxTextServices().abbreviatedDateShortTime(at), c);
}

TEST(LinuxTextServices, OrdersNamesInTheCollationLocale) {
    // Swedish sorts "ö" after "z"; English sorts it with "o".
    const std::string oel = "\xC3\xB6l", zebra = "Zebra";
    {
        ScopedLocale locale(kUSEnglish);
        EXPECT_EQ(LinuxTextServices().localizedCaseInsensitiveCompare(oel, zebra), std::weak_ordering::less);
    }
    {
        ScopedLocale locale({std::nullopt, "sv_SE.UTF-8", std::nullopt, "en_US.UTF-8"});
        LinuxTextServices text;
        EXPECT_EQ(text.localizedCaseInsensitiveCompare(oel, zebra), std::weak_ordering::greater);
        EXPECT_EQ(text.localizedCaseInsensitiveCompare("\xC3\x96L", oel), std::weak_ordering::equivalent);
    }
}

} // namespace
} // namespace qb
