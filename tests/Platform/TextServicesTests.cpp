#include "Platform/Linux/LinuxTextServices.h"
#include "Platform/Sim/SimTextServices.h"
#include "Platform/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qb {
namespace {

TEST(UnicodeNormalization, ComposesDecomposesAndReorders) {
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
        {"\xFF\xFE broken", "\xFF\xFE broken"},          // not UTF-8: unchanged
    };
    SimTextServices sim;
    LinuxTextServices linux;
    for (const auto& c : cases) {
        EXPECT_EQ(unicode::nfc(std::string(c.input)), c.nfc) << c.input;
        EXPECT_EQ(sim.normalizedNFC(c.input), c.nfc) << c.input;
        EXPECT_EQ(linux.normalizedNFC(c.input), c.nfc) << c.input;
    }
}

TEST(UnicodeNormalization, RejectsMalformedUTF8) {
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(unicode::decodeUTF8(bad).has_value()) << bad;
    auto ok = unicode::decodeUTF8("\xF0\x9F\x98\x80");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, std::u32string(1, U'\U0001F600'));
    EXPECT_EQ(unicode::encodeUTF8(*ok), "\xF0\x9F\x98\x80");
}

TEST(SimTextServices, CaseInsensitiveOrderIgnoresCaseThenAccents) {
    SimTextServices text;
    EXPECT_EQ(text.localizedCaseInsensitiveCompare("alpha", "ALPHA"), std::weak_ordering::equivalent);
    EXPECT_EQ(text.localizedCaseInsensitiveCompare("Alpha", "beta"), std::weak_ordering::less);
    EXPECT_EQ(text.localizedCaseInsensitiveCompare("gamma", "Beta"), std::weak_ordering::greater);
    // Accented letters sort with their base letter, not after "z".
    EXPECT_EQ(text.localizedCaseInsensitiveCompare("\xC3\xA9" "clair", "f"), std::weak_ordering::less);
    EXPECT_EQ(text.localizedCaseInsensitiveCompare("e\xCC\x81" "t\xC3\xA9", "\xC3\x89T\xC3\x89"),
              std::weak_ordering::equivalent);

    std::vector<std::string> names{"gamma", "beta", "Alpha", "\xC3\x89" "cole", "delta"};
    std::stable_sort(names.begin(), names.end(),
                     [&](auto& a, auto& b) { return text.localizedCaseInsensitiveCompare(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "delta", "\xC3\x89" "cole", "gamma"}));
}

TEST(SimTextServices, ShortTimeFollowsTheSimulatedClockStyle) {
    SimTextServices text;
    const Date midnight{1714521600};  // 2024-05-01T00:00:00Z
    const Date at = midnight.addingTimeInterval(13 * 3600 + 5 * 60);
    EXPECT_EQ(text.shortTime(at), "13:05");
    text.setUses24HourClock(false);
    EXPECT_EQ(text.shortTime(at), "1:05 PM");
    text.setUTCOffset(-14 * 3600);
    EXPECT_EQ(text.shortTime(at), "11:05 PM");
    text.setUTCOffset(0);
    EXPECT_EQ(text.shortTime(midnight), "12:00 AM");
    EXPECT_EQ(text.shortTime(midnight.addingTimeInterval(12 * 3600 + 59)), "12:00 PM");
}

TEST(LinuxTextServices, OrdersCaseInsensitively) {
    LinuxTextServices text;
    EXPECT_EQ(text.localizedCaseInsensitiveCompare("alpha", "ALPHA"), std::weak_ordering::equivalent);
    EXPECT_EQ(text.localizedCaseInsensitiveCompare("Alpha", "beta"), std::weak_ordering::less);
    EXPECT_EQ(text.localizedCaseInsensitiveCompare("Gamma", "beta"), std::weak_ordering::greater);
    EXPECT_FALSE(text.shortTime(Date{0}).empty());
}

} // namespace
} // namespace qb
