#include "WindowCore/AXWindow.h"

#include "Support/LogCapture.h"
#include "Support/SimWindowDesktop.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

class AXWindowTest : public ::testing::Test {
protected:
    test::SimWindowDesktop desk;
    test::LogCapture logs;
    std::shared_ptr<Accessibility> ax = desk.ax;

    std::shared_ptr<AXWindow> wrap(SimWindowID id, int pid) {
        return std::make_shared<AXWindow>(ax, desk.ax->windowElement(id), ax->applicationElement(pid), pid);
    }
};

TEST_F(AXWindowTest, FocusedFallsBackToTheMainWindowAfterTwoDebugLines) {
    SimWindowID w = desk.addWindow(42, {0, 0, 300, 200});
    desk.ax->setFocusedWindow(42, std::nullopt);
    auto found = AXWindow::focused(ax, 42);
    ASSERT_TRUE(found);
    EXPECT_TRUE(ax->isEqual(found->element(), desk.ax->windowElement(w)));
    EXPECT_EQ(found->pid(), 42);
    EXPECT_EQ(logs.debugs(), (std::vector<std::string>{"pid 42 AXFocusedWindow → AXError -25212",
                                                       "pid 42 AXMainWindow → AXError 0"}));
    // The look-up bounds its wait on the application at 1 s.
    auto calls = desk.ax->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().op, "timeout");
    EXPECT_EQ(calls.front().value, "1.0");
}

TEST_F(AXWindowTest, FocusedWindowIsTakenAtOnceWithOneDebugLine) {
    desk.addWindow(42, {0, 0, 300, 200});
    ASSERT_TRUE(AXWindow::focused(ax, 42));
    EXPECT_EQ(logs.debugs(), (std::vector<std::string>{"pid 42 AXFocusedWindow → AXError 0"}));
}

TEST_F(AXWindowTest, NeitherFocusedNorMainGivesNoneAfterTwoDebugLines) {
    desk.ax->addApplication(42);
    EXPECT_FALSE(AXWindow::focused(ax, 42));
    EXPECT_EQ(logs.debugs().size(), 2u);
    // An application that never answers fails each try after the 1 s time-out.
    desk.ax->setResponseDelay(42, SimAccessibility::kNeverAnswers);
    logs.clear();
    double t0 = desk.loop->monotonic();
    EXPECT_FALSE(AXWindow::focused(ax, 42));
    EXPECT_DOUBLE_EQ(desk.loop->monotonic() - t0, 2.0);
    EXPECT_EQ(logs.debugs(), (std::vector<std::string>{"pid 42 AXFocusedWindow → AXError -25204",
                                                       "pid 42 AXMainWindow → AXError -25204"}));
}

TEST_F(AXWindowTest, FocusedStandardRefusesDialogsAndAcceptsAnUnreadableSubrole) {
    struct Case {
        std::optional<std::string> subrole;
        bool focused, standard;
    } cases[] = {
        {std::string(ax::kStandardWindow), true, true},
        {std::string(ax::kDialog), true, false},
        {std::string(ax::kFloatingWindow), true, false},
        {std::nullopt, true, true},
    };
    int pid = 60;
    for (const Case& c : cases) {
        SimWindow w;
        w.subrole = c.subrole;
        desk.ax->addWindow(++pid, w);
        EXPECT_EQ(bool(AXWindow::focused(ax, pid)), c.focused) << c.subrole.value_or("none");
        EXPECT_EQ(bool(AXWindow::focusedStandard(ax, pid)), c.standard) << c.subrole.value_or("none");
    }
}

TEST_F(AXWindowTest, AtPointFindsTheStandardWindowOfAnotherProcess) {
    SimWindowID w = desk.addWindow(42, {100, 100, 600, 400});
    // On the title text: the owning window is found through "AXWindow".
    auto viaChild = AXWindow::atPoint(ax, {400, 110});
    ASSERT_TRUE(viaChild);
    EXPECT_TRUE(ax->isEqual(viaChild->element(), desk.ax->windowElement(w)));
    auto body = AXWindow::atPoint(ax, {400, 300});
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isSame(*viaChild));
    EXPECT_EQ(body->pid(), 42);
    EXPECT_FALSE(AXWindow::atPoint(ax, {2000, 2000}));
    EXPECT_DOUBLE_EQ(desk.ax->defaultMessagingTimeout(), 0.25);
}

