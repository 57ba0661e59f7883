// The plain menu: choosing items, finding them by title, how sections show, and the
// simulated pop-up's scripted answers.
#include "Platform/Sim/SimMenuTracking.h"
#include "Quorbelle/Menus/MenuModel.h"
#include "Quorbelle/Menus/SimMenuPopup.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Kind = MenuItem::Kind;

TEST(MenuModelTests, ChoosingRunsButtonsAndProposesTheOppositeOfAToggle) {
    int pressed = 0;
    std::vector<bool> proposed;
    Menu menu{MenuItem::button("Go", [&] { ++pressed; }),
              MenuItem::button("Off", [&] { ++pressed; }, std::nullopt, /*enabled=*/false),
              MenuItem::toggle("On", true, [&](bool v) { proposed.push_back(v); }),
              MenuItem::toggle("Unset", false, [&](bool v) { proposed.push_back(v); }), MenuItem::text("Line")};
    for (const MenuItem& item : menu) item.choose();
    EXPECT_EQ(pressed, 1);  // the disabled button does nothing
    EXPECT_EQ(proposed, (std::vector<bool>{false, true}));
    EXPECT_FALSE(menu[4].enabled);  // a text line cannot be chosen
}

TEST(MenuModelTests, FindLooksThroughSectionsAndIntoSubmenus) {
    Menu menu{MenuItem::section("Head", {MenuItem::text("Inside")}),
              MenuItem::submenu("Sub", {MenuItem::section("", {MenuItem::submenu("Deep", {MenuItem::button("Leaf", [] {})})})}),
              MenuItem::button("Top", [] {})};
    const MenuItem* leaf = findMenuItem(menu, {"Sub", "Deep", "Leaf"});
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->kind, Kind::button);
    ASSERT_NE(findMenuItem(menu, {"Inside"}), nullptr);
    EXPECT_EQ(findMenuItem(menu, {"Leaf"}), nullptr);        // not at the top
    EXPECT_EQ(findMenuItem(menu, {"Top", "Leaf"}), nullptr);  // a button has no items
    EXPECT_EQ(findMenuItem(menu, {"Head"}), nullptr);         // a header is not an item
}

TEST(MenuModelTests, EqualityComparesTheLookNotTheCallbacks) {
    KeyCombo combo{18, 0x1800};
    MenuItem a = MenuItem::button("A", [] {}, combo);
    MenuItem b = MenuItem::button("A", nullptr, combo);
    EXPECT_EQ(a, b);
    b.key = KeyCombo{19, 0x1800};
    EXPECT_NE(a, b);
    EXPECT_NE(MenuItem::toggle("T", true, nullptr), MenuItem::toggle("T", false, nullptr));
    EXPECT_NE(MenuItem::submenu("S", {MenuItem::text("x")}), MenuItem::submenu("S", {MenuItem::text("y")}));
}

TEST(MenuModelTests, SectionsFlattenIntoSeparatorsAndHeaderLines) {
    Menu menu{MenuItem::button("First", [] {}), MenuItem::section("Head", {MenuItem::button("A", [] {})}),
              MenuItem::section("", {MenuItem::button("B", [] {})}), MenuItem::separator(), MenuItem::button("Last", [] {})};
    std::vector<std::pair<Kind, std::string>> seen;
    for (const MenuItem& item : flattenSections(menu)) seen.emplace_back(item.kind, item.title);
    std::vector<std::pair<Kind, std::string>> expected{
        {Kind::button, "First"}, {Kind::separator, ""}, {Kind::text, "Head"}, {Kind::button, "A"},
        {Kind::separator, ""},   {Kind::button, "B"},   {Kind::separator, ""}, {Kind::button, "Last"}};
    EXPECT_EQ(seen, expected);
    // A section at the very start or end adds no separator outside the menu.
    Menu edge{MenuItem::section("", {MenuItem::text("only")})};
    ASSERT_EQ(flattenSections(edge).size(), 1u);
}

TEST(SimMenuPopupTests, ScriptedChoicesDismissalsAndMisses) {
    auto tracking = std::make_shared<SimMenuTracking>();
    std::vector<std::string> events;
    auto began = tracking->observeBegin([&] { events.push_back("begin"); });
    auto ended = tracking->observeEnd([&] { events.push_back("end"); });
    SimMenuPopup popup(tracking);
    std::vector<bool> proposed;
    Menu menu{MenuItem::submenu("Sub", {MenuItem::toggle("T", false, [&](bool v) {
                                     events.push_back("chosen");
                                     proposed.push_back(v);
                                 })}),
              MenuItem::text("Line")};
    popup.chooseNext({"Sub", "T"});
    popup.dismissNext();
    popup.chooseNext({"Line"});
    int closed = 0;
    for (int i = 0; i < 4; ++i)  // the fourth has no answer: dismissed
        popup.popUpAtPointer(menu, [&] {
            ++closed;
            EXPECT_EQ(proposed.size(), 1u);  // the first menu's choice acted before it closed
        });
    EXPECT_EQ(closed, 4);
    EXPECT_EQ(proposed, std::vector<bool>{true});
    EXPECT_EQ(popup.shown.size(), 4u);
    EXPECT_EQ(popup.missedChoices, std::vector<std::vector<std::string>>{{"Line"}});
    // The menu closes before the choice acts.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(events.begin(), events.begin() + 3)),
              (std::vector<std::string>{"begin", "end", "chosen"}));
    EXPECT_EQ(events.size(), 9u);
}

} // namespace
} // namespace qb
