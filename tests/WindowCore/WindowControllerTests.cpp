#include "WindowCore/WindowController.h"

#include "WindowCore/AXWindow.h"

#include "Support/SimWindowDesktop.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qb;

namespace {

// The controller with each answer waited for: the simulated loop runs until it comes.
struct DrivenController {
    std::shared_ptr<WindowController> controller;
    std::shared_ptr<SimRunLoop> loop;
    std::function<bool()>& animate = controller->animate;
    // The last answer came before its call returned (no animation ran).
    bool answeredAtOnce = false;
    // Seconds on the simulated clock from the last call to its answer.
    double took = 0;

    template <class Answer, class Start> Answer wait(Start start) {
        std::optional<Answer> out;
        double t0 = loop->monotonic();
        start([&out](const Answer& a) { out = a; });
        answeredAtOnce = out.has_value();
        loop->runUntil([&] { return out.has_value(); }, 600);
        took = loop->monotonic() - t0;
        EXPECT_TRUE(out.has_value());
        return out.value_or(Answer(WindowControlError::noWindow));
    }
    WindowControlResult perform(WindowAction action, int pid) {
        return wait<WindowControlResult>([&](auto done) { controller->perform(action, pid, done); });
    }
    WindowControlResult apply(WindowAction action, const WindowElementRef& window) {
        return wait<WindowControlResult>([&](auto done) { controller->apply(action, window, done); });
    }
    WindowControlResult applyFrame(const WindowElementRef& window, const WindowController::FrameFunction& f) {
        return wait<WindowControlResult>([&](auto done) { controller->applyFrame(window, f, done); });
    }
    std::vector<MoveOutcome> move(const std::vector<WindowMove>& moves) {
        std::optional<std::vector<MoveOutcome>> out;
        controller->move(moves, [&out](std::vector<MoveOutcome> o) { out = std::move(o); });
        answeredAtOnce = out.has_value();
        loop->runUntil([&] { return out.has_value(); }, 600);
        EXPECT_TRUE(out.has_value());
        return out.value_or(std::vector<MoveOutcome>{});
    }
};

class WindowControllerTest : public ::testing::Test {
protected:
    test::SimWindowDesktop desk;
    // A primary display 1920 × 1080 with a 25-point menu bar.
    std::vector<Display> displays{Display(1, "Main", {0, 0, 1920, 1080}, {0, 0, 1920, 1055})};
    bool trusted = true;
    int displayCalls = 0;
    int lookUps = 0;

