#include "Platform/Sim/SimKeyboardLayout.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/ShortcutAction.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

class KeyComboTests : public ::testing::Test {
protected:
    KeyComboTests() : layout_(std::make_shared<SimKeyboardLayout>()), previous_(keyboardLayout()) {
        setKeyboardLayout(layout_);
    }
    ~KeyComboTests() override { setKeyboardLayout(previous_); }

    std::shared_ptr<SimKeyboardLayout> layout_;
    std::shared_ptr<KeyboardLayout> previous_;
};

TEST_F(KeyComboTests, KeyNameTable) {
    layout_->setCharacter(105, std::nullopt);  // F13 has a fixed name whatever the layout says
    layout_->setCharacter(10, std::nullopt);   // a key the layout does not translate
    layout_->setCharacter(42, "ä");            // a layout character, upper-cased
    struct Case {
        uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {123, "←"}, {124, "→"}, {126, "↑"}, {125, "↓"}, {36, "↩"}, {49, "Space"}, {48, "⇥"},
        {51, "⌫"}, {117, "⌦"}, {53, "⎋"}, {115, "↖"}, {119, "↘"}, {116, "⇞"}, {121, "⇟"},
        {76, "⌤"}, {122, "F1"}, {120, "F2"}, {99, "F3"}, {96, "F5"}, {105, "F13"}, {90, "F20"},
        {0, "A"}, {18, "1"}, {24, "="}, {27, "-"}, {8, "C"}, {42, "Ä"}, {10, "#10"}, {200, "#200"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyCombo::keyName(c.code), c.name) << c.code;
}

TEST_F(KeyComboTests, WithoutALayoutKeysWithoutFixedNamesFallBackToTheirCode) {
    layout_->setHasLayout(false);
    EXPECT_EQ(KeyCombo::keyName(0), "#0");
    EXPECT_EQ(KeyCombo::keyName(49), "Space");
    EXPECT_EQ(KeyCombo::layoutCharacter(0), std::nullopt);
    EXPECT_EQ((KeyCombo{0, 0x1800}).keyboardShortcut(), std::nullopt);
    EXPECT_EQ((KeyCombo{123, 0x1800}).keyboardShortcut(), (KeyEquivalent{"left", 0x1800}));
}

TEST_F(KeyComboTests, DisplayTextPutsModifiersInTheirFixedOrder) {
    struct Case {
        KeyCombo combo;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0x1B00}, "⌃⌥⇧⌘A"},
        {{18, 0x1800}, "⌃⌥1"},
        {{48, 0x1A00}, "⌃⌥⇧⇥"},
        {{124, 0x1900}, "⌃⌥⌘→"},
        {{24, 0x1A00}, "⌃⌥⇧="},
        {{96, 0}, "F5"},
        {{49, 0x0100}, "⌘Space"},
        {{10, 0x1800}, "⌃⌥§"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.combo.displayText(), c.text);
    layout_->setCharacter(10, std::nullopt);
    EXPECT_EQ((KeyCombo{10, 0x1800}).displayText(), "⌃⌥#10");
}

TEST_F(KeyComboTests, FromEventNeedsAFunctionKeyOrControlOptionOrCommand) {
    struct Case {
        KeyEvent event;
        std::optional<KeyCombo> combo;
    };
    const Case cases[] = {
        {{96, 0}, KeyCombo{96, 0}},                                  // F5 alone
        {{96, 0x20000}, KeyCombo{96, 0x200}},                        // ⇧F5
        {{0, 0x40000}, KeyCombo{0, 0x1000}},                         // ⌃A
        {{0, 0x80000}, KeyCombo{0, 0x800}},                          // ⌥A
        {{0, 0x100000}, KeyCombo{0, 0x100}},                         // ⌘A
        {{0, 0x40000 | 0x80000 | 0x20000}, KeyCombo{0, 0x1A00}},     // ⌃⌥⇧A
        {{0, 0}, std::nullopt},                                      // A
        {{0, 0x20000}, std::nullopt},                                // ⇧A
        {{0, 0x800000 | 0x10000}, std::nullopt},                     // fn and caps lock are ignored
    };
    for (const auto& c : cases) EXPECT_EQ(KeyCombo::fromEvent(c.event), c.combo);
}

TEST_F(KeyComboTests, KeyboardShortcutNamesSpecialKeysAndLowerCasesCharacters) {
    EXPECT_EQ((KeyCombo{36, 0x1800}).keyboardShortcut(), (KeyEquivalent{"return", 0x1800}));
    EXPECT_EQ((KeyCombo{49, 0x1800}).keyboardShortcut(), (KeyEquivalent{"space", 0x1800}));
    EXPECT_EQ((KeyCombo{8, 0x1B00}).keyboardShortcut(), (KeyEquivalent{"c", 0x1B00}));
    layout_->setCharacter(42, "Äb");
    EXPECT_EQ((KeyCombo{42, 0x1000}).keyboardShortcut(), (KeyEquivalent{"ä", 0x1000}));
    EXPECT_EQ((KeyCombo{117, 0x1800}).keyboardShortcut(), std::nullopt);  // no layout character
}

