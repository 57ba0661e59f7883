#include "Quorbelle/Settings/ShortcutRecorder.h"
#include "Quorbelle/Settings/ShortcutsPane.h"
#include "Quorbelle/ShortcutStore.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace qb {
namespace {

using A = ShortcutAction;

TEST(ShortcutsPaneGroups, FourGroupsHoldEveryActionOnce) {
    const struct {
        const char* title;
        size_t count;
    } groups[] = {{"Zones", 11}, {"Move", 6}, {"Resize", 4}, {"Other", 13}};
    ASSERT_EQ(ShortcutsPane::groupTitles(), (std::vector<std::string>{"Zones", "Move", "Resize", "Other"}));
    std::set<A> seen;
    for (const auto& g : groups) {
        const auto actions = ShortcutsPane::actionsInGroup(g.title);
        EXPECT_EQ(actions.size(), g.count) << g.title;
        for (A a : actions) EXPECT_TRUE(seen.insert(a).second);
    }
    EXPECT_EQ(seen.size(), 34u);
    EXPECT_EQ(ShortcutsPane::actionsInGroup("Move"),
              (std::vector<A>{A::nextZone, A::previousZone, A::zoneUp, A::zoneDown, A::nextDisplay,
                              A::previousDisplay}));
    EXPECT_EQ(ShortcutsPane::actionsInGroup("Zones").back(), A::cyclePrevious);
    EXPECT_EQ(ShortcutsPane::actionsInGroup("Other").front(), A::maximize);
    EXPECT_TRUE(ShortcutsPane::actionsInGroup("Nothing").empty());
}

class ShortcutsPaneTest : public test::DesktopModelFixture {};

TEST_F(ShortcutsPaneTest, TheWarningNamesTheRefusedActionsInOrder) {
    startModel();
    ShortcutsPane pane(*model);
    EXPECT_FALSE(pane.conflictRow());
    desktop->hotKeys->takeByAnotherProgram(18, 0x1800);  // ⌃⌥1
    desktop->hotKeys->takeByAnotherProgram(36, 0x1800);  // ⌃⌥↩
    model->registerHotkeys();
    EXPECT_EQ(pane.conflictRow(), "Taken by another app or macOS: Zone 1, Maximize. Pick other keys.");
}

// A refusal is blamed on another program only when no part of the program holds the keys;
// a title ending in "…" gets no second full stop.
TEST_F(ShortcutsPaneTest, TheWarningNamesTheProgramsOwnHolderAndEndsEachSentenceOnce) {
    startModel();
    ShortcutsPane pane(*model);
    Project desk = Project::make(*uuids, "Desk", {});
    desk.keyCode = 35;  // ⌃⌥P
    desk.modifiers = 0x1800;
    model->projects().upsert(desk);
    // As a file written before could hold it: the capture key equal to the project's.
    model->shortcuts().set(KeyCombo{35, 0x1800}, ShortcutAction::captureProject);
    model->registerHotkeys();
    EXPECT_EQ(pane.conflictRow(),
              "Capture Current Layout as Project… (⌃⌥P): Used by the project “Desk”. Pick other keys.");

    // Held by another program, a title that ends in "…" closes its sentence itself.
    model->projects().remove(desk.id);
    desktop->hotKeys->takeByAnotherProgram(35, 0x1800);
    desktop->hotKeys->takeByAnotherProgram(18, 0x1800);  // ⌃⌥1
    model->registerHotkeys();
    EXPECT_EQ(pane.conflictRow(), "Taken by another app or macOS: Zone 1, Capture Current Layout as Project… Pick other keys.");
}

TEST_F(ShortcutsPaneTest, ResetBringsARemovedDefaultBack) {
    startModel();
    ShortcutsPane pane(*model);
    ShortcutRecorder recorder(A::zone1, *model);
    recorder.remove();
    ASSERT_EQ(recorder.labelText(), "None");
    ASSERT_FALSE(desktop->hotKeys->press(18, 0x1800));
    pane.resetAll();
    EXPECT_EQ(recorder.labelText(), "⌃⌥1");
    EXPECT_TRUE(model->shortcuts().overrides().empty());
    EXPECT_TRUE(desktop->hotKeys->press(18, 0x1800));
}

} // namespace
} // namespace qb
