#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Support/ChangeReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qb;

namespace {

class SimAccessibilityTest : public ::testing::Test {
protected:
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimAccessibility> ax = std::make_shared<SimAccessibility>(loop, 500);

    SimWindowID window(int pid, Rect frame) {
        SimWindow w;
        w.frame = frame;
        w.children = SimWindow::titleBar(frame.width());
        return ax->addWindow(pid, w);
    }
    AXError read(const AXElement& e, const char* attribute) { return ax->copyAttributeValue(e, attribute).error; }
};

TEST_F(SimAccessibilityTest, UnresponsiveApplicationFailsAfterTheElementsTimeOutAndTheClockAdvancesByIt) {
    SimWindowID w = window(42, {0, 0, 100, 100});
    ax->setResponseDelay(42, SimAccessibility::kNeverAnswers);
    AXElement app = ax->applicationElement(42);
    AXElement win = ax->windowElement(w);

    // Without a time-out of its own an element waits the platform default.
    double t0 = loop->monotonic();
    EXPECT_EQ(read(win, ax::kTitle), AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(loop->monotonic() - t0, SimAccessibility::kPlatformDefaultTimeout);

    // Its own time-out wins.
    ax->setMessagingTimeout(app, 0.3);
    t0 = loop->monotonic();
    EXPECT_EQ(read(app, ax::kWindows), AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(loop->monotonic() - t0, 0.3);

    // The system-wide time-out becomes the default of every element without its own.
    ax->setMessagingTimeout(ax->systemWideElement(), 0.25);
    EXPECT_DOUBLE_EQ(ax->defaultMessagingTimeout(), 0.25);
    t0 = loop->monotonic();
    EXPECT_EQ(read(win, ax::kTitle), AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(loop->monotonic() - t0, 0.25);
    t0 = loop->monotonic();
    EXPECT_EQ(read(app, ax::kWindows), AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(loop->monotonic() - t0, 0.3);

    // 0 puts an element back on the default.
    ax->setMessagingTimeout(app, 0);
    t0 = loop->monotonic();
    read(app, ax::kWindows);
    EXPECT_DOUBLE_EQ(loop->monotonic() - t0, 0.25);
}

TEST_F(SimAccessibilityTest, SlowApplicationAnswersWithinTheTimeOutAfterItsDelay) {
    SimWindowID w = window(42, {10, 20, 100, 100});
    ax->setResponseDelay(42, 0.05);
    double t0 = loop->monotonic();
    auto r = ax->copyAttributeValue(ax->windowElement(w), ax::kPosition);
    ASSERT_EQ(r.error, AXError::success);
    EXPECT_EQ(std::get<Point>(*r.value), (Point{10, 20}));
    EXPECT_DOUBLE_EQ(loop->monotonic() - t0, 0.05);
}

TEST_F(SimAccessibilityTest, SizeWritesStayWithinTheWindowsLimits) {
    SimWindow spec;
    spec.frame = {0, 0, 500, 400};
    spec.minSize = {300, 200};
    spec.maxSize = {800, 600};
    SimWindowID w = ax->addWindow(42, spec);
    AXElement e = ax->windowElement(w);
    struct Case {
        Size asked, got;
    } cases[] = {{{100, 100}, {300, 200}}, {{1000, 1000}, {800, 600}}, {{640, 480}, {640, 480}}};
    for (const Case& c : cases) {
        EXPECT_EQ(ax->setAttributeValue(e, ax::kSize, c.asked), AXError::success);
        EXPECT_EQ(ax->frame(w).size, c.got);
    }
    ax->updateWindow(w, [](SimWindow& s) { s.sizeSettable = false; });
    EXPECT_NE(ax->setAttributeValue(e, ax::kSize, Size{500, 500}), AXError::success);
    EXPECT_FALSE(ax->isAttributeSettable(e, ax::kSize).settable);
    EXPECT_TRUE(ax->isAttributeSettable(e, ax::kPosition).settable);
}

TEST_F(SimAccessibilityTest, TrustOffAndStaleGrantRefuseEveryCall) {
    SimWindowID w = window(42, {0, 0, 100, 100});
    AXElement e = ax->windowElement(w);
    ax->setTrusted(false);
    EXPECT_FALSE(ax->isProcessTrusted());
    EXPECT_EQ(read(e, ax::kRole), AXError::apiDisabled);
    ax->setTrusted(true);
    EXPECT_EQ(read(e, ax::kRole), AXError::success);
    ax->setStaleGrant(true);
    EXPECT_TRUE(ax->isProcessTrusted());
    EXPECT_EQ(read(e, ax::kRole), AXError::apiDisabled);
    EXPECT_EQ(ax->setAttributeValue(e, ax::kPosition, Point{1, 1}), AXError::apiDisabled);
    EXPECT_EQ(ax->frame(w).origin, (Point{0, 0}));
    EXPECT_EQ(ax->promptForTrust(), true);
    EXPECT_EQ(ax->promptCount(), 1);
}

TEST_F(SimAccessibilityTest, InjectedFailuresHitOnlyTheirElementAndAttribute) {
    SimWindowID a = window(42, {0, 0, 100, 100});
    SimWindowID b = window(42, {200, 0, 100, 100});
    ax->failAttribute(42, a, ax::kSize, AXError::cannotComplete);
    ax->failAttribute(42, std::nullopt, ax::kFocusedWindow, AXError::noValue);
    EXPECT_EQ(read(ax->windowElement(a), ax::kSize), AXError::cannotComplete);
    EXPECT_EQ(ax->setAttributeValue(ax->windowElement(a), ax::kSize, Size{5, 5}), AXError::cannotComplete);
    EXPECT_EQ(read(ax->windowElement(a), ax::kPosition), AXError::success);
    EXPECT_EQ(read(ax->windowElement(b), ax::kSize), AXError::success);
    EXPECT_EQ(read(ax->applicationElement(42), ax::kFocusedWindow), AXError::noValue);
    EXPECT_EQ(read(ax->applicationElement(42), ax::kMainWindow), AXError::success);
    ax->clearFailures();
    EXPECT_EQ(read(ax->windowElement(a), ax::kSize), AXError::success);
}

TEST_F(SimAccessibilityTest, ClosedWindowAndQuitApplicationNoLongerAnswer) {
    SimWindowID w = window(42, {0, 0, 100, 100});
    AXElement e = ax->windowElement(w);
    ax->removeWindow(w);
    EXPECT_EQ(read(e, ax::kPosition), AXError::invalidUIElement);
    EXPECT_EQ(read(ax->applicationElement(42), ax::kFocusedWindow), AXError::noValue);
    ax->removeApplication(42);
    EXPECT_EQ(read(ax->applicationElement(42), ax::kRole), AXError::cannotComplete);
}

TEST_F(SimAccessibilityTest, HitTestFindsTheFrontWindowsPartUnderThePoint) {
    SimWindowID back = window(42, {0, 0, 400, 300});
    SimWindowID front = window(43, {100, 100, 400, 300});
    AXElement sys = ax->systemWideElement();

    auto hit = ax->copyElementAtPosition(sys, 50, 150);  // only the back window's body
    ASSERT_EQ(hit.error, AXError::success);
    EXPECT_TRUE(ax->isEqual(hit.element, ax->windowElement(back)));
    EXPECT_EQ(ax->processIdentifier(hit.element), 42);

    hit = ax->copyElementAtPosition(sys, 155, 112);  // the front window's zoom button
    ASSERT_EQ(hit.error, AXError::success);
    EXPECT_EQ(std::get<std::string>(*ax->copyAttributeValue(hit.element, ax::kSubrole).value),
              ax::kZoomButtonSubrole);
    auto owner = ax->copyAttributeValue(hit.element, ax::kWindow);
    EXPECT_TRUE(ax->isEqual(std::get<AXElement>(*owner.value), ax->windowElement(front)));

    ax->bringToFront(back);
    hit = ax->copyElementAtPosition(sys, 350, 250);
    EXPECT_TRUE(ax->isEqual(hit.element, ax->windowElement(back)));

    EXPECT_EQ(ax->copyElementAtPosition(sys, 2000, 2000).error, AXError::noValue);
    EXPECT_FALSE(ax->processIdentifier(sys).has_value());
}

TEST_F(SimAccessibilityTest, ElementsCompareByWhatTheyDesignate) {
    SimWindowID a = window(42, {0, 0, 100, 100});
    SimWindowID b = window(42, {0, 0, 100, 100});
    EXPECT_TRUE(ax->isEqual(ax->windowElement(a), ax->windowElement(a)));
    EXPECT_FALSE(ax->isEqual(ax->windowElement(a), ax->windowElement(b)));
    EXPECT_TRUE(ax->isEqual(ax->applicationElement(42), ax->applicationElement(42)));
    EXPECT_FALSE(ax->isEqual(ax->applicationElement(42), ax->windowElement(a)));
    EXPECT_FALSE(ax->isEqual(nullptr, nullptr));
}

// Every change of what the desktop shows is reported once, whoever makes it; reads,
// refused calls and writes of the value already there are not changes.
TEST_F(SimAccessibilityTest, ChangesOfTheDesktopAreReportedOnceAndNothingElseIs) {
    const SimWindowID a = window(42, {0, 0, 100, 100});
    const SimWindowID b = window(42, {50, 50, 100, 100});
    const SimWindowID other = window(43, {200, 0, 100, 100});
    AXElement ea = ax->windowElement(a);
    int changes = 0;
    auto token = ax->observeChanges([&] { ++changes; });
    const std::vector<test::ChangeCase> cases = {
        {"a window opens", [&] { window(44, {0, 0, 10, 10}); }, 1},
        {"an application is to open one later", [&] { ax->addWindowAfterListings(46, SimWindow{}, 1); }, 0},
        {"... and does when its windows are listed",
         [&] { ax->copyAttributeValue(ax->applicationElement(46), ax::kWindows); }, 1},
        {"the program moves a window", [&] { ax->setAttributeValue(ea, ax::kPosition, Point{5, 6}); }, 1},
        {"... to where it is", [&] { ax->setAttributeValue(ea, ax::kPosition, Point{5, 6}); }, 0},
        {"the program resizes a window", [&] { ax->setAttributeValue(ea, ax::kSize, Size{300, 200}); }, 1},
        {"... to its size", [&] { ax->setAttributeValue(ea, ax::kSize, Size{300, 200}); }, 0},
        {"the program minimizes a window", [&] { ax->setAttributeValue(ea, ax::kMinimized, true); }, 1},
        {"a refused write", [&] { ax->setAttributeValue(ea, ax::kTitle, std::string("x")); }, 0},
        {"a read", [&] { ax->copyAttributeValue(ea, ax::kPosition); }, 0},
        {"the program raises a window", [&] { ax->performAction(ea, ax::kRaise); }, 1},
        {"... the front window", [&] { ax->performAction(ea, ax::kRaise); }, 0},
        {"a window comes to the front", [&] { ax->bringToFront(b); }, 1},
        {"... already in front", [&] { ax->bringToFront(b); }, 0},
        {"focus moves", [&] { ax->setFocusedWindow(42, b); }, 1},
        {"... to the focused window", [&] { ax->setFocusedWindow(42, b); }, 0},
        {"the main window changes", [&] { ax->setMainWindow(42, b); }, 1},
        {"a window changes", [&] { ax->updateWindow(other, [](SimWindow& w) { w.title = "New"; }); }, 1},
        {"a window closes", [&] { ax->removeWindow(other); }, 1},
        {"its application quits", [&] { ax->removeApplication(43); }, 0},
        {"an application with windows quits", [&] { ax->removeApplication(42); }, 1},
        {"without access", [&] {
             ax->setTrusted(false);
             ax->setAttributeValue(ax->windowElement(b), ax::kPosition, Point{1, 1});
         }, 0},
    };
    test::expectChangeReports(cases, changes);
    token.reset();
    window(45, {0, 0, 10, 10});
    EXPECT_EQ(changes, 0);
}

TEST_F(SimAccessibilityTest, CallLogKeepsTheOrderOfWrites) {
    SimWindowID w = window(42, {0, 0, 100, 100});
    AXElement e = ax->windowElement(w);
    ax->setAttributeValue(e, ax::kSize, Size{300, 200});
    ax->copyAttributeValue(e, ax::kTitle);
    ax->setAttributeValue(e, ax::kPosition, Point{120, 45.5});
    EXPECT_EQ(ax->writes(), (std::vector<std::string>{"set AXSize (300.0, 200.0) pid 42 window 1 → 0",
                                                      "set AXPosition (120.0, 45.5) pid 42 window 1 → 0"}));
    EXPECT_EQ(ax->calls().size(), 3u);
}

TEST_F(SimAccessibilityTest, CallLogCanBeBoundedOrSwitchedOff) {
    SimWindowID w = window(42, {0, 0, 100, 100});
    AXElement e = ax->windowElement(w);
    std::vector<std::string> hooked;
    ax->setCallHook([&](const SimAXCall& c) { hooked.push_back(c.op + " " + c.name); });
    auto names = [&] {
        std::vector<std::string> out;
        for (const SimAXCall& c : ax->calls()) out.push_back(c.op + " " + c.name + " " + c.value);
        return out;
    };

    // A bounded log keeps the newest calls, oldest dropped first.
    ax->setCallLogCapacity(2);
    ax->setAttributeValue(e, ax::kSize, Size{300, 200});
    ax->copyAttributeValue(e, ax::kTitle);
    ax->setAttributeValue(e, ax::kPosition, Point{120, 45.5});
    EXPECT_EQ(names(), (std::vector<std::string>{"copy AXTitle ", "set AXPosition (120.0, 45.5)"}));
    EXPECT_EQ(ax->writes(), (std::vector<std::string>{"set AXPosition (120.0, 45.5) pid 42 window 1 → 0"}));

    // A smaller capacity drops the oldest at once; 0 records nothing, but the hook still sees
    // every call and the calls still act.
    ax->setCallLogCapacity(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"set AXPosition (120.0, 45.5)"}));
    ax->setCallLogCapacity(0);
    EXPECT_TRUE(ax->calls().empty());
    for (int i = 0; i < 100; ++i) ax->setAttributeValue(e, ax::kPosition, Point{double(i), 0});
    ax->setMessagingTimeout(ax->systemWideElement(), 0.5);
    ax->copyElementAtPosition(ax->systemWideElement(), 50, 50);
    EXPECT_TRUE(ax->calls().empty());
    EXPECT_TRUE(ax->writes().empty());
    EXPECT_EQ(ax->frame(w).origin, (Point{99, 0}));
    EXPECT_EQ(hooked.size(), 3u + 100u + 2u);
    EXPECT_EQ(hooked.back(), "hitTest ");

    // Without a capacity every call is kept again.
    ax->setCallLogCapacity(std::nullopt);
    for (int i = 0; i < 5; ++i) ax->copyAttributeValue(e, ax::kTitle);
    EXPECT_EQ(ax->calls().size(), 5u);
}

TEST_F(SimAccessibilityTest, CallHookCanChangeTheDesktopBetweenCalls) {
    SimWindowID w = window(42, {0, 0, 100, 100});
    AXElement e = ax->windowElement(w);
    ax->setCallHook([&](const SimAXCall& c) {
        if (c.op == "set") ax->removeWindow(w);
    });
    EXPECT_EQ(ax->setAttributeValue(e, ax::kSize, Size{300, 200}), AXError::success);
    EXPECT_EQ(ax->setAttributeValue(e, ax::kSize, Size{300, 200}), AXError::invalidUIElement);
}

TEST_F(SimAccessibilityTest, WindowNumberCallCanBeMissing) {
    SimWindow spec;
    spec.windowNumber = 77;
    SimWindowID w = ax->addWindow(42, spec);
    auto f = ax->lookUpWindowNumberFunction();
    ASSERT_TRUE(f);
    uint32_t n = 0;
    EXPECT_EQ(f(ax->windowElement(w), n), AXError::success);
    EXPECT_EQ(n, 77u);
    EXPECT_EQ(f(ax->applicationElement(42), n), AXError::illegalArgument);
    ax->setWindowNumberLookupAvailable(false);
    EXPECT_FALSE(ax->lookUpWindowNumberFunction());
    EXPECT_EQ(ax->windowNumberLookups(), 2);
}

TEST_F(SimAccessibilityTest, WindowServerListsOnScreenWindowsFrontToBack) {
    SimWindow a;
    a.windowNumber = 11;
    SimWindow b;
    b.windowNumber = 12;
    SimWindow hidden;
    hidden.windowNumber = 13;
    hidden.minimized = true;
    ax->addWindow(42, a);
    ax->addWindow(43, b);
    ax->addWindow(43, hidden);
    SimWindowServer server(ax);
    server.addForeignEntry({25, 90}, true);
    auto list = server.onScreenWindows();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<WindowListEntry>{{25, 90}, {0, 12}, {0, 11}}));
    server.setUnavailable(true);
    EXPECT_FALSE(server.onScreenWindows());
}

TEST_F(SimAccessibilityTest, ListingGivesOwnersAndFrontToBackOrderWithoutLoggingCalls) {
    SimWindowID a = window(42, {0, 0, 100, 100});
    SimWindowID b = window(43, {50, 50, 100, 100});
    SimWindowID c = window(42, {10, 10, 80, 80});
    ax->bringToFront(a);
    ax->setFocusedWindow(42, a);
    ax->clearCalls();
    auto list = ax->listWindows();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, a);
    EXPECT_EQ(list[0].pid, 42);
    EXPECT_EQ(list[1].id, c);
    EXPECT_EQ(list[1].pid, 42);
    EXPECT_EQ(list[2].id, b);
    EXPECT_EQ(list[2].pid, 43);
    EXPECT_EQ(list[2].window.frame, Rect(50, 50, 100, 100));
    EXPECT_EQ(ax->focusedWindow(42), a);
    EXPECT_EQ(ax->focusedWindow(43), b);  // a new window takes its application's focus
    EXPECT_FALSE(ax->focusedWindow(99));
    ax->removeWindow(a);
    EXPECT_FALSE(ax->focusedWindow(42));
    EXPECT_TRUE(ax->calls().empty());
}