TEST_F(KeyComboTests, JsonNeedsBothFields) {
    json::Json j = KeyCombo{18, 0x1800};
    EXPECT_EQ(j, json::Json::parse(R"({"keyCode":18,"modifiers":6144})"));
    EXPECT_EQ(json::get<KeyCombo>(j), (KeyCombo{18, 0x1800}));
    EXPECT_THROW(json::get<KeyCombo>(json::Json::parse(R"({"keyCode":18})")), json::DecodingError);
    EXPECT_THROW(json::get<KeyCombo>(json::Json::parse(R"({"keyCode":-1,"modifiers":0})")), json::DecodingError);
}

TEST(ShortcutActionTests, TableOfActions) {
    using namespace shortcutaction;
    ASSERT_EQ(allCases.size(), 34u);
    EXPECT_EQ(rawValue(allCases[0]), "zone1");
    EXPECT_EQ(rawValue(allCases[33]), "spacePrevious");
    for (size_t i = 0; i < allCases.size(); ++i) {
        EXPECT_EQ(hotKeyNumber(allCases[i]), i + 1);
        EXPECT_EQ(fromRawValue(rawValue(allCases[i])), allCases[i]);
    }
    EXPECT_EQ(fromRawValue("Zone1"), std::nullopt);
    EXPECT_EQ(fromRawValue("zone10"), std::nullopt);
    EXPECT_EQ(title(ShortcutAction::zone7), "Zone 7");
    EXPECT_EQ(zoneNumber(ShortcutAction::zone7), 7);
    EXPECT_EQ(zoneNumber(ShortcutAction::zoneUp), std::nullopt);
    EXPECT_EQ(title(ShortcutAction::zoneUp), "Move Up");
    EXPECT_EQ(title(ShortcutAction::cycleNext), "Next Zone (1 → 2 → 3)");
    EXPECT_EQ(title(ShortcutAction::arrange), "Arrange Windows on This Screen…");
    EXPECT_EQ(title(ShortcutAction::showMenu), "Show Quorbelle Menu at Pointer");
    EXPECT_EQ(hotKeyNumber(ShortcutAction::rememberPlace), 27u);
    EXPECT_EQ(hotKeyNumber(ShortcutAction::captureProject), 31u);
}

TEST_F(KeyComboTests, DefaultCombosAsTheUserSeesThem) {
    using namespace shortcutaction;
    auto& d = defaultCombos();
    EXPECT_EQ(d.size(), 32u);
    EXPECT_EQ(d.count(ShortcutAction::rememberPlace), 0u);
    EXPECT_EQ(d.count(ShortcutAction::captureProject), 0u);
    const std::pair<ShortcutAction, const char*> shown[] = {
        {ShortcutAction::zone1, "⌃⌥1"}, {ShortcutAction::zone5, "⌃⌥5"}, {ShortcutAction::zone9, "⌃⌥9"},
        {ShortcutAction::cycleNext, "⌃⌥⇥"}, {ShortcutAction::cyclePrevious, "⌃⌥⇧⇥"},
        {ShortcutAction::nextZone, "⌃⌥→"}, {ShortcutAction::previousZone, "⌃⌥←"},
        {ShortcutAction::zoneUp, "⌃⌥↑"}, {ShortcutAction::zoneDown, "⌃⌥↓"},
        {ShortcutAction::nextDisplay, "⌃⌥⌘→"}, {ShortcutAction::previousDisplay, "⌃⌥⌘←"},
        {ShortcutAction::growWidth, "⌃⌥="}, {ShortcutAction::shrinkWidth, "⌃⌥-"},
        {ShortcutAction::growHeight, "⌃⌥⇧="}, {ShortcutAction::shrinkHeight, "⌃⌥⇧-"},
        {ShortcutAction::maximize, "⌃⌥↩"}, {ShortcutAction::center, "⌃⌥C"},
        {ShortcutAction::restoreWindows, "⌃⌥R"}, {ShortcutAction::showMenu, "⌃⌥Space"},
        {ShortcutAction::applyRules, "⌃⌥A"}, {ShortcutAction::fitShape, "⌃⌥F"},
        {ShortcutAction::arrange, "⌃⌥G"}, {ShortcutAction::shuffle, "⌃⌥S"},
        {ShortcutAction::focusMode, "⌃⌥Z"}, {ShortcutAction::spaceNext, "⌃⌥⇧→"},
        {ShortcutAction::spacePrevious, "⌃⌥⇧←"},
    };
    for (auto& [action, text] : shown) EXPECT_EQ(d.at(action).displayText(), text) << rawValue(action);
}

} // namespace
} // namespace qb