TEST_F(AXWindowTest, AtPointOverThisProgramsOwnPanelIsNone) {
    desk.addWindow(42, {0, 0, 800, 600});
    SimWindow panel;
    panel.frame = {200, 200, 300, 100};
    desk.ax->addWindow(desk.workspace->currentProcessIdentifier(), panel);
    EXPECT_FALSE(AXWindow::atPoint(ax, {250, 250}));
    EXPECT_TRUE(AXWindow::atPoint(ax, {100, 300}));
}

TEST_F(AXWindowTest, AtPointRefusesDialogsAndPartsWithoutAWindow) {
    SimWindow dialog;
    dialog.subrole = std::string(ax::kDialog);
    dialog.frame = {0, 0, 200, 200};
    desk.ax->addWindow(42, dialog);
    EXPECT_FALSE(AXWindow::atPoint(ax, {100, 100}));

    // A part of a window that cannot name its window finds nothing.
    SimWindowID w = desk.addWindow(43, {500, 0, 300, 300});
    desk.ax->updateWindow(w, [](SimWindow& s) { s.children = {{"AXScrollArea", std::nullopt, {0, 50, 300, 250}, {}}}; });
    EXPECT_TRUE(AXWindow::atPoint(ax, {600, 100}));
    desk.ax->failAttribute(43, w, ax::kWindow, AXError::noValue, 0);
    EXPECT_FALSE(AXWindow::atPoint(ax, {600, 100}));
    EXPECT_TRUE(AXWindow::atPoint(ax, {600, 20}));  // the window's own surface
}

