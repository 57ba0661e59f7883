// The simulated window server's answer to input: title-bar drags, the desktop shortcuts
// switching Spaces (and carrying a held window), windows of hidden Spaces leaving the
// screen, posted synthetic events with their failures and log, and monitors unplugged and
// plugged back in.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimDisplayPlugs.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimSyntheticInput.h"
#include "Platform/Sim/SimWindowServerInput.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qb {
namespace {

using namespace SimDesktopPreset;

constexpr int kSafari = 601, kNotes = 602, kTerminal = 603, kMail = 604;

// The preset desktop, with its Spaces wired the way the start command wires them.
struct PresetDesktop : ::testing::Test {
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimDisplays> displays = std::make_shared<SimDisplays>(defaultDisplays());
    std::shared_ptr<SimWorkspace> workspace = std::make_shared<SimWorkspace>();
    std::shared_ptr<SimAccessibility> ax = std::make_shared<SimAccessibility>(loop);
    std::shared_ptr<SimSpaces> spaces = std::make_shared<SimSpaces>();
    std::shared_ptr<SimWindowServerInput> input =
        std::make_shared<SimWindowServerInput>(displays, ax, spaces, workspace);
    SimSyntheticInput synthetic{input};

    PresetDesktop() {
        ax->setSpaceFilter([s = spaces](uint32_t n) { return s->isOnCurrentSpace(n); });
        populate(*workspace, *ax);
        populateSpaces(*spaces, *ax, displays->displays());
    }

