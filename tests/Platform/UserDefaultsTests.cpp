#include "Platform/Linux/FileUserDefaults.h"
#include "Platform/Sim/SimFileSystem.h"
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

TEST(FileUserDefaultsTests, ValuesSurviveARestartWithTheirKinds) {
    auto fs = std::make_shared<SimFileSystem>();
    auto file = fs->settingsFolder() / "defaults.json";
    {
        FileUserDefaults defaults(fs, file);
        EXPECT_EQ(defaults.object("animateMoves"), std::nullopt);
        EXPECT_FALSE(fs->contents(file).has_value());  // reading writes nothing
        defaults.set("animateMoves", false);
        defaults.set("focusDim", 0.4);
        defaults.set("count", int64_t(3));
        defaults.set("dragKey", "command");
        defaults.set("highlight", DefaultsData{std::string("{\"a\":1}\0\xff", 9)});
        defaults.set("useCases", DefaultsArray{DefaultsValue("design"), DefaultsValue("coding")});
        defaults.set("gone", true);
        defaults.set("gone", std::nullopt);
    }
    FileUserDefaults again(fs, file, {"-dragKey", "option"});
    EXPECT_EQ(again.object("animateMoves"), DefaultsValue(false));
    EXPECT_EQ(again.object("focusDim"), DefaultsValue(0.4));
    EXPECT_EQ(again.object("count"), DefaultsValue(int64_t(3)));
    EXPECT_EQ(again.object("dragKey"), DefaultsValue("option"));  // the launch argument wins
    EXPECT_EQ(again.object("highlight"), DefaultsValue(DefaultsData{std::string("{\"a\":1}\0\xff", 9)}));
    EXPECT_EQ(again.object("useCases"), DefaultsValue(DefaultsArray{DefaultsValue("design"), DefaultsValue("coding")}));
    EXPECT_EQ(again.object("gone"), std::nullopt);
}

TEST(FileUserDefaultsTests, ADamagedFileCountsAsEmptyAndAFailedWriteKeepsTheValue) {
    auto fs = std::make_shared<SimFileSystem>();
    auto file = fs->settingsFolder() / "defaults.json";
    fs->put(file, "{ not json");
    FileUserDefaults defaults(fs, file);
    EXPECT_EQ(defaults.object("showToasts"), std::nullopt);
    fs->failWrite(file);
    defaults.set("showToasts", false);
    EXPECT_EQ(defaults.object("showToasts"), DefaultsValue(false));
    EXPECT_EQ(*fs->contents(file), "{ not json");
}

} // namespace
} // namespace qb
