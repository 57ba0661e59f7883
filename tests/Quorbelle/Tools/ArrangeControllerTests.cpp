#include "Quorbelle/AppModel.h"
#include "Quorbelle/Tools/ArrangeController.h"
#include "Quorbelle/Tools/ArrangeLayout.h"
#include "WindowCore/Format.h"
#include "WindowCore/MonitorRegistry.h"
#include "Support/KeyMonitors.h"
#include "Support/GeometryPrinters.h"
#include "Quorbelle/Tools/ArrangeFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {


using test::ArrangeFixture;

constexpr uint32_t kKey0 = 29, kKey1 = 18, kKey2 = 19, kKey3 = 20, kKeyK = 40, kPad0 = 82, kReturn = 36;
constexpr uint32_t kTab = 48, kRight = 124, kLeft = 123, kEscape = 53;

class ArrangeTests : public ArrangeFixture {
protected:
    // Three applications with one window each on the laptop, Notes in front and focused.
    void threeOnLaptop() {
        addApp(701, "com.example.mail", "Mail");
        addApp(702, "com.example.terminal", "Terminal");
        addApp(703, "com.example.notes", "Notes");
        mail = addWindow(701, "Inbox", Rect(40, 60, 500, 400));
        terminal = addWindow(702, "zsh", Rect(300, 120, 500, 400));
        notes = addWindow(703, "List", Rect(600, 200, 500, 400));
        focus(703, notes);
    }
    SimWindowID mail = 0, terminal = 0, notes = 0;
};

// ---- Collection -------------------------------------------------------------------------

TEST_F(ArrangeTests, NineEligibleWindowsGiveTheEightFrontMostAndOnlyThoseOfTheScreen) {
    for (int i = 9; i >= 1; --i) {  // the last added is in front: W1 … W9 front to back
        addApp(700 + i, "com.example.app" + std::to_string(i), "App " + std::to_string(i));
        addWindow(700 + i, "W" + std::to_string(i), Rect(20 + 40 * i, 60 + 10 * i, 400, 300));
    }
    // Behind all of them: windows that never take part on the laptop.
    addApp(720, "com.example.others", "Others");
    addWindow(720, "Minimized", Rect(100, 100, 300, 300));
    addWindow(720, "Full screen", Rect(0, 0, 1512, 982));
    addWindow(720, "Mostly outside", Rect(1300, 100, 800, 400));  // 212 on the laptop, 588 beside it
    for (auto id : ax().windowsFrontToBack()) {
        if (ax().window(id).title == "Minimized") ax().updateWindow(id, [](SimWindow& w) { w.minimized = true; });
        if (ax().window(id).title == "Full screen") ax().updateWindow(id, [](SimWindow& w) { w.fullScreen = true; });
    }
    startModel();

    arranger().collectWindows(laptop(), 982);
    EXPECT_EQ(itemTitles(), (std::vector<std::string>{"W1", "W2", "W3", "W4", "W5", "W6", "W7", "W8"}));
    EXPECT_TRUE(arranger().beyondLimit) << "W9 was not counted";
    EXPECT_EQ(arranger().items[0].bundleID, "com.example.app1");
    EXPECT_EQ(arranger().items[0].app.pid, 701);

    // The window lying mostly on the monitor belongs to it.
    arranger().collectWindows(external(), 982);
    EXPECT_EQ(itemTitles(), std::vector<std::string>{"Mostly outside"});
    EXPECT_FALSE(arranger().beyondLimit);

    // The front window's application quits while the windows are listed: it is dropped, and
    // the ninth does not move up.
    bool quit = false;
    ax().setCallHook([&](const SimAXCall& call) {
        if (call.pid == 701 && !quit) {
            quit = true;
            desktop->workspace->removeApplication(701);
        }
    });
    arranger().collectWindows(laptop(), 982);
    ax().setCallHook(nullptr);
    EXPECT_TRUE(quit);
    EXPECT_EQ(itemTitles(), (std::vector<std::string>{"W2", "W3", "W4", "W5", "W6", "W7", "W8"}));
}