    // Each application of the preset has one window.
    SimWindowID windowOf(int pid) {
        for (const auto& listed : ax->listWindows())
            if (listed.pid == pid) return listed.id;
        ADD_FAILURE() << "no window of " << pid;
        return -1;
    }
    uint32_t numberOf(int pid) { return *ax->window(windowOf(pid)).windowNumber; }
    uint64_t current(uint32_t displayID) {
        auto display = displays->find(displayID);
        return spaces->display(*display->uuid)->current;
    }
    // The windows the window server lists on screen, by application.
    std::vector<int> onScreen() {
        std::vector<int> pids;
        for (const auto& listed : ax->listWindows())
            if (listed.onCurrentSpace) pids.push_back(listed.pid);
        std::sort(pids.begin(), pids.end());
        return pids;
    }
    void focus(int pid) {
        workspace->setFrontmost(pid);
        ax->bringToFront(windowOf(pid));
    }
};

// Notes' "Shopping List" is at (120, 90), 700 × 560, with the standard title bar.
constexpr Point kNotesTitle{430, 104};  // the title bar's own surface, right of the buttons

TEST_F(PresetDesktop, ATitleBarPressGrabsTheWindowAndDragsMoveIt) {
    SimWindowID notes = windowOf(kNotes);
    input->leftMouseDown(kNotesTitle, 0);
    EXPECT_EQ(input->heldWindow(), notes);
    input->leftMouseDragged(Point{460, 124}, 0);
    EXPECT_EQ(ax->frame(notes).origin, (Point{150, 110}));
    input->leftMouseDragged(Point{431, 100}, 0);
    EXPECT_EQ(ax->frame(notes).origin, (Point{121, 86}));
    input->leftMouseUp(Point{431, 100}, 0);
    EXPECT_FALSE(input->heldWindow());
    EXPECT_FALSE(input->isLeftButtonDown());
    // Dragging with the button up moves nothing.
    input->leftMouseDragged(Point{600, 300}, 0);
    EXPECT_EQ(ax->frame(notes).origin, (Point{121, 86}));
    EXPECT_EQ(input->pointer(), (Point{600, 300}));
}

TEST_F(PresetDesktop, APressElsewhereGrabsNothing) {
    struct Case {
        const char* name;
        Point at;
    } cases[] = {
        {"the close button", {135, 104}},
        {"the zoom button", {175, 104}},
        {"the window's body under the title bar", {430, 130}},
        {"the empty desk", {1300, 900}},
    };
    SimWindowID notes = windowOf(kNotes);
    for (const auto& c : cases) {
        Rect before = ax->frame(notes);
        input->leftMouseDown(c.at, 0);
        input->leftMouseDragged(Point{c.at.x + 40, c.at.y + 40}, 0);
        EXPECT_FALSE(input->heldWindow()) << c.name;
        input->leftMouseUp(Point{c.at.x + 40, c.at.y + 40}, 0);
        EXPECT_EQ(ax->frame(notes), before) << c.name;
    }
}

TEST_F(PresetDesktop, DesktopShortcutsSwitchTheFocusedWindowsDisplayWhenOn) {
    struct Case {
        const char* name;
        uint16_t key;
        uint64_t flags;
        bool taken;
        uint64_t laptopAfter;  // the laptop's current Space, starting on desktop 1
    } cases[] = {
        {"⌃2", 19, kEventFlagControl, true, 2},
        {"⌃3", 20, kEventFlagControl, true, 3},
        {"⌃4 is off", 21, kEventFlagControl, false, 1},
        {"⌃⌥2 is not the shortcut", 19, kEventFlagControl | kEventFlagOption, false, 1},
        {"⌃⇧2 is not the shortcut", 19, kEventFlagControl | kEventFlagShift, false, 1},
        {"⌘2 is not the shortcut", 19, kEventFlagCommand, false, 1},
        {"⌃→ with its key-family bits", 124, kEventFlagControl | kEventFlagNumericPad | kEventFlagFunction, true, 2},
        {"⌃→ without them", 124, kEventFlagControl, true, 2},
        {"⌃← on the first desktop goes nowhere", 123, kEventFlagControl, true, 1},
        {"⌃A is no shortcut", 0, kEventFlagControl, false, 1},
    };
    for (const auto& c : cases) {
        input->switchDesktop(kLaptopID, 1);
        EXPECT_EQ(input->keyDown(c.key, c.flags), c.taken) << c.name;
        EXPECT_EQ(current(kLaptopID), c.laptopAfter) << c.name;
        EXPECT_EQ(current(kExternalID), 11u) << c.name;
    }
    // Arrows walk the desktops; past the last they stay.
    for (int i = 0; i < 3; ++i) input->keyDown(124, kEventFlagControl);
    EXPECT_EQ(current(kLaptopID), 3u);
    input->keyDown(123, kEventFlagControl);
    EXPECT_EQ(current(kLaptopID), 2u);
}

TEST_F(PresetDesktop, ShortcutsFollowTheSymbolicHotkeysValue) {
    auto only = [&](std::vector<int> on) {
        PlistValue::Dictionary entries;
        for (int k : on) entries[std::to_string(k)] = PlistValue::dictionary({{"enabled", true}});
        entries["120"] = PlistValue::dictionary({{"enabled", false}});
        spaces->setUserDefault(SimWindowServerInput::kHotkeysSuite, SimWindowServerInput::kHotkeysKey,
                               PlistValue(entries));
    };
    only({121});  // ⌃4 alone; ⌃3 explicitly off
    EXPECT_FALSE(input->keyDown(20, kEventFlagControl));
    EXPECT_FALSE(input->keyDown(124, kEventFlagControl));
    EXPECT_TRUE(input->keyDown(21, kEventFlagControl));  // taken, though there is no fourth desktop
    EXPECT_EQ(current(kLaptopID), 1u);
    only({81});  // right only
    EXPECT_TRUE(input->keyDown(124, kEventFlagControl));
    EXPECT_FALSE(input->keyDown(123, kEventFlagControl));
    EXPECT_EQ(current(kLaptopID), 2u);
    spaces->setUserDefault(SimWindowServerInput::kHotkeysSuite, SimWindowServerInput::kHotkeysKey, std::nullopt);
    EXPECT_FALSE(input->keyDown(18, kEventFlagControl));
}

TEST_F(PresetDesktop, WindowsOfHiddenDesktopsLeaveTheScreen) {
    EXPECT_EQ(onScreen(), (std::vector<int>{kSafari, kNotes, kTerminal, kMail}));
    ASSERT_TRUE(input->keyDown(19, kEventFlagControl));  // Notes is focused: the laptop switches
    EXPECT_EQ(onScreen(), (std::vector<int>{kSafari, kMail}));
    EXPECT_FALSE(ax->partAt(kNotesTitle));
    SimWindowServer server(ax);
    EXPECT_EQ(server.onScreenWindows()->size(), 2u);
    // The external monitor's desktop is its own.
    focus(kMail);
    ASSERT_TRUE(input->keyDown(20, kEventFlagControl));
    EXPECT_EQ(current(kExternalID), 13u);
    EXPECT_EQ(onScreen(), (std::vector<int>{}));
    input->switchDesktop(kLaptopID, 1);
    EXPECT_EQ(onScreen(), (std::vector<int>{kNotes, kTerminal}));
    EXPECT_TRUE(ax->partAt(kNotesTitle));
}

TEST_F(PresetDesktop, AHeldWindowIsCarriedToTheNewDesktop) {
    input->leftMouseDown(kNotesTitle, 0);
    ASSERT_TRUE(input->keyDown(20, kEventFlagControl));
    EXPECT_EQ(current(kLaptopID), 3u);
    EXPECT_EQ(spaces->windowSpaces(numberOf(kNotes)), (std::vector<uint64_t>{3}));
    EXPECT_EQ(onScreen(), (std::vector<int>{kSafari, kNotes, kMail}));
    input->leftMouseUp(kNotesTitle, 0);
    // Let go, it stays there; the one left behind stays on desktop 1.
    input->switchDesktop(kLaptopID, 1);
    EXPECT_EQ(onScreen(), (std::vector<int>{kSafari, kTerminal, kMail}));
}

TEST_F(PresetDesktop, AWindowDraggedOntoTheOtherMonitorLandsOnItsShownDesktop) {
    input->switchDesktop(kExternalID, 2);
    input->leftMouseDown(kNotesTitle, 0);
    input->leftMouseDragged(Point{2400, 104}, 0);
    input->leftMouseUp(Point{2400, 104}, 0);
    EXPECT_EQ(spaces->windowSpaces(numberOf(kNotes)), (std::vector<uint64_t>{12}));
    // Dragged within its own monitor, a window keeps its Space.
    input->leftMouseDown(Point{1000, 334}, 0);  // Terminal's title bar, right of Notes
    ASSERT_EQ(input->heldWindow(), windowOf(kTerminal));
    input->leftMouseDragged(Point{1020, 334}, 0);
    input->leftMouseUp(Point{1020, 334}, 0);
    EXPECT_EQ(spaces->windowSpaces(numberOf(kTerminal)), (std::vector<uint64_t>{1}));
}

// ---- Posted synthetic events ----

TEST_F(PresetDesktop, PostedEventsReachTheWindowServerAndAreLogged) {
    auto source = synthetic.makeSource();
    auto down = synthetic.makeMouseEvent(source.get(), SyntheticEventType::leftMouseDown, kNotesTitle);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->sourceID, 1u);
    synthetic.post(*down);
    EXPECT_EQ(input->heldWindow(), windowOf(kNotes));
    auto drag = synthetic.makeMouseEvent(source.get(), SyntheticEventType::leftMouseDragged, Point{440.5, 104});
    drag->deltaX = 10;
    synthetic.post(*drag);
    auto key = synthetic.makeKeyEvent(source.get(), 124, true);
    key->flags = 0xA40000;
    synthetic.post(*key);
    synthetic.sleep(0.04);
    synthetic.warpPointer(Point{10, 20});
    source.reset();
    EXPECT_EQ(synthetic.log(), (std::vector<std::string>{
                                   "source 1",
                                   "post leftMouseDown (430, 104)",
                                   "post leftMouseDragged (440.5, 104) delta (10, 0)",
                                   "post keyDown 124 flags 0xA40000",
                                   "sleep 40 ms",
                                   "warp (10, 20)",
                                   "release source 1",
                               }));
    EXPECT_EQ(current(kLaptopID), 2u);
    EXPECT_EQ(input->pointer(), (Point{10, 20}));
    // The empty event reads the pointer.
    EXPECT_EQ(synthetic.makeEmptyEvent(nullptr)->location, (Point{10, 20}));
}

