#include "WindowCore/WindowMover.h"

#include "WindowCore/AXWindow.h"

#include "Support/GeometryPrinters.h"
#include "Support/LogCapture.h"
#include "Support/SimWindowDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace qb;

namespace {

struct Moved {
    std::vector<MoveOutcome> outcomes;
    // The outcomes came before `start` returned: nothing was animated.
    bool atOnce = false;
};

// Starts the move and runs the simulated loop until it ends.
Moved runMove(const std::vector<WindowMove>& moves, bool animate, double duration,
              const std::shared_ptr<SimRunLoop>& loop, WindowAnimation::SupersededFunction superseded = {}) {
    std::optional<std::vector<MoveOutcome>> out;
    auto move = WindowAnimation::start(moves, animate, duration, loop, std::move(superseded),
                                       [&out](std::vector<MoveOutcome> o) { out = std::move(o); });
    Moved moved;
    moved.atOnce = out.has_value();
    loop->runUntil([&] { return out.has_value(); }, 600);
    EXPECT_TRUE(out.has_value());
    EXPECT_FALSE(move->isRunning());
    if (out) moved.outcomes = std::move(*out);
    return moved;
}

class WindowMoverTest : public ::testing::Test {
protected:
    test::SimWindowDesktop desk;
    test::LogCapture logs;