// Windows whose number is not in the on-screen order come after all others, in the
// inventory's order (application by application).
TEST_F(ArrangeTests, WindowsMissingFromTheOnScreenOrderComeLast) {
    addApp(701, "com.example.a", "A");
    addApp(702, "com.example.b", "B");
    addWindow(701, "A behind", Rect(40, 60, 400, 300));
    addWindow(702, "B elsewhere", Rect(80, 60, 400, 300));
    addWindow(701, "A elsewhere", Rect(120, 60, 400, 300));
    addWindow(702, "B front", Rect(160, 60, 400, 300));
    for (auto id : ax().windowsFrontToBack())
        if (ax().window(id).title->find("elsewhere") != std::string::npos)
            ax().updateWindow(id, [](SimWindow& w) { w.onScreen = false; });
    startModel();
    arranger().collectWindows(laptop(), 982);
    EXPECT_EQ(itemTitles(), (std::vector<std::string>{"B front", "A behind", "A elsewhere", "B elsewhere"}));
}

// ---- The Arrange flow -------------------------------------------------------------------

TEST_F(ArrangeTests, ArrangeOffersTheSuggestionsOfTheFocusedWindowsScreenAndPreviewsTheFirst) {
    threeOnLaptop();
    desktop->applications->install("com.example.notes", "Notes");
    desktop->applications->install("com.example.terminal", "Terminal");
    startModel();
    arranger().arrange();

    ASSERT_TRUE(panelOpen());
    EXPECT_TRUE(panel()->isKey());
    EXPECT_EQ(panel()->spec(), PanelSpec::keyable());
    EXPECT_EQ(panel()->content(), arranger().state);
    const double s = ArrangeController::panelScale(laptop());
    EXPECT_EQ(panel()->frame(), ArrangeController::panelFrame(laptop(), s));
    EXPECT_DOUBLE_EQ(state().scale, s);
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 1u);  // the panel's key monitor (mask 0x400)
    // The program was not brought forward: Notes is still the active application.
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, 703);

    EXPECT_EQ(state().title.get(), "Arrange windows on Built-in Retina Display");
    EXPECT_EQ(state().total.get(), 3);
    EXPECT_EQ(state().names, (std::vector<std::string>{"Notes", "Terminal", "Mail"}));
    // Each application's icon where it is installed; none for one that cannot be found.
    const std::vector<std::optional<IconReference>> icons = {
        IconReference{IconReference::Kind::generated, "Notes", "com.example.notes"},
        IconReference{IconReference::Kind::generated, "Terminal", "com.example.terminal"}, std::nullopt};
    EXPECT_EQ(state().icons, icons);
    EXPECT_DOUBLE_EQ(state().aspect, 1512.0 / 982.0);
    ASSERT_FALSE(state().suggestions->empty());
    EXPECT_LE(state().suggestions->size(), 3u);
    EXPECT_EQ(state().selected.get(), 0);
    EXPECT_EQ(arranger().focusedApp->pid, 703);

    // The first card on the overlay, with the application of each piece: a frame later, so
    // that the turn that shows the panel does not draw the preview too.
    loop->runPending();
    EXPECT_FALSE(overlayOn(laptop()));
    loop->advance(ArrangeController::kPreviewDelay);
    const auto& first = state().suggestions->front();
    auto shown = overlayOn(laptop());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->style, ZoneOverlay::Style::plan);
    EXPECT_EQ(shown->spec, first.grid);
    EXPECT_EQ(shown->pieces, first.pieces);
    std::vector<std::string> labels(first.pieces.size());
    for (auto [w, p] : first.assignment) labels[size_t(p)] = state().names[size_t(w)];
    EXPECT_EQ(shown->labels, labels);
    EXPECT_EQ(shown->labelClearOf, std::optional<Rect>(panel()->frame())) << "the labels keep clear of the panel";

    std::string top;
    for (const auto& sg : state().suggestions.get())
        top += std::string(top.empty() ? "" : ", ") + "\"" + sg.grid.name + " (" + format("%.2f", sg.score) + ")\"";
    EXPECT_TRUE(logs.contains("arrange: 3 windows on Built-in Retina Display; top: [" + top + "]"));

    // Return applies the selected card: every placed window lands on its piece.
    auto& results = recordResults();
    EXPECT_TRUE(press(kReturn));
    EXPECT_FALSE(panelOpen());
    EXPECT_FALSE(overlayOn(laptop()));
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
    const SimWindowID ids[] = {notes, terminal, mail};
    for (auto [w, frame] : first.frames) EXPECT_EQ(screenFrame(ids[w]), frame) << "window " << w;
    std::string expected = "Arranged " + std::to_string(first.frames.size()) + " windows · " + first.grid.name;
    if (first.frames.size() < 3) expected += " · ⌃⌥S shows the other " + std::to_string(3 - first.frames.size());
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{expected}));
    ASSERT_TRUE(arranger().plan);
    EXPECT_EQ(arranger().plan->grid, first.grid);
}

