#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace qb {
namespace {

// What one stored value gives for every kind of setting.
struct StoredCase {
    const char* name;
    std::optional<DefaultsValue> stored;
    bool defaultOn;      // rememberSizes, showToasts, dragSnapEnabled, animateMoves, autoRestore
    bool defaultOff;     // reopenWhereLast, spacesEnabled, focusCentre
    double focusDim;
    RadialTrigger trigger;
    DragKey dragKey;
};

const StoredCase kCases[] = {
    {"missing", std::nullopt, true, false, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"Boolean true", DefaultsValue(true), true, true, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"Boolean false", DefaultsValue(false), false, false, 0.55, RadialTrigger::rightOption, DragKey::shift},
    // The dim is brought within the General pane's 0.2 … 0.85.
    {"integer 0", DefaultsValue(int64_t(0)), true, false, 0.2, RadialTrigger::rightOption, DragKey::shift},
    {"integer 1", DefaultsValue(int64_t(1)), true, true, 0.85, RadialTrigger::rightOption, DragKey::shift},
    {"real 0.3", DefaultsValue(0.3), true, true, 0.3, RadialTrigger::rightOption, DragKey::shift},
    {"text YES", DefaultsValue("YES"), true, true, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"text NO", DefaultsValue("NO"), true, false, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"text 0.7", DefaultsValue("0.7"), true, false, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"text off", DefaultsValue("off"), true, false, 0.55, RadialTrigger::off, DragKey::shift},
    {"text fn", DefaultsValue("fn"), true, false, 0.55, RadialTrigger::fn, DragKey::shift},
    {"text rightCommand", DefaultsValue("rightCommand"), true, false, 0.55, RadialTrigger::rightCommand, DragKey::shift},
    {"text rightControl", DefaultsValue("rightControl"), true, false, 0.55, RadialTrigger::rightControl, DragKey::shift},
    {"text command", DefaultsValue("command"), true, false, 0.55, RadialTrigger::rightOption, DragKey::command},
    {"text Command", DefaultsValue("Command"), true, false, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"text option", DefaultsValue("option"), true, false, 0.55, RadialTrigger::rightOption, DragKey::option},
    {"text control", DefaultsValue("control"), true, false, 0.55, RadialTrigger::rightOption, DragKey::control},
    {"text true", DefaultsValue("true"), true, true, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"data", DefaultsValue(DefaultsData{"x"}), true, false, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"real 1e308", DefaultsValue(1e308), true, true, 0.85, RadialTrigger::rightOption, DragKey::shift},
    {"real -1", DefaultsValue(-1.0), true, true, 0.2, RadialTrigger::rightOption, DragKey::shift},
    {"integer -9223372036854775808", DefaultsValue(INT64_MIN), true, true, 0.2, RadialTrigger::rightOption,
     DragKey::shift},
    {"real infinity", DefaultsValue(HUGE_VAL), true, true, 0.55, RadialTrigger::rightOption, DragKey::shift},
    {"real NaN", DefaultsValue(std::nan("")), true, true, 0.55, RadialTrigger::rightOption, DragKey::shift},
};

TEST(SettingsTests, StoredValueGivesEffectiveSettingForEveryKey) {
    const char* onKeys[] = {setting::kRememberSizes, setting::kShowToasts, setting::kDragSnapEnabled,
                            setting::kAnimateMoves, setting::kAutoRestore};
    const char* offKeys[] = {setting::kReopenWhereLast, setting::kSpacesEnabled, setting::kFocusCentre};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SimUserDefaults defaults;
        const char* all[] = {setting::kRememberSizes, setting::kShowToasts, setting::kDragSnapEnabled,
                             setting::kAnimateMoves, setting::kAutoRestore, setting::kReopenWhereLast,
                             setting::kSpacesEnabled, setting::kFocusCentre, setting::kFocusDim,
                             setting::kRadialTrigger, setting::kDragKey};
        if (c.stored)
            for (auto key : all) defaults.preset(key, *c.stored);
        for (auto key : onKeys) EXPECT_EQ(setting::readDefaultOn(defaults, key), c.defaultOn) << key;
        for (auto key : offKeys) EXPECT_EQ(setting::readDefaultOff(defaults, key), c.defaultOff) << key;
        EXPECT_DOUBLE_EQ(setting::readFocusDim(defaults), c.focusDim);
        EXPECT_EQ(setting::readRadialTrigger(defaults), c.trigger);
        EXPECT_EQ(setting::readDragKey(defaults), c.dragKey);
        EXPECT_TRUE(defaults.writes().empty());
    }
}