    std::shared_ptr<AXWindow> open(int pid, SimWindow spec, SimWindowID* id = nullptr) {
        SimWindowID w = desk.ax->addWindow(pid, spec);
        if (id) *id = w;
        return std::make_shared<AXWindow>(desk.ax, desk.ax->windowElement(w), desk.ax->applicationElement(pid), pid);
    }
    std::shared_ptr<AXWindow> open(int pid, Rect frame, SimWindowID* id = nullptr) {
        SimWindow spec;
        spec.frame = frame;
        return open(pid, spec, id);
    }
    // Writes of one window, without the pid and window suffix.
    std::vector<std::string> writes() {
        std::vector<std::string> out;
        for (const SimAXCall& c : desk.ax->calls())
            if (c.op == "set") out.push_back(c.name + " " + c.value);
        return out;
    }
    // The clock time of every position write.
    std::vector<std::pair<double, std::string>> positionTimes;
    void recordPositionTimes() {
        desk.ax->setCallHook([this](const SimAXCall& c) {
            if (c.op == "set" && c.name == ax::kPosition) positionTimes.push_back({desk.loop->monotonic(), c.value});
        });
    }
};

TEST_F(WindowMoverTest, SetFrameWritesSizePositionSize) {
    auto w = open(42, {0, 0, 100, 100});
    EXPECT_TRUE(WindowMover::setFrame(*w, {10, 20, 300, 200}));
    EXPECT_EQ(writes(), (std::vector<std::string>{"AXSize (300.0, 200.0)", "AXPosition (10.0, 20.0)",
                                                  "AXSize (300.0, 200.0)"}));
    EXPECT_EQ(logs.infos(), (std::vector<std::string>{"set size (300.0, 200.0) → AXError 0",
                                                      "set position (10.0, 20.0) → AXError 0",
                                                      "set size (300.0, 200.0) → AXError 0"}));
}

TEST_F(WindowMoverTest, SetFrameAnswersTheLastSizeWrite) {
    SimWindowID id = 0;
    auto w = open(42, {0, 0, 100, 100}, &id);
    int sizeWrites = 0;
    desk.ax->setCallHook([&](const SimAXCall& c) {
        if (c.op == "set" && c.name == ax::kSize && ++sizeWrites == 1)
            desk.ax->failAttribute(42, id, ax::kPosition, AXError::cannotComplete);
    });
    EXPECT_TRUE(WindowMover::setFrame(*w, {10, 20, 300, 200}));
    desk.ax->failAttribute(42, id, ax::kSize, AXError::cannotComplete);
    EXPECT_FALSE(WindowMover::setFrame(*w, {10, 20, 300, 200}));
}

TEST_F(WindowMoverTest, MoveWritesInsideTheEnhancedModeBlockAndReadsBack) {
    desk.ax->addApplication(42, true);
    auto w = open(42, {0, 0, 100, 100});
    MoveOutcome o = WindowMover::move(*w, {10, 20, 300, 200});
    EXPECT_EQ(writes(), (std::vector<std::string>{"AXEnhancedUserInterface false", "AXSize (300.0, 200.0)",
                                                  "AXPosition (10.0, 20.0)", "AXSize (300.0, 200.0)",
                                                  "AXEnhancedUserInterface true"}));
    EXPECT_EQ(o, (MoveOutcome{{10, 20, 300, 200}, Rect{10, 20, 300, 200}}));
    EXPECT_TRUE(o.isExact());
}

TEST_F(WindowMoverTest, WindowThatStaysSmallerIsCentredInTheTarget) {
    struct Case {
        Size max;
        std::optional<Point> centredAt;  // none: no further write
    } cases[] = {
        {{100, 1e9}, Point{100 + 100, 50}},      // 100 wide in 300: moved by 100
        {{298, 1e9}, std::nullopt},              // exactly 2 narrower: left alone
        {{297.5, 1e9}, Point{100 + 1, 50}},      // 2.5 narrower: r(1.25) = 1
        {{1e9, 195}, Point{100, 50 + 3}},        // 5 lower in height: r(2.5) = 3
        {{290, 190}, Point{100 + 5, 50 + 5}},
    };
    for (const Case& c : cases) {
        test::SimWindowDesktop d;
        SimWindow spec;
        spec.frame = {0, 0, 50, 50};
        spec.maxSize = c.max;
        SimWindowID id = d.ax->addWindow(42, spec);
        AXWindow w(d.ax, d.ax->windowElement(id), d.ax->applicationElement(42), 42);
        MoveOutcome o = WindowMover::move(w, {100, 50, 300, 200});
        auto calls = d.ax->writes();
        ASSERT_EQ(calls.size(), c.centredAt ? 4u : 3u);
        Point expected = c.centredAt.value_or(Point{100, 50});
        EXPECT_EQ(d.ax->frame(id).origin, expected);
        ASSERT_TRUE(o.actual);
        EXPECT_EQ(o.actual->origin, expected);
    }
}

TEST_F(WindowMoverTest, CentringHappensOutsideTheEnhancedModeBlock) {
    desk.ax->addApplication(42, true);
    SimWindow spec;
    spec.maxSize = {100, 100};
    auto w = open(42, spec);
    WindowMover::move(*w, {0, 0, 300, 300});
    auto list = writes();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[4], "AXEnhancedUserInterface true");
    EXPECT_EQ(list[5], "AXPosition (100.0, 100.0)");
}

TEST_F(WindowMoverTest, WindowThatStaysLargerIsNotMovedAgain) {
    SimWindow spec;
    spec.minSize = {500, 400};
    auto w = open(42, spec);
    MoveOutcome o = WindowMover::move(*w, {10, 10, 300, 200});
    EXPECT_EQ(writes().size(), 3u);
    EXPECT_EQ(o.actual, (Rect{10, 10, 500, 400}));
    EXPECT_FALSE(o.isExact());
}