TEST_F(ArrangeTests, TheScreenIsTheFocusedWindowsElseThePointersElseNone) {
    threeOnLaptop();
    addApp(704, "com.example.safari", "Safari");
    const SimWindowID page = addWindow(704, "Page", Rect(1700, 100, 900, 600));  // on the monitor
    addApp(799, "com.example.finder", "Finder");                                // no windows

    struct Case {
        const char* name;
        int frontPid;
        Point pointer;
        std::optional<std::string> title;  // the panel's title; none: nothing happens
    };
    const std::vector<Case> cases = {
        {"focused window on the monitor", 704, {100, 100}, "Arrange windows on Studio 27"},
        {"focused window on the laptop", 703, {2000, 100}, "Arrange windows on Built-in Retina Display"},
        {"no focused window: the pointer's screen", 799, {2000, 100}, "Arrange windows on Studio 27"},
        {"no focused window, pointer on no screen", 799, {-500, -500}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.frontPid == 704) focus(704, page);
        else if (c.frontPid == 703) focus(703, notes);
        else desktop->workspace->setFrontmost(799);
        startModel();  // a fresh model: no focus history
        pointer().setLocation(c.pointer);
        auto& results = recordResults();
        results.clear();
        arranger().arrange();
        if (c.title) {
            EXPECT_TRUE(panelOpen());
            EXPECT_EQ(state().title.get(), *c.title);
        } else {
            EXPECT_FALSE(panel());
            EXPECT_FALSE(arranger().display);
            EXPECT_TRUE(results.empty());
        }
    }
}

TEST_F(ArrangeTests, WithoutAccessArrangeOnlyOpensThePermissionWindow) {
    threeOnLaptop();
    startModel();
    model->isTrusted = false;
    auto& results = recordResults();
    arranger().arrange();
    EXPECT_EQ(permissionShows(), 1);
    EXPECT_FALSE(panel());
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(arranger().focusedApp);
}

TEST_F(ArrangeTests, AScreenWithoutWindowsGetsTheTextAndNoPanel) {
    threeOnLaptop();
    addApp(799, "com.example.finder", "Finder");
    desktop->workspace->setFrontmost(799);
    startModel();
    pointer().setLocation({2000, 500});
    arranger().arrange();
    EXPECT_EQ(model->lastResult.get(), "No windows to arrange on Studio 27");
    EXPECT_FALSE(panel());
    EXPECT_EQ(arranger().display->monitorID, external().monitorID);
    EXPECT_TRUE(state().suggestions->empty());
}

// ---- Keys -------------------------------------------------------------------------------

TEST_F(ArrangeTests, ArrowsAndTabRunThroughTheCardsAndKeepAsIsInACycle) {
    threeOnLaptop();
    startModel();
    openWith({thirdsFor({0}), thirdsFor({0, 1}), thirdsFor({0, 1, 2})});
    struct Step {
        uint32_t key;
        int selected;
    };
    const std::vector<Step> steps = {
        {kLeft, -1}, {kLeft, 2}, {kLeft, 1}, {kRight, 2}, {kRight, -1}, {kRight, 0}, {kTab, 1}, {kTab, 2}, {kTab, -1},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(press(step.key));
        EXPECT_EQ(state().selected.get(), step.selected) << "after key " << step.key;
        // Keep as is hides the preview; a card shows its plan.
        EXPECT_EQ(overlayOn(laptop()).has_value(), step.selected >= 0);
    }
    EXPECT_TRUE(panelOpen());
    // Other keys pass on.
    EXPECT_FALSE(press(0));
    EXPECT_FALSE(press(125));
}

TEST_F(ArrangeTests, ADigitBeyondTheCardsIsSwallowedAndDoesNothing) {
    threeOnLaptop();
    startModel();
    openWith({thirdsFor({0, 1, 2}), thirdsFor({2, 1, 0})});
    const Rect before = screenFrame(notes);
    EXPECT_TRUE(press(kKey3));
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(state().selected.get(), 0);
    EXPECT_EQ(screenFrame(notes), before);
    EXPECT_FALSE(arranger().plan);

    // 2 applies the second card.
    EXPECT_TRUE(press(kKey2));
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(screenFrame(mail), thirdFrame(0));
    EXPECT_EQ(screenFrame(notes), thirdFrame(2));
}

