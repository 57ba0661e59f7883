// The menu at the pointer on the simulated desktop: what it lists for the captured window,
// the hot keys it shows, and that every choice acts on that window.
#include "Quorbelle/Tools/CursorMenu.h"

#include "Support/AppModelFixture.h"
#include "Support/Grids.h"
#include "WindowCore/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb::test {
namespace {

using A = ShortcutAction;

// One line per item: "---" for a separator, "[title]" for a line that cannot be chosen,
// else the title and the key shown beside it.
std::vector<std::string> lines(const Menu& menu) {
    std::vector<std::string> out;
    for (const MenuItem& item : menu) {
        switch (item.kind) {
        case MenuItem::Kind::separator: out.push_back("---"); break;
        case MenuItem::Kind::text: out.push_back("[" + item.title + "]"); break;
        default: {
            std::string line = item.title;
            if (item.key) line += " " + item.key->displayText();
            if (!item.enabled) line += " (disabled)";
            out.push_back(line);
        }
        }
    }
    return out;
}

// What follows the zones: the moves, the sizes and the restore, with their default keys.
const std::vector<std::string> kActionLines = {
    "---",
    "Next Zone (1 → 2 → 3) ⌃⌥⇥",
    "Previous Zone ⌃⌥⇧⇥",
    "Move Left ⌃⌥←",
    "Move Right ⌃⌥→",
    "Move Up ⌃⌥↑",
    "Move Down ⌃⌥↓",
    "Next Display ⌃⌥⌘→",
    "Previous Display ⌃⌥⌘←",
    "---",
    "Grow Width ⌃⌥=",
    "Shrink Width ⌃⌥-",
    "Maximize ⌃⌥↩",
    "Center ⌃⌥C",
    "---",
    "Restore Window Positions ⌃⌥R",
};

class CursorMenuTests : public DesktopModelFixture {
protected:
    void SetUp() override { startModel(); }

    CursorMenu& menu() { return model->cursorMenu(); }
    Display laptop() {
        for (const auto& d : model->displays.get())
            if (d.frame.origin == Point{0, 0}) return d;
        throw std::runtime_error("no laptop");
    }
    FocusTracker::Entry notes() { return entryOf(kNotes, "Shopping List"); }
    void focusTerminal() { desktop->focusWindow(kTerminal, windowTitled("zsh — 80×24")); }
    int frontmost() { return desktop->workspace->frontmostApplication()->pid; }
    // The lines of the one menu shown last.
    std::vector<std::string> shownLines() {
        if (menuPopup->shown.empty()) return {};
        return lines(menuPopup->shown.back());
    }
    Rect notesFrame() { return ax().frame(windowTitled("Shopping List")); }
    Rect zoneFrame(int index) {
        GridSpec g = model->grids().grid(laptop());
        Rect screen = GridLayout::frame(g.zones()[size_t(index)].cells, g, laptop().visibleFrame);
        return Geometry::flipped(screen, laptop().frame.height());
    }
};

TEST_F(CursorMenuTests, WithoutAWindowTheMenuSaysSoAndActivatesNothing) {
    focusTerminal();
    menu().show(std::nullopt);
    EXPECT_EQ(shownLines(), std::vector<std::string>{"[No window to arrange]"});
    EXPECT_FALSE(menu().target());
    EXPECT_EQ(frontmost(), kTerminal);
}

// Twelve zones: twelve items, the first nine with ⌃⌥1 … ⌃⌥9, the rest without a key.
TEST_F(CursorMenuTests, ListsEveryZoneThenTheMovesSizesAndRestoreInOrder) {
    useCustomGrid(equalGrid(4, 3), "custom-twelve", laptop().monitorID);
    const std::vector<Zone> zones = model->grids().grid(laptop()).zones();
    ASSERT_EQ(zones.size(), 12u);

    menu().show(notes());

    std::vector<std::string> expected = {"[Notes · Built-in Retina Display]", "---", "[Zones — Test]"};
    for (size_t i = 0; i < zones.size(); ++i)
        expected.push_back(zones[i].name + (i < 9 ? " ⌃⌥" + std::to_string(i + 1) : ""));
    expected.insert(expected.end(), kActionLines.begin(), kActionLines.end());
    EXPECT_EQ(shownLines(), expected);
}

// The header names the application and the monitor as the model names it; without a
// readable frame the display is unknown and the zones are left out.
TEST_F(CursorMenuTests, TheHeaderAndTheZonesFollowTheWindowsDisplay) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> start;  // the lines before the moves
    };
    const std::vector<Case> cases = {
        {"recorded name", [] {}, {"[Notes · Built-in Retina Display]", "---", "[Zones — "}},
        {"nickname",
         [this] { model->watcher().registry().setNickname("Desk", laptop().monitorID); },
         {"[Notes · Desk]", "---", "[Zones — "}},
        {"unreadable frame",
         [this] { ax().failAttribute(kNotes, windowTitled("Shopping List"), ax::kPosition, AXError::cannotComplete); },
         {"[Notes]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ax().clearFailures();
        c.setUp();
        menu().show(notes());
        const std::vector<std::string> shown = shownLines();
        ASSERT_GE(shown.size(), c.start.size() + kActionLines.size());
        for (size_t i = 0; i < c.start.size(); ++i) EXPECT_EQ(shown[i].rfind(c.start[i], 0), 0u) << shown[i];
        // Only the zone items lie between the header and the moves.
        const std::vector<std::string> tail(shown.end() - long(kActionLines.size()), shown.end());
        EXPECT_EQ(tail, kActionLines);
        if (c.start.size() == 1) {
            EXPECT_EQ(shown.size(), 1 + kActionLines.size());
        }
    }
}

// Keys come from the effective combos: a cleared one shows nothing, an overridden one the
// override, and one whose key the layout cannot type nothing.
TEST_F(CursorMenuTests, KeysFollowTheUsersShortcuts) {
    constexpr uint32_t kKeyK = 40, kKeyF1 = 122;
    struct Case {
        ShortcutAction action;
        std::optional<KeyCombo> combo;
        std::string line;
    };
    const std::vector<Case> cases = {
        {A::zone2, std::nullopt, "Right"},
        {A::nextZone, KeyCombo{kKeyK, kCmdKey | kShiftKey}, "Move Right ⇧⌘K"},
        {A::restoreWindows, KeyCombo{kKeyF1, kControlKey}, "Restore Window Positions"},
    };
    for (const auto& c : cases) model->shortcuts().set(c.combo, c.action);
    layout->setCharacter(kKeyF1, std::nullopt);

    menu().show(notes());
    const std::vector<std::string> shown = shownLines();
    for (const auto& c : cases) {
        SCOPED_TRACE(shortcutaction::rawValue(c.action));
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.line), shown.end());
    }
    // The other zones keep their defaults.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Left ⌃⌥1"), shown.end());
}