TEST_F(SimAccessibilityTest, SafeToCallFromTwoThreads) {
    std::vector<SimWindowID> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(window(40 + i % 4, {double(i), 0, 100, 100}));
    std::atomic<bool> stop{false};
    std::thread background([&] {
        while (!stop) {
            for (int pid = 40; pid < 44; ++pid) {
                auto r = ax->copyAttributeValue(ax->applicationElement(pid), ax::kWindows);
                if (r.error != AXError::success) continue;
                for (const AXElement& e : std::get<std::vector<AXElement>>(*r.value))
                    ax->copyAttributeValue(e, ax::kPosition);
            }
        }
    });
    SimWindowID last = 0;
    for (int round = 0; round < 200; ++round) {
        last = ids[size_t(round) % ids.size()];
        ax->setAttributeValue(ax->windowElement(last), ax::kPosition, Point{double(round), 5});
        if (round % 50 == 0) ids.push_back(window(41, {0, 0, 10, 10}));
    }
    stop = true;
    background.join();
    EXPECT_EQ(ax->frame(last).origin, (Point{199, 5}));
}

// The service only borrows the loop: a block still waiting in the loop when the desktop
// goes may hold the service, and must not keep the two alive through each other.
TEST(SimAccessibilityLifetime, ABlockWaitingInTheLoopDoesNotKeepTheLoopAndTheServiceAlive) {
    std::weak_ptr<SimRunLoop> weakLoop;
    std::weak_ptr<SimAccessibility> weakAX;
    {
        auto loop = std::make_shared<SimRunLoop>();
        auto ax = std::make_shared<SimAccessibility>(loop, 500);
        ax->addWindow(42, SimWindow{});
        loop->asyncAfter(10, [ax] { ax->removeApplication(42); });
        weakLoop = loop;
        weakAX = ax;
    }
    EXPECT_TRUE(weakLoop.expired());
    EXPECT_TRUE(weakAX.expired());
}

TEST(SimAccessibilityLifetime, WithoutItsLoopASlowApplicationStillAnswers) {
    auto loop = std::make_shared<SimRunLoop>();
    auto ax = std::make_shared<SimAccessibility>(loop, 500);
    SimWindow spec;
    spec.title = "Notes";
    SimWindowID w = ax->addWindow(42, spec);
    ax->setResponseDelay(42, 0.5);
    loop.reset();
    auto title = ax->copyAttributeValue(ax->windowElement(w), ax::kTitle);
    EXPECT_EQ(title.error, AXError::success);
    ax->setResponseDelay(42, SimAccessibility::kNeverAnswers);
    EXPECT_EQ(ax->copyAttributeValue(ax->windowElement(w), ax::kTitle).error, AXError::cannotComplete);
}

} // namespace