TEST_F(AXWindowTest, TitleTextAndToolbarOwnThePointButAButtonDoesNot) {
    SimWindowID a = desk.addWindow(42, {100, 100, 600, 400});
    SimWindowID b = desk.addWindow(43, {900, 100, 600, 400});
    auto wa = wrap(a, 42);
    auto wb = wrap(b, 43);
    struct Case {
        Point p;
        bool ownsA, ownsB;
        const char* what;
    } cases[] = {
        {{400, 110}, true, false, "title text"},
        {{600, 110}, true, false, "toolbar"},
        {{400, 300}, true, false, "window body"},
        {{115, 110}, false, false, "close button"},
        {{155, 110}, false, false, "zoom button"},
        {{1200, 110}, false, true, "title text of the other window"},
        {{50, 50}, false, false, "nothing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wa->ownsPoint(c.p), c.ownsA) << c.what;
        EXPECT_EQ(wb->ownsPoint(c.p), c.ownsB) << c.what;
    }
    EXPECT_DOUBLE_EQ(desk.ax->defaultMessagingTimeout(), 0.2);
}

TEST_F(AXWindowTest, DescribeHitNamesWhatIsUnderThePoint) {
    SimWindowID a = desk.addWindow(42, {100, 100, 600, 400});
    SimWindowID b = desk.addWindow(43, {900, 100, 600, 400});
    auto wa = wrap(a, 42);
    EXPECT_EQ(wa->describeHit({155, 110}), "AXButton/AXZoomButton pidMatch=true sameWindow=true");
    EXPECT_EQ(wa->describeHit({400, 300}), "AXWindow/AXStandardWindow pidMatch=true sameWindow=true");
    EXPECT_EQ(wa->describeHit({1000, 300}), "AXWindow/AXStandardWindow pidMatch=false sameWindow=false");
    EXPECT_EQ(wa->describeHit({1200, 110}), "AXStaticText/- pidMatch=false sameWindow=false");
    EXPECT_EQ(wa->describeHit({50, 50}), "nothing");
    (void)b;
}

TEST_F(AXWindowTest, ZoomButtonPointIsTheMiddleOfItsRightEdge) {
    SimWindowID a = desk.addWindow(42, {100, 100, 600, 400});
    // The zoom button sits at (48, 6) in the window, 14 × 16.
    EXPECT_EQ(wrap(a, 42)->zoomButtonPoint(), (Point{100 + 48 + 14, 100 + 6 + 8}));
    desk.ax->updateWindow(a, [](SimWindow& s) { s.children.clear(); });
    EXPECT_FALSE(wrap(a, 42)->zoomButtonPoint());
}

TEST_F(AXWindowTest, EnhancedModeIsWrittenOnlyWhenItReadTrueAndIsRestored) {
    struct Case {
        std::optional<bool> mode;
        std::vector<std::string> writes;
    } cases[] = {
        {true,
         {"set AXEnhancedUserInterface false pid 42 → 0", "set AXPosition (1.0, 2.0) pid 42 window 1 → 0",
          "set AXEnhancedUserInterface true pid 42 → 0"}},
        {false, {"set AXPosition (1.0, 2.0) pid 42 window 1 → 0"}},
        {std::nullopt, {"set AXPosition (1.0, 2.0) pid 42 window 1 → 0"}},
    };
    for (const Case& c : cases) {
        test::SimWindowDesktop d;
        d.ax->addApplication(42, c.mode);
        SimWindowID id = d.addWindow(42, {0, 0, 100, 100});
        AXWindow w(d.ax, d.ax->windowElement(id), d.ax->applicationElement(42), 42);
        bool ran = false;
        w.withEnhancedUserInterfaceOff([&] {
            ran = true;
            // Off while the block runs, whatever it was.
            EXPECT_NE(d.ax->enhancedUserInterface(42), std::optional<bool>(true));
            w.setPosition({1, 2});
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(d.ax->writes(), c.writes);
        EXPECT_EQ(d.ax->enhancedUserInterface(42), c.mode);
    }
}

TEST_F(AXWindowTest, SettersLogEveryWriteAtInfoLevel) {
    SimWindowID id = desk.addWindow(42, {0, 0, 100, 100});
    auto w = wrap(id, 42);
    EXPECT_TRUE(w->setPosition({120, 45.5}));
    EXPECT_TRUE(w->setSize({800, 600.25}));
    desk.ax->updateWindow(id, [](SimWindow& s) { s.positionSettable = false; });
    EXPECT_FALSE(w->setPosition({-3, 0}));
    EXPECT_EQ(logs.infos(), (std::vector<std::string>{"set position (120.0, 45.5) → AXError 0",
                                                      "set size (800.0, 600.25) → AXError 0",
                                                      "set position (-3.0, 0.0) → AXError -25205"}));
    EXPECT_EQ(w->frame(), (Rect{120, 45.5, 800, 600.25}));
}

TEST_F(AXWindowTest, SetterLogLinesWriteDecimalsEvenWhereAnExponentWouldBeShorter) {
    SimWindowID id = desk.addWindow(42, {0, 0, 100, 100});
    auto w = wrap(id, 42);
    struct Case {
        Point value;
        const char* line;
    } cases[] = {
        {{100000, 200000}, "set position (100000.0, 200000.0) → AXError 0"},
        {{-300000, 1e6}, "set position (-300000.0, 1000000.0) → AXError 0"},
        {{0.0001, 0.0003}, "set position (0.0001, 0.0003) → AXError 0"},
        {{1234567, 0.5}, "set position (1234567.0, 0.5) → AXError 0"},
        {{-0.25, 0}, "set position (-0.25, 0.0) → AXError 0"},
    };
    for (const Case& c : cases) {
        logs.clear();
        w->setPosition(c.value);
        EXPECT_EQ(logs.infos(), (std::vector<std::string>{c.line}));
    }
}

TEST_F(AXWindowTest, FrameNeedsBothPositionAndSize) {
    SimWindowID id = desk.addWindow(42, {10, 20, 100, 100});
    auto w = wrap(id, 42);
    EXPECT_EQ(w->frame(), (Rect{10, 20, 100, 100}));
    desk.ax->failAttribute(42, id, ax::kSize, AXError::cannotComplete);
    EXPECT_FALSE(w->frame());
    desk.ax->clearFailures();
    desk.ax->failAttribute(42, id, ax::kPosition, AXError::noValue);
    EXPECT_FALSE(w->frame());
}

TEST_F(AXWindowTest, AttributeReadsAndFlags) {
    SimWindow spec;
    spec.title = "Notes";
    spec.minimized = true;
    spec.sizeSettable = false;
    SimWindowID id = desk.ax->addWindow(42, spec);
    auto w = wrap(id, 42);
    EXPECT_EQ(w->title(), "Notes");
    EXPECT_EQ(w->subrole(), ax::kStandardWindow);
    EXPECT_TRUE(w->isMinimized());
    EXPECT_FALSE(w->isFullscreen());
    EXPECT_FALSE(w->isResizable());
    desk.ax->updateWindow(id, [](SimWindow& s) {
        s.title.reset();
        s.sizeSettable = true;
        s.fullScreen = true;
    });
    EXPECT_FALSE(w->title());
    EXPECT_TRUE(w->isResizable());
    EXPECT_TRUE(w->isFullscreen());
    desk.ax->failAttribute(42, id, ax::kFullScreen, AXError::cannotComplete);
    desk.ax->failAttribute(42, id, ax::kSize, AXError::cannotComplete);
    EXPECT_FALSE(w->isFullscreen());
    EXPECT_FALSE(w->isResizable());
    // Wrong kind of value: the title asked for as a boolean.
    EXPECT_FALSE(AXWindow::booleanAttribute(*ax, w->element(), ax::kTitle));
}

TEST_F(AXWindowTest, DocumentURLOnlyForFileURLs) {
    struct Case {
        std::optional<std::string> document;
        std::optional<std::string> url;
    } cases[] = {
        {"file:///Users/ann/Notes/plan.txt", "file:///Users/ann/Notes/plan.txt"},
        {"FILE:///tmp/a%20b.txt", "FILE:///tmp/a%20b.txt"},
        {"https://example.com/plan.txt", std::nullopt},
        {"file:///tmp/a b.txt", std::nullopt},
        {"/Users/ann/plan.txt", std::nullopt},
        {"file:///tmp/%zz", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SimWindow spec;
        spec.document = c.document;
        SimWindowID id = desk.ax->addWindow(42, spec);
        EXPECT_EQ(wrap(id, 42)->documentURL(), c.url) << c.document.value_or("none");
    }
}

TEST_F(AXWindowTest, WindowNumberThroughThePrivateCallLookedUpOnce) {
    SimWindow spec;
    spec.windowNumber = 4242;
    SimWindowID id = desk.ax->addWindow(42, spec);
    SimWindow zero;
    zero.windowNumber = 0;
    SimWindowID z = desk.ax->addWindow(42, zero);
    EXPECT_EQ(wrap(id, 42)->windowNumber(), 4242u);
    EXPECT_FALSE(wrap(z, 42)->windowNumber());
    desk.ax->failAttribute(42, id, SimAccessibility::kWindowNumberCall, AXError::failure);
    EXPECT_FALSE(wrap(id, 42)->windowNumber());
    EXPECT_EQ(desk.ax->windowNumberLookups(), 1);
}

TEST_F(AXWindowTest, MissingWindowNumberCallGivesNoneAndIsNotLookedUpAgain) {
    desk.ax->setWindowNumberLookupAvailable(false);
    SimWindowID id = desk.addWindow(42, {0, 0, 10, 10});
    auto w = wrap(id, 42);
    EXPECT_FALSE(w->windowNumber());
    EXPECT_FALSE(w->windowNumber());
    EXPECT_FALSE(wrap(desk.addWindow(43, {0, 0, 10, 10}), 43)->windowNumber());
    EXPECT_EQ(desk.ax->windowNumberLookups(), 1);
}

TEST_F(AXWindowTest, RaiseBringsTheWindowToTheFront) {
    SimWindowID a = desk.addWindow(42, {0, 0, 10, 10});
    SimWindowID b = desk.addWindow(43, {0, 0, 10, 10});
    EXPECT_EQ(desk.ax->windowsFrontToBack().front(), b);
    wrap(a, 42)->raise();
    EXPECT_EQ(desk.ax->windowsFrontToBack().front(), a);
    desk.ax->removeWindow(a);
    wrap(a, 42)->raise();  // a closed window: the error is ignored
}

TEST_F(AXWindowTest, IsSameComparesElementsNotObjects) {
    SimWindowID a = desk.addWindow(42, {0, 0, 10, 10});
    SimWindowID b = desk.addWindow(42, {0, 0, 10, 10});
    EXPECT_TRUE(wrap(a, 42)->isSame(*wrap(a, 42)));
    EXPECT_FALSE(wrap(a, 42)->isSame(*wrap(b, 42)));
}

} // namespace