// A window that cannot shrink to its target stays inside the monitor's visible frame: it keeps
// to the target's side and is shifted in where it would run over the far edge, never past the
// near one; a window that fits is left where the target puts it.
TEST_F(WindowMoverTest, WindowThatStaysLargerIsShiftedBackInsideItsMonitor) {
    const Rect visible(0, 25, 1366, 743);  // a 768-high head under a 25-point bar
    struct Case {
        const char* what;
        Size min;
        Rect target;
        Rect ends;
    } cases[] = {
        {"taller than a bottom zone", {365, 496}, {0, 396, 455, 372}, {0, 272, 455, 496}},
        {"wider than a right column", {500, 300}, {1025, 25, 341, 372}, {866, 25, 500, 372}},
        {"larger than the monitor", {1500, 900}, {0, 396, 455, 372}, {0, 25, 1500, 900}},
        {"fits its zone", {100, 100}, {1025, 396, 341, 372}, {1025, 396, 341, 372}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SimWindowDesktop d;
        SimWindow spec;
        spec.frame = {600, 300, 50, 50};
        spec.minSize = c.min;
        SimWindowID id = d.ax->addWindow(42, spec);
        AXWindow w(d.ax, d.ax->windowElement(id), d.ax->applicationElement(42), 42);
        MoveOutcome o = WindowMover::move(w, c.target, visible);
        EXPECT_EQ(d.ax->frame(id), c.ends);
        EXPECT_EQ(o.actual, c.ends);
        EXPECT_EQ(o.isExact(), c.ends == c.target);
        // Moved there again, the window is in place: nothing was left undone.
        o.start = o.actual;
        EXPECT_TRUE(o.wasInPlace());
        EXPECT_FALSE(o.leftInPlace());
    }
}

TEST(MoveOutcomeTest, ExactWithinHalfAPointInEveryField) {
    // A window one pixel off is not where it was asked to go.
    Rect req{100, 100, 400, 300};
    struct Case {
        std::optional<Rect> actual;
        bool exact;
    } cases[] = {
        {Rect{100, 100, 400, 300}, true},
        {Rect{100.5, 99.5, 400.5, 299.5}, true},
        {Rect{101, 100, 400, 300}, false},
        {Rect{100, 99, 400, 300}, false},
        {Rect{100, 100, 401, 300}, false},
        {Rect{100, 100, 400, 299}, false},
        {Rect{102, 98, 402, 298}, false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ((MoveOutcome{req, c.actual}.isExact()), c.exact);
}

TEST(MoveOutcomeTest, LeftInPlaceWhenTheWindowStayedAwayFromItsPlaceAndInPlaceWhenItWasThereAlready) {
    Rect req{100, 100, 400, 300}, start{500, 300, 400, 300};
    // Where the mover puts a window of these sizes: held smaller, in the middle; within 2
    // points, or held larger (its minimum), at the origin.
    Rect middle{150, 150, 300, 200}, nearlyFull{100, 100, 398, 298}, larger{100, 100, 500, 400};
    struct Case {
        std::optional<Rect> actual, start;
        bool leftInPlace, wasInPlace;
    } cases[] = {
        {start, start, true, false},
        {Rect{500.4, 300, 400, 300}, start, true, false},
        {Rect{499, 300, 400, 300}, start, false, false},  // it moved, a little
        {req, start, false, false},
        {req, req, false, true},                 // already there: nothing to do is no failure
        {middle, middle, false, true},           // its size steps keep it smaller, in the middle
        {nearlyFull, nearlyFull, false, true},
        {larger, larger, false, true},
        {Rect{100, 100, 300, 200}, Rect{100, 100, 300, 200}, true, false},  // smaller, not in the middle
        {std::nullopt, start, false, false},     // unreadable: another failure
        {start, std::nullopt, false, false},     // start unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.actual) + " from " + ::testing::PrintToString(c.start));
        EXPECT_EQ((MoveOutcome{req, c.actual, c.start}.leftInPlace()), c.leftInPlace);
        EXPECT_EQ((MoveOutcome{req, c.actual, c.start}.wasInPlace()), c.wasInPlace);
    }
}

TEST_F(WindowMoverTest, ASupersededMoveStopsAfterTheFrameItWasSupersededInAndSkipsTheExactMove) {
    SimWindowID id;
    auto w = open(42, {0, 0, 400, 300}, &id);
    recordPositionTimes();
    // A newer action comes in during the wait after the third frame.
    bool newer = false;
    desk.loop->asyncAfter(3.5 / 60, [&] { newer = true; });
    auto outcomes = runMove({{w, {600, 0, 400, 300}}}, true, WindowAnimation::defaultDuration, desk.loop,
                            [&] { return newer; }).outcomes;
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].superseded);
    EXPECT_FALSE(outcomes[0].actual);
    EXPECT_EQ(outcomes[0].start, (Rect{0, 0, 400, 300}));
    // Frames 1 to 3, at 0, 2/60 and 3/60 s; the move ends with that wait, at 4/60 s.
    ASSERT_EQ(positionTimes.size(), 3u);
    EXPECT_NEAR(desk.loop->monotonic(), 4 / 60.0, 1e-9);
    EXPECT_EQ(desk.ax->frame(id).origin, (Point{394, 0}));
    // A move superseded before it starts writes nothing.
    desk.ax->clearCalls();
    outcomes = runMove({{w, {0, 0, 400, 300}}}, true, WindowAnimation::defaultDuration, desk.loop,
                       [] { return true; }).outcomes;
    EXPECT_TRUE(outcomes[0].superseded);
    EXPECT_TRUE(writes().empty());
}

// A window whose writes land when the test says: `whenSettled` waits until then.
struct SlowToSettle : WindowElement {
    explicit SlowToSettle(std::shared_ptr<AXWindow> window) : inner(std::move(window)) {}
    std::optional<Rect> frame() override {
        ++reads;
        return inner->frame();
    }
    bool setPosition(Point p) override { return inner->setPosition(p); }
    bool setSize(Size s) override { return inner->setSize(s); }
    void withEnhancedUserInterfaceOff(const std::function<void()>& block) override {
        inner->withEnhancedUserInterfaceOff(block);
    }
    void whenSettled(std::function<void()> then) override { waiting.push_back(std::move(then)); }
    void land() {
        auto now = std::move(waiting);
        waiting.clear();
        for (auto& then : now) then();
    }
    std::shared_ptr<AXWindow> inner;
    std::vector<std::function<void()>> waiting;
    int reads = 0;
};

TEST_F(WindowMoverTest, AMoveWaitingForItsWriteToLandEndsAtOnceWhenANewerActionTakesOver) {
    SimWindowID id;
    auto w = std::make_shared<SlowToSettle>(open(42, {0, 0, 400, 300}, &id));
    bool newer = false;
    int completions = 0;
    std::vector<MoveOutcome> outcomes;
    auto move = WindowAnimation::start({{w, {600, 0, 400, 300}}}, false, WindowAnimation::defaultDuration, desk.loop,
                                       [&] { return newer; }, [&](std::vector<MoveOutcome> o) {
                                           ++completions;
                                           outcomes = std::move(o);
                                       });
    // The request is out; the move waits for it to land.
    ASSERT_TRUE(move->isRunning());
    ASSERT_EQ(w->waiting.size(), 1u);
    EXPECT_EQ(desk.ax->frame(id).origin, (Point{600, 0}));
    // Nothing newer: it goes on waiting.
    move->endIfSuperseded();
    EXPECT_TRUE(move->isRunning());
    EXPECT_EQ(completions, 0);

    newer = true;
    const int readsBefore = w->reads;
    move->endIfSuperseded();
    EXPECT_FALSE(move->isRunning());
    ASSERT_EQ(completions, 1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].superseded);
    EXPECT_FALSE(outcomes[0].actual);
    EXPECT_EQ(outcomes[0].requested, (Rect{600, 0, 400, 300}));
    EXPECT_EQ(outcomes[0].start, (Rect{0, 0, 400, 300}));
    // The write landing afterwards is read by nobody (a newer write may be on its way), and
    // the move does not end twice.
    w->land();
    EXPECT_EQ(w->reads, readsBefore);
    EXPECT_TRUE(w->waiting.empty());
    EXPECT_EQ(completions, 1);
}