    std::shared_ptr<DrivenController> make() {
        auto controller = std::make_shared<WindowController>(
            desk.loop,
            [this] {
                ++displayCalls;
                return displays;
            },
            [this](int pid) -> WindowElementRef {
                ++lookUps;
                return AXWindow::focused(desk.ax, pid);
            },
            [this] { return trusted; });
        return std::make_shared<DrivenController>(DrivenController{controller, desk.loop});
    }
    SimWindowID open(int pid, Rect frame) {
        SimWindow w;
        w.frame = frame;
        return desk.ax->addWindow(pid, w);
    }
    WindowElementRef wrap(SimWindowID id, int pid) {
        return std::make_shared<AXWindow>(desk.ax, desk.ax->windowElement(id), desk.ax->applicationElement(pid), pid);
    }
};

TEST_F(WindowControllerTest, WithoutTrustNothingIsLookedUpOrTouched) {
    SimWindowID id = open(42, {100, 50, 800, 600});
    auto controller = make();
    trusted = false;
    EXPECT_EQ(controller->perform(WindowAction::leftHalf, 42), WindowControlResult(WindowControlError::notTrusted));
    EXPECT_EQ(controller->apply(WindowAction::maximize, wrap(id, 42)),
              WindowControlResult(WindowControlError::notTrusted));
    EXPECT_EQ(controller->applyFrame(wrap(id, 42), [](auto&, auto&) { return Rect{0, 0, 10, 10}; }),
              WindowControlResult(WindowControlError::notTrusted));
    EXPECT_TRUE(controller->move({{wrap(id, 42), {0, 0, 10, 10}}}).empty());
    EXPECT_EQ(lookUps, 0);
    EXPECT_EQ(displayCalls, 0);
    EXPECT_TRUE(desk.ax->calls().empty());
    EXPECT_EQ(desk.ax->frame(id), (Rect{100, 50, 800, 600}));
}

TEST_F(WindowControllerTest, ErrorsComeInTheirOrder) {
    auto controller = make();
    desk.ax->addApplication(42);
    EXPECT_EQ(controller->perform(WindowAction::leftHalf, 42), WindowControlResult(WindowControlError::noWindow));

    SimWindowID id = open(42, {100, 50, 800, 600});
    desk.ax->failAttribute(42, id, ax::kSize, AXError::cannotComplete);
    EXPECT_EQ(controller->perform(WindowAction::leftHalf, 42), WindowControlResult(WindowControlError::noFrame));
    EXPECT_EQ(displayCalls, 0);

    desk.ax->clearFailures();
    desk.ax->clearCalls();
    EXPECT_EQ(controller->applyFrame(wrap(id, 42), [](auto&, auto&) { return std::optional<Rect>(); }),
              WindowControlResult(WindowControlError::noTarget));
    EXPECT_TRUE(desk.ax->writes().empty());
    EXPECT_EQ(desk.ax->frame(id), (Rect{100, 50, 800, 600}));
}

TEST_F(WindowControllerTest, ConvertsTheFrameForTheFunctionAndTheTargetBack) {
    SimWindowID id = open(42, {100, 50, 800, 600});
    auto controller = make();
    std::optional<Rect> seen;
    size_t seenDisplays = 0;
    auto result = controller->applyFrame(wrap(id, 42), [&](const std::vector<Display>& list, const Rect& frame) {
        seen = frame;
        seenDisplays = list.size();
        return std::optional<Rect>(Rect{0, 25, 960, 1055});
    });
    EXPECT_EQ(seen, (Rect{100, 430, 800, 600}));
    EXPECT_EQ(seenDisplays, 1u);
    EXPECT_EQ(displayCalls, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.outcome(), (MoveOutcome{{0, 0, 960, 1055}, Rect{0, 0, 960, 1055}}));
    EXPECT_EQ(desk.ax->frame(id), (Rect{0, 0, 960, 1055}));
}

TEST_F(WindowControllerTest, PerformMovesTheFocusedWindowWithTheLayoutEngine) {
    open(42, {100, 50, 800, 600});
    SimWindowID focused = open(42, {300, 200, 500, 400});
    auto controller = make();
    auto result = controller->perform(WindowAction::rightHalf, 42);
    ASSERT_TRUE(result);
    // The right half of the visible frame (960, 0, 960, 1055) is y 25 down from the top.
    EXPECT_EQ(result.outcome().requested, (Rect{960, 25, 960, 1055}));
    EXPECT_TRUE(result.outcome().isExact());
    EXPECT_EQ(desk.ax->frame(focused), (Rect{960, 25, 960, 1055}));
    EXPECT_EQ(lookUps, 1);
}

TEST_F(WindowControllerTest, WithoutAnOriginDisplayTheFirstDisplaysHeightIsUsed) {
    displays = {Display(2, "Right", {1920, 0, 2560, 1440}, {1920, 0, 2560, 1415}),
                Display(3, "Left", {-1280, 0, 1280, 800}, {-1280, 0, 1280, 800})};
    SimWindowID id = open(42, {2000, 100, 800, 600});
    auto controller = make();
    std::optional<Rect> seen;
    auto result = controller->applyFrame(wrap(id, 42), [&](auto&, const Rect& frame) {
        seen = frame;
        return std::optional<Rect>(Rect{1920, 40, 1000, 1000});
    });
    EXPECT_EQ(seen, (Rect{2000, 1440 - 700, 800, 600}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.outcome().requested, (Rect{1920, 400, 1000, 1000}));
}

TEST_F(WindowControllerTest, EmptyDisplayListGivesNoTargetForActionsAndHeightZeroForFunctions) {
    displays.clear();
    SimWindowID id = open(42, {100, 50, 800, 600});
    auto controller = make();
    EXPECT_EQ(controller->perform(WindowAction::maximize, 42), WindowControlResult(WindowControlError::noTarget));
    EXPECT_EQ(desk.ax->frame(id), (Rect{100, 50, 800, 600}));
    std::optional<Rect> seen;
    auto result = controller->applyFrame(wrap(id, 42), [&](auto&, const Rect& frame) {
        seen = frame;
        return std::optional<Rect>(Rect{10, -300, 200, 100});
    });
    EXPECT_EQ(seen, (Rect{100, -650, 800, 600}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.outcome().requested, (Rect{10, 200, 200, 100}));
    auto outcomes = controller->move({{wrap(id, 42), {0, -100, 50, 50}}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].requested, (Rect{0, 50, 50, 50}));
}

TEST_F(WindowControllerTest, MovesWithoutAnimationUntilAnimateIsReplaced) {
    SimWindowID id = open(42, {100, 50, 800, 600});
    auto controller = make();
    ASSERT_TRUE(controller->apply(WindowAction::leftHalf, wrap(id, 42)));
    EXPECT_TRUE(controller->answeredAtOnce);
    EXPECT_EQ(desk.ax->writes().size(), 3u);

    controller->animate = [] { return true; };
    desk.ax->clearCalls();
    auto result = controller->apply(WindowAction::rightHalf, wrap(id, 42));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result.outcome().isExact());
    // The default 0.18 s animation: nine frames, the last wait ending at 10/60 s.
    EXPECT_FALSE(controller->answeredAtOnce);
    EXPECT_NEAR(controller->took, 10 / 60.0, 1e-9);
    EXPECT_GT(desk.ax->writes().size(), 3u);
}

TEST_F(WindowControllerTest, MoveConvertsEveryTargetAndKeepsTheOrder) {
    SimWindowID a = open(42, {0, 0, 100, 100});
    SimWindowID b = open(43, {0, 0, 100, 100});
    auto controller = make();
    auto outcomes = controller->move({{wrap(b, 43), {0, 880, 300, 200}}, {wrap(a, 42), {500, 0, 400, 300}}});
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], (MoveOutcome{{0, 0, 300, 200}, Rect{0, 0, 300, 200}}));
    EXPECT_EQ(outcomes[1], (MoveOutcome{{500, 780, 400, 300}, Rect{500, 780, 400, 300}}));
    EXPECT_EQ(displayCalls, 1);
}

