#include "Platform/Sim/SimUserDefaults.h"
#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(UserDefaultsTests, BooleanCoercionOfEveryKindOfValue) {
    struct Case {
        std::optional<DefaultsValue> value;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {DefaultsValue(true), true},
        {DefaultsValue(false), false},
        {DefaultsValue(int64_t(0)), false},
        {DefaultsValue(int64_t(2)), true},
        {DefaultsValue(-1.5), true},
        {DefaultsValue(0.0), false},
        {DefaultsValue("YES"), true},
        {DefaultsValue("yes"), true},
        {DefaultsValue("true"), true},
        {DefaultsValue("T"), true},
        {DefaultsValue("NO"), false},
        {DefaultsValue("false"), false},
        {DefaultsValue("1"), true},
        {DefaultsValue("  9x"), true},
        {DefaultsValue("-007"), true},
        {DefaultsValue("000"), false},
        {DefaultsValue("0.5"), false},  // stops at the point: no digit 1-9 before it
        {DefaultsValue(""), false},
        {DefaultsValue("maybe"), false},
        {DefaultsValue(DefaultsData{"\x01"}), false},
        {DefaultsValue(DefaultsArray{DefaultsValue(true)}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultsBoolCoercion(c.value), c.expected);
    }
}

TEST(UserDefaultsTests, ArgumentDomainTakesDashKeyValuePairs) {
    auto domain = parseArgumentDomain({"-animateMoves", "<false/>", "-focusDim", "<real>0.3</real>", "-listgrids",
                                       "YES", "stray", "-count", "<integer>12</integer>", "-useCases",
                                       "(design, \"coding\")", "--flag", "x", "-dangling"});
    ASSERT_EQ(domain.count("animateMoves"), 1u);
    EXPECT_EQ(domain["animateMoves"], DefaultsValue(false));
    EXPECT_EQ(domain["focusDim"], DefaultsValue(0.3));
    EXPECT_EQ(domain["listgrids"], DefaultsValue("YES"));
    EXPECT_EQ(domain["count"], DefaultsValue(int64_t(12)));
    EXPECT_EQ(domain["useCases"], DefaultsValue(DefaultsArray{DefaultsValue("design"), DefaultsValue("coding")}));
    EXPECT_EQ(domain.count("-flag"), 0u);
    EXPECT_EQ(domain.count("flag"), 0u);
    EXPECT_EQ(domain.count("dangling"), 0u);
    // A malformed property-list form stays text.
    EXPECT_EQ(parseArgumentDomain({"-n", "<integer>x</integer>"})["n"], DefaultsValue("<integer>x</integer>"));
}

TEST(UserDefaultsTests, ArgumentsWinOverStoredValuesAndWritesGoToTheStore) {
    SimUserDefaults defaults({"-showToasts", "<false/>"});
    defaults.preset("showToasts", true);
    EXPECT_EQ(defaults.object("showToasts"), DefaultsValue(false));
    defaults.set("showToasts", true);
    EXPECT_EQ(defaults.object("showToasts"), DefaultsValue(false));  // the argument still wins
    EXPECT_EQ(defaults.stored().at("showToasts"), DefaultsValue(true));
    defaults.set("showToasts", std::nullopt);
    EXPECT_EQ(defaults.stored().count("showToasts"), 0u);
    EXPECT_EQ(defaults.writes(), (std::vector<std::string>{"showToasts", "showToasts"}));
}

} // namespace
} // namespace qb