TEST_F(ArrangeTests, ZeroKOrKeypadZeroKeepAsIs) {
    threeOnLaptop();
    // This program in front (its menu was used), so closing gives the focus back.
    addApp(500, "com.example.quorbelle", "Quorbelle");
    for (uint32_t key : {kKey0, kKeyK, kPad0}) {
        SCOPED_TRACE(key);
        startModel();
        // An earlier arrangement that must survive.
        openWith({thirdsFor({0, 1, 2})});
        ASSERT_TRUE(press(kKey1));
        ASSERT_TRUE(arranger().plan);
        const auto planBefore = arranger().plan->shown.size();
        const Rect notesAt = screenFrame(notes);
        desktop->workspace->activate(500);
        openWith({thirdsFor({2, 1, 0})});
        ASSERT_TRUE(overlayOn(laptop()));
        auto& results = recordResults();
        results.clear();

        EXPECT_TRUE(press(key));
        EXPECT_FALSE(panelOpen());
        EXPECT_FALSE(overlayOn(laptop()));
        EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, 703);  // Notes is back in front
        EXPECT_EQ(screenFrame(notes), notesAt);
        EXPECT_EQ(arranger().plan->shown.size(), planBefore);
        EXPECT_EQ(arranger().plan->grid, thirds());
        EXPECT_TRUE(results.empty());
    }
}

TEST_F(ArrangeTests, EscapeAndLosingKeyCloseWithoutMovesOrText) {
    threeOnLaptop();
    startModel();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "escape" : "resign key");
        openWith({thirdsFor({0, 1, 2})});
        auto& results = recordResults();
        results.clear();
        const Rect before = screenFrame(notes);
        if (way == 0) EXPECT_TRUE(press(kEscape));
        else panels->mouseDown({3000, 900});  // a click outside the panel
        EXPECT_FALSE(panelOpen());
        EXPECT_FALSE(overlayOn(laptop()));
        EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
        EXPECT_EQ(screenFrame(notes), before);
        EXPECT_TRUE(results.empty());
        // The program was not active: nothing was activated.
        EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, 703);
    }
}

// ---- Applying ---------------------------------------------------------------------------

// Closed before its preview's frame, the panel leaves no preview behind.
TEST_F(ArrangeTests, APanelClosedBeforeItsPreviewsFrameLeavesNoPreview) {
    threeOnLaptop();
    startModel();
    arranger().arrange();
    ASSERT_TRUE(panelOpen());
    EXPECT_TRUE(press(kEscape));
    loop->advance(ArrangeController::kPreviewDelay);
    EXPECT_FALSE(panelOpen());
    EXPECT_FALSE(overlayOn(laptop()));
}

TEST_F(ArrangeTests, FiveWindowsThreePlacedReportTheOthersAndStoreThePlan) {
    addApp(704, "com.example.d", "D");
    addApp(705, "com.example.e", "E");
    const SimWindowID d = addWindow(704, "D", Rect(700, 300, 400, 300));
    const SimWindowID e = addWindow(705, "E", Rect(800, 320, 400, 300));
    threeOnLaptop();  // in front of D and E
    startModel();
    openWith({thirdsFor({0, 1, 2})});
    EXPECT_EQ(suggestionSubtitle(state().suggestions->front(), state()), "3 front windows · 2 stay behind");
    const Rect dBefore = screenFrame(d), eBefore = screenFrame(e);
    desktop->workspace->setFrontmost(701);  // the user looked elsewhere meanwhile

    EXPECT_TRUE(press(kKey1));
    EXPECT_EQ(model->lastResult.get(), "Arranged 3 windows · Thirds · ⌃⌥S shows the other 2");
    EXPECT_EQ(screenFrame(notes), thirdFrame(0));
    EXPECT_EQ(screenFrame(d), dBefore);  // both stay behind
    EXPECT_EQ(screenFrame(e), eBefore);
    const auto& plan = *arranger().plan;
    EXPECT_EQ(plan.monitorID, laptop().monitorID);
    EXPECT_EQ(plan.all.size(), 5u);
    EXPECT_EQ(plan.shown.size(), 3u);
    EXPECT_EQ(plan.area, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(plan.offset, 0);
    EXPECT_EQ(plan.setupKey, MonitorConfiguration(model->displays.get()).key());
    EXPECT_EQ(arranger().watchUntil, loop->now().addingTimeInterval(1800));
    // The application that was focused when Arrange began comes back to the front.
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, 703);
    EXPECT_TRUE(logs.contains("Arrange on Notes → exact=1"));
}