TEST_F(WindowControllerTest, WindowThatDisappearsAfterTheLookUpGivesNoFrame) {
    SimWindowID id = open(42, {100, 50, 800, 600});
    desk.ax->setCallHook([&](const SimAXCall& c) {
        if (c.name == ax::kFocusedWindow) desk.ax->removeWindow(id);
    });
    auto controller = make();
    EXPECT_EQ(controller->perform(WindowAction::maximize, 42), WindowControlResult(WindowControlError::noFrame));
    EXPECT_TRUE(desk.ax->writes().empty());
}

TEST_F(WindowControllerTest, ApplicationThatStopsAnsweringMidMoveEndsWithAnOutcomeWithoutActualFrame) {
    SimWindowID id = open(42, {100, 50, 800, 600});
    desk.ax->setCallHook([&](const SimAXCall& c) {
        if (c.op == "set") desk.ax->setResponseDelay(42, SimAccessibility::kNeverAnswers);
    });
    auto controller = make();
    controller->animate = [] { return true; };
    double t0 = desk.loop->monotonic();
    auto result = controller->perform(WindowAction::leftHalf, 42);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.outcome(), (MoveOutcome{{0, 25, 960, 1055}, std::nullopt}));
    // Every call after the first write waits one time-out and no more: frame 1's position
    // (6 s) passes the animation's cut-off; then the mode read on the application element
    // (1 s, set by the look-up), three writes and two read-backs (6 s each).
    EXPECT_DOUBLE_EQ(desk.loop->monotonic() - t0, 6 + 1 + 3 * 6 + 2 * 6);
    // The window keeps the size of the animation's first frame, the one write that landed.
    EXPECT_EQ(desk.ax->frame(id), (Rect{100, 50, 843, 723}));
}

TEST(WindowControlResultTest, HoldsAnOutcomeOrAnError) {
    WindowControlResult ok(MoveOutcome{{1, 2, 3, 4}, std::nullopt});
    WindowControlResult bad(WindowControlError::noTarget);
    EXPECT_TRUE(ok.ok());
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), WindowControlError::noTarget);
    EXPECT_NE(ok, bad);
    EXPECT_NE(std::hash<WindowControlError>{}(WindowControlError::noFrame),
              std::hash<WindowControlError>{}(WindowControlError::noTarget));
}

} // namespace