TEST(SettingsTests, LaunchArgumentsWinOverStoredValues) {
    SimUserDefaults defaults({"-animateMoves", "<false/>", "-dragKey", "command", "-focusDim", "<real>0.8</real>"});
    defaults.preset(setting::kAnimateMoves, true);
    defaults.preset(setting::kDragKey, "option");
    EXPECT_FALSE(setting::readDefaultOn(defaults, setting::kAnimateMoves));
    EXPECT_EQ(setting::readDragKey(defaults), DragKey::command);
    EXPECT_DOUBLE_EQ(setting::readFocusDim(defaults), 0.8);
    for (const char* wild : {"<real>1e308</real>", "<real>-1</real>", "<integer>-5</integer>", "<real>nan</real>"}) {
        SimUserDefaults hostile({"-focusDim", wild});
        const double dim = setting::readFocusDim(hostile);
        EXPECT_TRUE(dim >= 0.2 && dim <= 0.85) << wild << " gives " << dim;
    }
    // A plain text argument is no Boolean: a setting that defaults to on stays on.
    SimUserDefaults plain({"-animateMoves", "NO", "-spacesEnabled", "YES"});
    EXPECT_TRUE(setting::readDefaultOn(plain, setting::kAnimateMoves));
    EXPECT_TRUE(setting::readDefaultOff(plain, setting::kSpacesEnabled));
}

TEST(SettingsTests, EveryAssignmentIsWrittenBackEvenOfTheSameValue) {
    auto defaults = std::make_shared<SimUserDefaults>();
    Published<bool> flag{true};
    Published<double> dim{0.55};
    Published<RadialTrigger> trigger{RadialTrigger::rightOption};
    Published<DragKey> key{DragKey::shift};
    std::vector<bool> after;
    setting::writeBack(flag, defaults, setting::kShowToasts, [&](bool v) { after.push_back(v); });
    setting::writeBack(dim, defaults, setting::kFocusDim);
    setting::writeBack(trigger, defaults, setting::kRadialTrigger);
    setting::writeBack(key, defaults, setting::kDragKey);
    EXPECT_TRUE(defaults->writes().empty());

    flag = true;
    flag = true;
    flag = false;
    dim = 0.4;
    trigger = RadialTrigger::off;
    key = DragKey::command;
    key = DragKey::command;
    EXPECT_EQ(defaults->writes(), (std::vector<std::string>{"showToasts", "showToasts", "showToasts", "focusDim",
                                                            "radialTrigger", "dragKey", "dragKey"}));
    EXPECT_EQ(after, (std::vector<bool>{true, true, false}));
    auto stored = defaults->stored();
    EXPECT_EQ(stored.at("showToasts"), DefaultsValue(false));
    EXPECT_EQ(stored.at("focusDim"), DefaultsValue(0.4));
    EXPECT_EQ(stored.at("radialTrigger"), DefaultsValue("off"));
    EXPECT_EQ(stored.at("dragKey"), DefaultsValue("command"));
}

TEST(PublishedTests, NotifiesOnEveryAssignmentAndStopsWhenTheTokenGoes) {
    ChangeNotifier owner;
    Published<std::optional<std::string>> result{std::nullopt, &owner};
    std::vector<std::optional<std::string>> seen;
    int changes = 0;
    auto ownerToken = owner.subscribe([&] { ++changes; });
    auto token = result.subscribe([&](const std::optional<std::string>& v) { seen.push_back(v); });
    result = std::string("Zone 1 → Notes");
    result = std::string("Zone 1 → Notes");
    result = std::nullopt;
    token.reset();
    result = std::string("later");
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"Zone 1 → Notes", "Zone 1 → Notes", std::nullopt}));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(result.get(), "later");
}

TEST(PublishedTests, AHandlerMayDropItsOwnTokenWhileBeingCalled) {
    Published<int> value{0};
    SubscriptionToken token;
    int calls = 0;
    token = value.subscribe([&](const int&) {
        ++calls;
        token.reset();
    });
    value = 1;
    value = 2;
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace qb