TEST(MoveOutcomeTest, EqualityComparesRequestedAndActual) {
    EXPECT_EQ((MoveOutcome{{1, 2, 3, 4}, std::nullopt}), (MoveOutcome{{1, 2, 3, 4}, std::nullopt}));
    EXPECT_NE((MoveOutcome{{1, 2, 3, 4}, std::nullopt}), (MoveOutcome{{1, 2, 3, 4}, Rect{1, 2, 3, 4}}));
    EXPECT_NE((MoveOutcome{{1, 2, 3, 4}, Rect{1, 2, 3, 4}}), (MoveOutcome{{1, 2, 3, 4}, Rect{1, 2, 3, 5}}));
}

TEST(EasingTest, EaseOutCubicClampsItsInput) {
    struct Case {
        double t, e;
    } cases[] = {{-1, 0}, {0, 0}, {0.5, 0.875}, {0.1, 0.271}, {1, 1}, {2, 1}};
    for (const Case& c : cases) EXPECT_NEAR(Easing::easeOutCubic(c.t), c.e, 1e-12) << c.t;
}

TEST(WindowAnimationTest, InterpolateMovesEachFieldOnItsOwn) {
    EXPECT_EQ(WindowAnimation::interpolate({0, 10, 100, 200}, {100, 30, 300, 100}, 0.5), (Rect{50, 20, 200, 150}));
    EXPECT_EQ(WindowAnimation::interpolate({0, 10, 100, 200}, {100, 30, 300, 100}, 0), (Rect{0, 10, 100, 200}));
}