// Fourteen windows: eight are counted (the collection's limit) and three placed. The card and
// the result name no number for the windows left behind, which were not all counted.
TEST_F(ArrangeTests, MoreWindowsThanCountedAreTheRestNotANumber) {
    for (int i = 11; i >= 1; --i) {
        addApp(710 + i, "com.example.app" + std::to_string(i), "App " + std::to_string(i));
        addWindow(710 + i, "W" + std::to_string(i), Rect(20 + 30 * i, 60 + 10 * i, 400, 300));
    }
    threeOnLaptop();  // in front of the eleven
    startModel();
    openWith({thirdsFor({0, 1, 2})});
    EXPECT_EQ(state().total, 8);
    EXPECT_EQ(suggestionSubtitle(state().suggestions->front(), state()), "3 front windows · the rest stay behind");
    EXPECT_TRUE(press(kKey1));
    EXPECT_EQ(model->lastResult.get(), "Arranged 3 windows · Thirds · ⌃⌥S shows the rest");
}

// A window of the picked card closing while the panel is open: nothing is moved into a layout
// with an empty piece; the pick is refused, says why, and the panel offers cards for the
// windows left.
TEST_F(ArrangeTests, AWindowClosingWhileThePanelIsOpenRefusesThePickAndPlansTheWindowsLeft) {
    threeOnLaptop();
    startModel();
    openWith({thirdsFor({0, 1, 2})});
    const Rect mailBefore = screenFrame(mail), terminalBefore = screenFrame(terminal);
    ax().removeWindow(notes);

    EXPECT_TRUE(press(kKey1));
    EXPECT_EQ(model->lastResult.get(), "Nothing arranged: a window closed · pick again for the windows left");
    EXPECT_EQ(screenFrame(mail), mailBefore);
    EXPECT_EQ(screenFrame(terminal), terminalBefore);
    EXPECT_FALSE(arranger().plan);
    ASSERT_TRUE(panelOpen());
    EXPECT_EQ(state().total, 2);
}

TEST_F(ArrangeTests, TheCardSubtitleCountsPlacedAndRemainingWindows) {
    ArrangeState s;
    struct Case {
        int total;
        std::vector<int> placed;
        bool learned;
        std::string text;
        bool beyondLimit = false;  // more windows stood than the total counts
    };
    const std::vector<Case> cases = {
        {3, {0, 1, 2}, false, "All 3 windows"},
        {3, {0, 1, 2}, true, "All 3 windows · learned"},
        {5, {0, 1, 2}, false, "3 front windows · 2 stay behind"},
        {8, {0, 1}, true, "2 front windows · 6 stay behind · learned"},
        {0, {0}, false, "All 1 windows"},
        {8, {0, 1, 2}, false, "3 front windows · the rest stay behind", true},
        {8, {0, 1, 2, 3, 4, 5, 6, 7}, true, "8 front windows · the rest stay behind · learned", true},
    };
    for (const auto& c : cases) {
        LayoutSuggester::Suggestion sg;
        for (int w : c.placed) sg.frames[w] = Rect();
        sg.usesLearned = c.learned;
        s.total = c.total;
        s.beyondLimit = c.beyondLimit;
        EXPECT_EQ(suggestionSubtitle(sg, s), c.text);
    }
}