// The user opens the menu on Notes, then (while it is open) another window gets focus: the
// zone and "Move Right" still move Notes, and Notes comes to the front after the menu has
// closed.
TEST_F(CursorMenuTests, AChoiceActsOnTheCapturedWindowWhateverHasFocusNow) {
    const Rect terminalBefore = ax().frame(windowTitled("zsh — 80×24"));
    std::vector<int> frontAtClose;
    auto began = menus->observeBegin([this] { focusTerminal(); });
    auto ended = menus->observeEnd([&] { frontAtClose.push_back(frontmost()); });
    ASSERT_EQ(frontmost(), kNotes);
    menuPopup->chooseNext({"Left"});
    model->perform(A::showMenu, AppModel::Source::hotkey());
    loop->runPending();
    finishMoves();

    EXPECT_EQ(menuPopup->missedChoices, std::vector<std::vector<std::string>>{});
    EXPECT_EQ(notesFrame(), zoneFrame(0));
    EXPECT_EQ(model->lastResult.get(), std::optional<std::string>("Zone 1 → Notes"));
    EXPECT_EQ(ax().frame(windowTitled("zsh — 80×24")), terminalBefore);
    EXPECT_EQ(frontAtClose, std::vector<int>{kTerminal});
    EXPECT_EQ(frontmost(), kNotes);

    menuPopup->chooseNext({"Move Right"});
    model->perform(A::showMenu, AppModel::Source::hotkey());
    loop->runPending();
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), std::optional<std::string>("Move Right → Notes"));
    EXPECT_EQ(notesFrame(), zoneFrame(1));
    EXPECT_EQ(ax().frame(windowTitled("zsh — 80×24")), terminalBefore);
}

TEST_F(CursorMenuTests, ClosingWithoutAChoiceMovesNothingAndStillActivatesTheApplication) {
    const Rect before = notesFrame();
    const FocusTracker::Entry entry = notes();
    focusTerminal();
    auto& results = recordResults();
    menuPopup->dismissNext();
    menu().show(entry);
    loop->runPending();
    EXPECT_EQ(frontmost(), kNotes);
    EXPECT_EQ(notesFrame(), before);
    EXPECT_TRUE(results.empty());
    // The target stays until the next show.
    ASSERT_TRUE(menu().target());
    EXPECT_EQ(menu().target()->app.pid, kNotes);
}

TEST_F(CursorMenuTests, RestoreRunsOnePassNow) {
    menuPopup->chooseNext({"Restore Window Positions"});
    menu().show(notes());
    ASSERT_TRUE(model->restoreStatus->lastRestore);
    EXPECT_EQ(logs.infosStartingWith("restore pass 1/1 (manual): ").size(), 1u);
}

// The items hold the menu weakly: chosen after it is gone, they do nothing.
TEST_F(CursorMenuTests, ItemsOutlivingTheMenuDoNothing) {
    const Rect before = notesFrame();
    auto& results = recordResults();
    std::optional<MenuItem> orphan;
    {
        CursorMenu gone(*model);
        gone.show(notes());
        const MenuItem* right = findMenuItem(menuPopup->shown.back(), {"Move Right"});
        ASSERT_NE(right, nullptr);
        orphan = *right;
    }
    orphan->choose();
    loop->runPending();
    EXPECT_EQ(notesFrame(), before);
    EXPECT_TRUE(results.empty());
}

} // namespace
} // namespace qb::test