TEST_F(WindowMoverTest, DefaultAnimationDrawsNineFramesOnTheClock) {
    auto w = open(42, {0, 0, 400, 300});
    recordPositionTimes();
    double t0 = desk.loop->monotonic();
    auto outcomes = runMove({{w, {600, 0, 400, 300}}}, true, WindowAnimation::defaultDuration, desk.loop).outcomes;
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].isExact());

    // Frame 1 at once, frame i at i/60 s, then the exact move at 10/60 s.
    const double xs[] = {163, 293, 394, 470, 525, 562, 584, 595, 599};
    ASSERT_EQ(positionTimes.size(), 10u);
    for (int i = 1; i <= 9; ++i) {
        double at = i == 1 ? 0 : i / 60.0;
        EXPECT_NEAR(positionTimes[size_t(i - 1)].first - t0, at, 1e-9) << i;
        EXPECT_EQ(positionTimes[size_t(i - 1)].second, "(" + std::to_string(int(xs[i - 1])) + ".0, 0.0)") << i;
    }
    EXPECT_NEAR(positionTimes[9].first - t0, 10 / 60.0, 1e-9);
    EXPECT_EQ(positionTimes[9].second, "(600.0, 0.0)");
    // A window that only moves never has its size written during the animation.
    auto list = writes();
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const std::string& s) { return s.rfind("AXSize", 0) == 0; }), 2);
}

TEST_F(WindowMoverTest, SizeIsWrittenOnceItHasMovedMoreThanHalfAPoint) {
    auto w = open(42, {0, 0, 400, 300});
    runMove({{w, {0, 0, 401.8, 300}}, {open(43, {0, 0, 10, 10}), {500, 0, 10, 10}}}, true, 0.18,
                          desk.loop);
    // Window 1 grows by 1.8 points: 0.49 at frame 1 (e = 0.271), 0.88 at frame 2.
    std::vector<std::string> sizes;
    for (const SimAXCall& c : desk.ax->calls())
        if (c.op == "set" && c.name == ax::kSize && c.window == 1) sizes.push_back(c.value);
    ASSERT_EQ(sizes.size(), 8u + 2u);  // frames 2 to 9, then the two exact writes
    EXPECT_EQ(sizes.front(), "(401.0, 300.0)");
}

TEST_F(WindowMoverTest, ShortDurationDrawsASingleFrame) {
    auto w = open(42, {0, 0, 400, 300});
    recordPositionTimes();
    runMove({{w, {600, 0, 400, 300}}}, true, 0.04, desk.loop);  // 60 × 0.04 = 2.4
    // One frame at once, one wait, then the exact move at 2/60 s.
    ASSERT_EQ(positionTimes.size(), 2u);
    EXPECT_NEAR(positionTimes[0].first, 0, 1e-12);
    EXPECT_NEAR(positionTimes[1].first, 2 / 60.0, 1e-12);
}