TEST_F(ArrangeTests, ThePanelScalesWithTheScreensPointsPerMillimetre) {
    struct Case {
        double widthPoints, widthMillimetres;
        double scale;
        Size size;
        double visibleHeight = 976;
        double interfaceScale = 1;  // screen units per point of the program's interface
    };
    const std::vector<Case> cases = {
        {1920, 0, 1, {960, 400}},        // no physical size
        {1500, 300, 1, {960, 400}},      // 5 points per millimetre
        {1200, 300, 1, {960, 400}},      // fewer
        {3840, 600, 1.28, {1228.8, 512}},
        {2850, 300, 1.9, {1824, 760}},   // 9.5
        {3600, 300, 1.9, {1824, 760}},   // more
        // A screen smaller than the panel (1366 × 768 pixels at twice the scale) shrinks it
        // to fit, by its width or by its height below the top gap.
        {683, 0, 683.0 / 960, {683, 400 * 683.0 / 960}, 352},
        {1366, 300, 0.66, {633.6, 264}, 300},
        // Screen units that are device pixels at the interface's scale 2: a 4K monitor of
        // 600 mm has 3.2 points a millimetre, and the panel doubles for the interface alone.
        {3840, 600, 2, {1920, 800}, 2136, 2},
        {2732, 0, 2, {1920, 800}, 1512, 2},
        // 9.5 units a millimetre at 1.5: 6.3 points, 1.27 times the points at 1.5.
        {2850, 300, 1.9, {1824, 760}, 1576, 1.5},
        // 1366 × 768 pixels at 2 is as small as 683 × 384 points: the panel fits it.
        {1366, 0, 1366.0 / 960, {1366, 400 * 1366.0 / 960}, 744, 2},
    };
    for (const auto& c : cases) {
        MonitorFingerprint f;
        f.widthMM = c.widthMillimetres;
        Display d(1, "D", Rect(0, 0, c.widthPoints, c.visibleHeight + 24), Rect(0, 0, c.widthPoints, c.visibleHeight),
                  "u", f);
        const double s = ArrangeController::panelScale(d, c.interfaceScale);
        EXPECT_NEAR(s, c.scale, 1e-12) << c.widthPoints << " / " << c.widthMillimetres << " at " << c.interfaceScale;
        const Rect frame = ArrangeController::panelFrame(d, s);
        EXPECT_NEAR(frame.width(), c.size.width, 1e-9);
        EXPECT_NEAR(frame.height(), c.size.height, 1e-9);
        EXPECT_NEAR(frame.midX(), c.widthPoints / 2, 1e-9);
        EXPECT_NEAR(frame.minY(), 0.12 * c.visibleHeight, 1e-9);
        EXPECT_TRUE(frame.minX() >= -1e-9 && frame.maxX() <= c.widthPoints + 1e-9 && frame.maxY() <= c.visibleHeight + 1e-9)
            << c.widthPoints << " × " << c.visibleHeight;
    }
}

TEST_F(ArrangeTests, HoveringACardPreviewsItsPlanAndKeepAsIsHidesIt) {
    threeOnLaptop();
    startModel();
    openWith({thirdsFor({0, 1, 2}), thirdsFor({2, 0})});
    const double s = state().scale;
    auto centre = [&](int index) {
        for (const auto& c : ArrangeLayout::cards(2))
            if (c.index == index) return Point{c.frame.midX() * s, c.frame.midY() * s};
        return Point{};
    };
    state().mouseMoved(centre(1));
    EXPECT_EQ(state().selected.get(), 1);
    auto shown = overlayOn(laptop());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->labels, (std::vector<std::string>{"Mail", "Notes", ""}));

    state().mouseMoved(centre(-1));
    EXPECT_EQ(state().selected.get(), -1);
    EXPECT_FALSE(overlayOn(laptop()));

    // Moving off calls nothing; a click picks.
    state().mouseMoved(std::nullopt);
    EXPECT_EQ(state().selected.get(), -1);
    state().mouseDown(centre(0));
    state().mouseUp(centre(0));
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(screenFrame(notes), thirdFrame(0));
    EXPECT_EQ(model->lastResult.get(), "Arranged 3 windows · Thirds");
}

TEST_F(ArrangeTests, WithoutASuggestionTheKeepAsIsCardIsSelectedAndReturnOnlyCloses) {
    threeOnLaptop();
    startModel();
    openWith({});
    arranger().preview();
    EXPECT_EQ(state().selected.get(), -1);
    EXPECT_FALSE(overlayOn(laptop()));
    EXPECT_TRUE(press(kKey1));
    EXPECT_TRUE(panelOpen());
    const Rect before = screenFrame(notes);
    EXPECT_TRUE(press(kReturn));
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(screenFrame(notes), before);
    EXPECT_FALSE(arranger().plan);
}

// ---- Faults -----------------------------------------------------------------------------

// A second Arrange while the panel is open replaces the key monitor: after closing none is
// left to swallow keys or re-apply an old card.
TEST_F(ArrangeTests, ArrangeWhileOpenLeavesOneKeyMonitorAndClosingRemovesIt) {
    threeOnLaptop();
    startModel();
    arranger().arrange();
    arranger().arrange();
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 1u);
    EXPECT_TRUE(press(kEscape));
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
    const Rect before = screenFrame(notes);
    EXPECT_FALSE(press(kKey1));
    EXPECT_FALSE(press(kReturn));
    EXPECT_EQ(screenFrame(notes), before);
    EXPECT_FALSE(arranger().plan);
}