TEST_F(PresetDesktop, InjectedFailuresTakeTheNextEventsOfTheirKind) {
    using T = SyntheticEventType;
    synthetic.failEvents(T::leftMouseUp);  // the first one only
    EXPECT_FALSE(synthetic.makeMouseEvent(nullptr, T::leftMouseUp, {}));
    EXPECT_TRUE(synthetic.makeMouseEvent(nullptr, T::leftMouseUp, {}));
    synthetic.failEvents(T::null, -1);  // the pointer cannot be read until cleared
    EXPECT_FALSE(synthetic.makeEmptyEvent(nullptr));
    EXPECT_FALSE(synthetic.makeEmptyEvent(nullptr));
    EXPECT_TRUE(synthetic.makeKeyEvent(nullptr, 19, true));
    synthetic.failSources(true);
    EXPECT_FALSE(synthetic.makeSource());
    synthetic.clearFailures();
    EXPECT_TRUE(synthetic.makeEmptyEvent(nullptr));
    EXPECT_TRUE(synthetic.makeSource());
    EXPECT_EQ(synthetic.log(), (std::vector<std::string>{"cannot make leftMouseUp", "cannot make null",
                                                          "cannot make null", "cannot make source", "source 1",
                                                          "release source 1"}));
}

TEST_F(PresetDesktop, WaitsAreRecordedAndPassForRealOnlyWithARealSleeper) {
    struct Counting : Sleeper {
        double total = 0;
        void sleep(double s) override { total += s; }
    };
    double clockBefore = loop->monotonic();
    synthetic.sleep(0.65);
    auto real = std::make_shared<Counting>();
    synthetic.setRealSleeper(real);
    synthetic.sleep(0.08);
    EXPECT_DOUBLE_EQ(synthetic.sleptSeconds(), 0.73);
    EXPECT_DOUBLE_EQ(real->total, 0.08);
    EXPECT_EQ(loop->monotonic(), clockBefore);  // the main loop's clock is not the gesture's
    // A bounded log keeps the newest entries only.
    synthetic.setLogCapacity(1);
    synthetic.sleep(0.02);
    EXPECT_EQ(synthetic.log(), (std::vector<std::string>{"sleep 20 ms"}));
}