TEST_F(WindowMoverTest, SlowApplicationCutsTheAnimationOffAfterOneAndAHalfDurations) {
    auto w = open(42, {0, 0, 400, 300});
    desk.ax->setResponseDelay(42, 0.05);
    double started = 0;
    desk.ax->setCallHook([&](const SimAXCall& c) {
        if (c.op == "set" && c.name == ax::kPosition) {
            if (positionTimes.empty()) started = desk.loop->monotonic() - 0.05;
            positionTimes.push_back({desk.loop->monotonic(), c.value});
        }
    });
    runMove({{w, {600, 0, 400, 300}}}, true, 0.18, desk.loop);
    // Each frame's write takes 0.05 s: frames start at 0, 0.05, …, 0.25; at 0.30 the
    // 0.27 s cut-off ends the loop, and the exact move follows.
    ASSERT_EQ(positionTimes.size(), 6u + 1u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(positionTimes[i].first - started, 0.05 * double(i + 1), 1e-9);
    EXPECT_EQ(positionTimes.back().second, "(600.0, 0.0)");
}

TEST_F(WindowMoverTest, NoAnimationWithinEightPointsOrWithTheFlagOffOrWithoutDuration) {
    struct Case {
        Rect target;
        bool flag;
        double duration;
        bool animates;
    } cases[] = {
        {{8, 0, 400, 300}, true, 0.18, false},          // centre 8 away
        {{6, 6, 400, 300}, true, 0.18, true},           // centre √72 ≈ 8.49 away
        {{0, 0, 408, 300}, true, 0.18, false},          // 8 wider (centre 4 away)
        {{0, 0, 400, 290}, true, 0.18, true},           // 10 lower (centre 5 away)
        {{500, 0, 400, 300}, false, 0.18, false},
        {{500, 0, 400, 300}, true, 0, false},
        {{500, 0, 400, 300}, true, std::nan(""), false},
        {{500, 0, 400, 300}, true, INFINITY, false},
    };
    for (const Case& c : cases) {
        test::SimWindowDesktop d;
        SimWindow spec;
        spec.frame = {0, 0, 400, 300};
        SimWindowID id = d.ax->addWindow(42, spec);
        auto w = std::make_shared<AXWindow>(d.ax, d.ax->windowElement(id), d.ax->applicationElement(42), 42);
        auto moved = runMove({{w, c.target}}, c.flag, c.duration, d.loop);
        auto& outcomes = moved.outcomes;
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], (MoveOutcome{c.target, c.target}));
        // Without animation only the three exact writes happen, and the move ends at once.
        EXPECT_EQ(d.ax->writes().size() > 3, c.animates) << c.target.x() << " " << c.flag << " " << c.duration;
        EXPECT_EQ(moved.atOnce, !c.animates);
    }
}

TEST_F(WindowMoverTest, TwoWindowsOfOneApplicationSwitchTheModeOffOnce) {
    desk.ax->addApplication(42, true);
    auto a = open(42, {0, 0, 400, 300});
    auto b = open(42, {0, 400, 400, 300});
    desk.ax->clearCalls();
    auto outcomes =
        runMove({{a, {600, 0, 400, 300}}, {b, {600, 400, 400, 300}}}, true, 0.18, desk.loop).outcomes;
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].isExact());
    EXPECT_TRUE(outcomes[1].isExact());
    auto list = writes();
    // The animation: off once, restored once around all frames; then each exact move
    // has its own block.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front(), "AXEnhancedUserInterface false");
    std::vector<size_t> modeWrites;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].rfind("AXEnhancedUserInterface", 0) == 0) modeWrites.push_back(i);
    ASSERT_EQ(modeWrites.size(), 6u);
    EXPECT_EQ(modeWrites[1], 1u + 18u);  // 9 frames × 2 windows of position writes
    EXPECT_EQ(list[modeWrites[1]], "AXEnhancedUserInterface true");
    EXPECT_EQ(desk.ax->enhancedUserInterface(42), true);
}