// An Arrange that finds no windows while the panel is open closes it; the earlier cards can
// reach no window any more.
TEST_F(ArrangeTests, AnEmptyArrangeWhileOpenClosesThePanelAndOldCardsMoveNothing) {
    threeOnLaptop();
    startModel();
    arranger().arrange();
    ASSERT_TRUE(panelOpen());
    ASSERT_FALSE(state().suggestions->empty());
    const auto oldCard = state().suggestions->front();
    for (auto id : {mail, terminal, notes}) ax().updateWindow(id, [](SimWindow& w) { w.minimized = true; });
    arranger().arrange();
    EXPECT_EQ(model->lastResult.get(), "No windows to arrange on Built-in Retina Display");
    EXPECT_TRUE(arranger().items.empty());
    EXPECT_FALSE(panelOpen());
    EXPECT_FALSE(overlayOn(laptop()));
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);

    // A click on a card still on screen, a digit, Return: nothing moves, nothing breaks.
    const Rect before = ax().frame(notes);
    state().onPick(0);
    arranger().handleKey(kKey1);
    arranger().handleKey(kReturn);
    arranger().select(-1);
    arranger().select(0);
    EXPECT_FALSE(overlayOn(laptop()));
    EXPECT_EQ(ax().frame(notes), before);
    EXPECT_FALSE(arranger().plan);
    const Rect f = oldCard.frames.at(0);
    EXPECT_EQ(arranger().describePlacement(0, oldCard),
              "?→x" + std::to_string(long(f.minX())) + " w" + std::to_string(long(f.width())));
}

// Access withdrawn between Arrange and the pick: nothing moved, so no report, no plan and no
// watch; the permission window opens instead.
TEST_F(ArrangeTests, APickAfterAccessWasWithdrawnOpensThePermissionWindowAndKeepsThePlan) {
    threeOnLaptop();
    startModel();
    openWith({thirdsFor({0, 1, 2})});
    ASSERT_TRUE(press(kKey1));
    const auto earlier = *arranger().plan;
    const Date watchEnd = arranger().watchUntil;
    loop->advance(60);

    openWith({thirdsFor({2, 1, 0})});
    ax().setTrusted(false);  // the model has not polled yet
    auto& results = recordResults();
    results.clear();
    const int shownBefore = permissionShows();
    EXPECT_TRUE(press(kKey1));
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(screenFrame(notes), thirdFrame(0));  // where the earlier arrangement left it
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(permissionShows(), shownBefore + 1);
    EXPECT_EQ(arranger().plan->area, earlier.area);
    EXPECT_EQ(arranger().plan->shown.front().app.pid, earlier.shown.front().app.pid);
    EXPECT_EQ(arranger().watchUntil, watchEnd);  // not restarted
}

// ---- Diagnostic hooks -------------------------------------------------------------------

TEST_F(ArrangeTests, TheTestHookLogsEachSuggestionAndClosesThePanelLater) {
    threeOnLaptop();
    startModel();
    arranger().runTest(4);
    ASSERT_TRUE(panelOpen());
    const auto& first = state().suggestions->front();
    std::string placements;
    for (auto [w, p] : first.assignment) {
        const Rect f = first.frames.at(w);
        placements += std::string(placements.empty() ? "" : ", ") + state().names[size_t(w)] + "→x" +
                      std::to_string(long(f.minX())) + " w" + std::to_string(long(f.width()));
    }
    EXPECT_TRUE(logs.contains("arrangetest: 1. " + first.grid.name + " pieces=" +
                              std::to_string(first.pieces.size()) + " | " + placements));
    loop->advance(3.9);
    EXPECT_TRUE(panelOpen());
    loop->advance(0.2);
    EXPECT_FALSE(panelOpen());

    arranger().snapshotTest("/tmp/folder");
    loop->advance(0.8);
    const int number = std::dynamic_pointer_cast<BasicPanel>(panel())->number();
    const auto calls = panels->callsOf(number);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "writePNG /tmp/folder/arrange.png"), calls.end());
    EXPECT_FALSE(panelOpen());
}

} // namespace
} // namespace qb