// ---- Monitors unplugged and plugged back in ----

TEST_F(PresetDesktop, UnpluggingGathersTheWindowsOnTheRemainingDisplay) {
    SimDisplayPlugs plugs(displays, ax, spaces);
    int notices = 0;
    auto token = displays->observeScreenParameters([&] { ++notices; });
    Rect notes = ax->frame(windowOf(kNotes));
    input->switchDesktop(kLaptopID, 2);

    ASSERT_TRUE(plugs.unplug(kExternalID));
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(displays->displays().size(), 1u);
    EXPECT_FALSE(spaces->display(*external27().uuid));
    // Safari (1400 × 900 at 108, 78 from the external's top-left) and Mail keep their
    // places relative to the corner where they fit, inside the laptop's visible area
    // (0, 24 to 1512, 982), and join the laptop's shown desktop.
    EXPECT_EQ(ax->frame(windowOf(kSafari)), (Rect{108, 82, 1400, 900}));
    EXPECT_EQ(ax->frame(windowOf(kMail)), (Rect{612, 182, 900, 700}));
    EXPECT_EQ(spaces->windowSpaces(numberOf(kMail)), (std::vector<uint64_t>{2}));
    EXPECT_EQ(ax->frame(windowOf(kNotes)), notes);
    EXPECT_EQ(spaces->windowSpaces(numberOf(kNotes)), (std::vector<uint64_t>{1}));
    EXPECT_EQ(plugs.unplugged(), (std::vector<SimDisplay>{external27()}));

    ASSERT_TRUE(plugs.replug(kExternalID));
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(displays->displays(), defaultDisplays());
    EXPECT_EQ(current(kExternalID), 11u);
    EXPECT_EQ(spaces->desktops(*external27().uuid), (std::vector<uint64_t>{11, 12, 13}));
    EXPECT_EQ(ax->frame(windowOf(kMail)), (Rect{612, 182, 900, 700}));  // the program puts windows back
    EXPECT_TRUE(plugs.unplugged().empty());
}

TEST_F(PresetDesktop, TheLastDisplayAndUnknownOnesCannotBeUnplugged) {
    SimDisplayPlugs plugs(displays, ax, spaces);
    EXPECT_FALSE(plugs.replug(kExternalID));
    EXPECT_FALSE(plugs.unplug(99));
    ASSERT_TRUE(plugs.unplug(kExternalID));
    EXPECT_FALSE(plugs.unplug(kLaptopID));
    EXPECT_FALSE(plugs.unplug(kExternalID));
    EXPECT_EQ(displays->displays().size(), 1u);
}

} // namespace
} // namespace qb