TEST_F(WindowMoverTest, NestedBlocksPutTheFirstWindowOutermost) {
    desk.ax->addApplication(42, true);
    desk.ax->addApplication(43, true);
    auto a = open(42, {0, 0, 10, 10});
    auto b = open(43, {0, 0, 10, 10});
    desk.ax->clearCalls();
    bool ran = false;
    WindowAnimation::withEnhancedUserInterfaceOff({a, b}, [&] {
        ran = true;
        EXPECT_EQ(desk.ax->enhancedUserInterface(42), false);
        EXPECT_EQ(desk.ax->enhancedUserInterface(43), false);
    });
    EXPECT_TRUE(ran);
    std::vector<std::string> order;
    for (const SimAXCall& c : desk.ax->calls())
        if (c.op == "set") order.push_back(std::to_string(c.pid) + " " + c.value);
    EXPECT_EQ(order, (std::vector<std::string>{"42 false", "43 false", "43 true", "42 true"}));
}

TEST_F(WindowMoverTest, EmptyListReadsNothing) {
    EXPECT_TRUE(runMove({}, true, 0.18, desk.loop).outcomes.empty());
    EXPECT_TRUE(desk.ax->calls().empty());
}

TEST_F(WindowMoverTest, WindowWithoutAStartFrameIsNotAnimatedButStillMoved) {
    SimWindowID id = 0;
    auto w = open(42, {0, 0, 400, 300}, &id);
    // The first read of the position fails, later ones succeed.
    desk.ax->failAttribute(42, id, ax::kPosition, AXError::cannotComplete);
    desk.ax->setCallHook([&](const SimAXCall& c) {
        if (c.op == "copy" && c.name == ax::kPosition) desk.ax->clearFailures();
    });
    auto moved = runMove({{w, {600, 0, 400, 300}}}, true, 0.18, desk.loop);
    auto& outcomes = moved.outcomes;
    EXPECT_TRUE(moved.atOnce);
    EXPECT_EQ(outcomes, (std::vector<MoveOutcome>{{{600, 0, 400, 300}, Rect{600, 0, 400, 300}}}));
}

TEST_F(WindowMoverTest, ApplicationThatStopsAnsweringMidMoveEndsWithoutAnActualFrame) {
    SimWindowID id = 0;
    auto w = open(42, {0, 0, 400, 300}, &id);
    desk.ax->setCallHook([&](const SimAXCall& c) {
        if (c.op == "set" && c.name == ax::kSize) desk.ax->setResponseDelay(42, SimAccessibility::kNeverAnswers);
    });
    double t0 = desk.loop->monotonic();
    MoveOutcome o = WindowMover::move(*w, {600, 0, 500, 300});
    EXPECT_EQ(o, (MoveOutcome{{600, 0, 500, 300}, std::nullopt}));
    EXPECT_FALSE(o.isExact());
    // The position and size writes, then the two read-backs (each stopping at the
    // position): each waits the 6 s default and no more.
    EXPECT_DOUBLE_EQ(desk.loop->monotonic() - t0, 4 * SimAccessibility::kPlatformDefaultTimeout);
}

TEST_F(WindowMoverTest, WindowClosedMidMoveEndsWithoutAnActualFrame) {
    SimWindowID id = 0;
    auto w = open(42, {0, 0, 400, 300}, &id);
    desk.ax->setCallHook([&](const SimAXCall& c) {
        if (c.op == "set" && c.name == ax::kPosition) desk.ax->removeWindow(id);
    });
    auto outcomes = runMove({{w, {600, 0, 400, 300}}}, true, 0.18, desk.loop).outcomes;
    EXPECT_EQ(outcomes, (std::vector<MoveOutcome>{{{600, 0, 400, 300}, std::nullopt}}));
}

} // namespace
