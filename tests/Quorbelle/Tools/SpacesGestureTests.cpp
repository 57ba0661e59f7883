// The hand of the Spaces mover: the search for a free spot on the title bar, and the
// gesture's exact timeline of events and waits on the simulated desktop.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Tools/SpacesController.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/SimWindowDesktop.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Log = std::vector<std::string>;
using Step = SpaceMovePlan::Step;
using T = SyntheticEventType;

// ---- The gesture ----

class GestureTest : public ::testing::Test {
protected:
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimulatedDesktopParts> desk = makeSimulatedDesktop(loop);
    SimSyntheticInput& input = *desk->syntheticInput;

    // Notes' "Shopping List" (120, 90, 700 × 560) is held here; the pointer rests at (400, 300).
    static constexpr Point kGrab{430, 104};

    void perform(const Step& step) { SpacesController::performGesture(input, input, step, kGrab); }
    SimWindowID notes() {
        for (const auto& w : desk->accessibility->listWindows())
            if (w.pid == 602) return w.id;
        return -1;
    }
    uint64_t laptopDesktop() { return desk->spaces->display(*SimDesktopPreset::laptop().uuid)->current; }

    // The timeline up to the shortcut, and from the last drag to the end, around `keys`.
    static Log timeline(const Log& keys, const Log& end = {"post leftMouseUp (437, 104)"}) {
        Log log = {"source 1", "post mouseMoved (430, 104)", "sleep 60 ms", "post leftMouseDown (430, 104)",
                   "sleep 150 ms"};
        for (int i = 1; i <= 6; ++i) {
            log.push_back("post leftMouseDragged (" + std::to_string(430 + i) + ", 104) delta (1, 0)");
            log.push_back("sleep 20 ms");
        }
        log.push_back("sleep 120 ms");
        log.insert(log.end(), keys.begin(), keys.end());
        log.push_back("post leftMouseDragged (437, 104) delta (1, 0)");
        log.push_back("sleep 80 ms");
        log.insert(log.end(), end.begin(), end.end());
        log.push_back("sleep 80 ms");
        return log;
    }
    static Log press(int keyCode, const char* flags) {
        std::string down = "post keyDown " + std::to_string(keyCode) + " flags " + flags;
        std::string up = "post keyUp " + std::to_string(keyCode) + " flags " + flags;
        return {down, "sleep 40 ms", up, "sleep 40 ms", "sleep 650 ms"};
    }
    static Log closing() { return {"warp (400, 300)", "release source 1"}; }
    static Log concat(std::initializer_list<Log> parts) {
        Log out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

TEST_F(GestureTest, DesktopThreeIsOneControlThreePressWhileTheWindowIsHeld) {
    Rect before = desk->accessibility->frame(notes());
    double clock = loop->monotonic();
    perform(Step::toDesktop(3));
    EXPECT_EQ(input.log(), concat({timeline(press(20, "0x40000")), closing()}));
    EXPECT_NEAR(input.sleptSeconds(), 1.340, 1e-9);
    EXPECT_EQ(loop->monotonic(), clock);  // the main loop's clock is untouched
    // The window went along and was let go 7 points right of where it was held.
    EXPECT_EQ(laptopDesktop(), 3u);
    EXPECT_EQ(desk->spaces->windowSpaces(*desk->accessibility->window(notes()).windowNumber),
              (std::vector<uint64_t>{3}));
    EXPECT_EQ(desk->accessibility->frame(notes()).origin, (Point{before.x() + 7, before.y()}));
    EXPECT_FALSE(desk->input->isLeftButtonDown());
    EXPECT_EQ(desk->input->pointer(), (Point{400, 300}));
}

TEST_F(GestureTest, TwoArrowPressesAre730MillisecondsApartWithTheButtonDown) {
    perform(Step::arrows(true, 2));
    EXPECT_EQ(input.log(), concat({timeline(concat({press(124, "0xA40000"), press(124, "0xA40000")})), closing()}));
    EXPECT_NEAR(input.sleptSeconds(), 0.610 + 2 * 0.730, 1e-9);
    EXPECT_EQ(laptopDesktop(), 3u);
    // The final drag continues from the sixth: its delta is one point, not seven.
    auto posted = input.posted();
    auto lastDrag = std::find_if(posted.rbegin(), posted.rend(),
                                 [](const SyntheticEvent& e) { return e.type == T::leftMouseDragged; });
    ASSERT_NE(lastDrag, posted.rend());
    EXPECT_EQ(lastDrag->location, (Point{437, 104}));
    EXPECT_EQ(std::make_pair(lastDrag->deltaX, lastDrag->deltaY), std::make_pair(int64_t{1}, int64_t{0}));

    // Left, and a count of 0 presses nothing.
    input.clearLog();
    perform(Step::arrows(false, 1));
    Log expected = concat({timeline(press(123, "0xA40000")), Log{"warp (400, 300)", "release source 2"}});
    expected[0] = "source 2";
    EXPECT_EQ(input.log(), expected);
    EXPECT_EQ(laptopDesktop(), 2u);
    input.clearLog();
    perform(Step::arrows(true, 0));
    EXPECT_NEAR(input.sleptSeconds(), 0.610, 1e-9);
    EXPECT_EQ(laptopDesktop(), 2u);
}

TEST_F(GestureTest, AnEventThatCannotBeMadeIsSkippedAndItsWaitsStillPass) {
    input.failEvents(T::mouseMoved);
    input.failEvents(T::keyDown);
    perform(Step::toDesktop(2));
    Log expected = timeline({"cannot make keyDown", "sleep 40 ms", "post keyUp 19 flags 0x40000", "sleep 40 ms",
                             "sleep 650 ms"});
    expected[1] = "cannot make mouseMoved";
    EXPECT_EQ(input.log(), concat({expected, closing()}));
    EXPECT_NEAR(input.sleptSeconds(), 1.340, 1e-9);
    EXPECT_EQ(laptopDesktop(), 1u);  // without the key down, nothing switched
}

TEST_F(GestureTest, AnUnreadablePointerIsNotPutBack) {
    input.failEvents(T::null, -1);
    perform(Step::toDesktop(2));
    Log log = input.log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "cannot make null");
    EXPECT_EQ(log.back(), "release source 1");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("warp", 0) == 0; }), 0);
    EXPECT_EQ(desk->input->pointer(), (Point{437, 104}));  // where the gesture left it
}

TEST_F(GestureTest, AReleaseThatCannotBeMadeIsTriedOnceMoreFromAFreshSource) {
    input.failEvents(T::leftMouseUp);
    perform(Step::toDesktop(2));
    EXPECT_EQ(input.log(), concat({timeline(press(19, "0x40000"), {"cannot make leftMouseUp", "source 2",
                                                                   "post leftMouseUp (437, 104)", "release source 2"}),
                                   closing()}));
    // The button is not left held for the whole system.
    EXPECT_FALSE(desk->input->isLeftButtonDown());
    EXPECT_FALSE(desk->input->heldWindow());
    auto posted = input.posted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().type, T::leftMouseUp);
    EXPECT_EQ(posted.back().sourceID, 2u);
}

TEST_F(GestureTest, WithoutAPressNoSecondReleaseIsTried) {
    input.failEvents(T::leftMouseDown);
    input.failEvents(T::leftMouseUp);
    perform(Step::toDesktop(2));
    Log log = input.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "source 2"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "cannot make leftMouseUp"), 1);
    EXPECT_FALSE(desk->input->isLeftButtonDown());
}

TEST(PostMouseEventTest, DragDeltasTruncateAndTheLastPointAlwaysAdvances) {
    struct Case {
        const char* name;
        SyntheticEventType type;
        Point last, point;
        bool fails;
        int64_t dx, dy;
    } cases[] = {
        {"fractions toward zero", T::leftMouseDragged, {10.9, 5}, {12.7, 3.2}, false, 1, -1},
        {"less than a point", T::leftMouseDragged, {0, 0}, {0.99, -0.5}, false, 0, 0},
        {"whole points", T::leftMouseDragged, {430, 104}, {437, 100}, false, 7, -4},
        {"only drags carry deltas", T::leftMouseDown, {0, 0}, {5, 5}, false, 0, 0},
        {"a skipped event still moves the last point", T::leftMouseDragged, {1, 1}, {9, 9}, true, 0, 0},
    };
    for (const auto& c : cases) {
        SimSyntheticInput input(nullptr);
        if (c.fails) input.failEvents(c.type);
        Point last = c.last;
        bool posted = SpacesController::postMouseEvent(input, nullptr, c.type, last, c.point);
        EXPECT_EQ(posted, !c.fails) << c.name;
        EXPECT_EQ(last, c.point) << c.name;
        if (c.fails) {
            EXPECT_TRUE(input.posted().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(input.posted().size(), 1u) << c.name;
        EXPECT_EQ(input.posted()[0].location, c.point) << c.name;
        EXPECT_EQ(input.posted()[0].deltaX, c.dx) << c.name;
        EXPECT_EQ(input.posted()[0].deltaY, c.dy) << c.name;
    }
}

// ---- The grab search ----

class GrabSearchTest : public ::testing::Test {
protected:
    test::SimWindowDesktop desk;
    static constexpr int kApp = 42;
    static constexpr double kLeft = 100, kTop = 200;

    GrabSearchTest() { desk.addApp(kApp, "com.example.editor", "Editor"); }

    // A window at (100, 200) of the width whose title bar holds the given parts.
    std::shared_ptr<AXWindow> window(double width, std::vector<SimChildElement> parts) {
        SimWindow w;
        w.title = "Doc";
        w.frame = Rect(kLeft, kTop, width, 400);
        w.children = std::move(parts);
        SimWindowID id = desk.ax->addWindow(kApp, w);
        return std::make_shared<AXWindow>(desk.ax, desk.ax->windowElement(id), desk.ax->applicationElement(kApp), kApp);
    }
    static SimChildElement zoomButton() {
        return {ax::kButtonRole, std::string(ax::kZoomButtonSubrole), {48, 6, 14, 16}, std::nullopt};
    }
    static SimChildElement button(Rect r) { return {ax::kButtonRole, std::nullopt, r, std::nullopt}; }
    static SimChildElement toolbar(double width) { return {ax::kToolbarRole, std::nullopt, {0, 0, width, 28}, std::nullopt}; }

    // The points the search tried, window-relative, as "x,y".
    std::vector<std::string> probes() {
        std::vector<std::string> out;
        for (const auto& call : desk.ax->calls()) {
            if (call.op != "hitTest") continue;
            double x = 0, y = 0;
            std::sscanf(call.value.c_str(), "(%lf, %lf)", &x, &y);
            out.push_back(std::to_string(int(x - kLeft)) + "," + std::to_string(int(y - kTop)));
        }
        return out;
    }
    std::optional<Point> search(const std::shared_ptr<AXWindow>& w) {
        desk.ax->clearCalls();
        return SpacesController::findGrabPoint(*w, *w->frame());
    }
    static Point at(double x, double y) { return {kLeft + x, kTop + y}; }
};

TEST_F(GrabSearchTest, TheSearchTriesEvery24PointsOfTwoRowsUntilTheWindowItselfAnswers) {
    struct Case {
        const char* name;
        double width;
        std::vector<SimChildElement> parts;
        std::optional<Point> grab;
        std::vector<std::string> probes;
    };
    const double w = 300;
    std::vector<Case> cases = {
        {"zoom button: 10 right of its edge, at its middle", w, {zoomButton(), toolbar(w)}, at(72, 14), {"72,14"}},
        {"no zoom button: from 80, 14 down", w, {toolbar(w)}, at(80, 14), {"80,14"}},
        {"buttons: 24-point steps past them",
         w,
         {zoomButton(), button({60, 10, 70, 10}), toolbar(w)},
         at(144, 14),
         {"72,14", "96,14", "120,14", "144,14"}},
        {"the first row taken: 6 below the top",
         w,
         {zoomButton(), button({62, 10, w, 10}), toolbar(w)},
         at(72, 6),
         {"72,14", "96,14", "120,14", "144,14", "168,14", "192,14", "216,14", "240,14", "72,6"}},
        {"nothing free: none after both rows",
         200,
         {zoomButton(), button({62, 0, 200, 28})},
         std::nullopt,
         {"72,14", "96,14", "120,14", "144,14", "72,6", "96,6", "120,6", "144,6"}},
        {"x stops before maxX − 40", 150, {zoomButton(), button({62, 0, 150, 28})}, std::nullopt,
         {"72,14", "96,14", "72,6", "96,6"}},
        {"a window too narrow is not probed at all", 110, {zoomButton(), toolbar(110)}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        auto found = search(window(c.width, c.parts));
        EXPECT_EQ(found, c.grab) << c.name;
        EXPECT_EQ(probes(), c.probes) << c.name;
    }
}

TEST_F(GrabSearchTest, OnlyTheWindowsOwnSurfacesCount) {
    // Title text, a group and an unknown element answer for the window; a button does not,
    // and neither does another application's window lying over the title bar.
    auto w = window(300, {zoomButton(), button({62, 0, 34, 28}), {ax::kStaticTextRole, std::nullopt, {96, 0, 30, 28}, {}},
                          toolbar(300)});
    EXPECT_EQ(search(w), at(96, 14));

    desk.addApp(43, "com.example.other", "Other");
    SimWindow cover;
    cover.frame = Rect(kLeft + 60, kTop + 10, 240, 10);  // over the first row (14 down), not the second (6)
    desk.ax->addWindow(43, cover);
    EXPECT_EQ(search(w), at(96, 6));
}

TEST_F(GrabSearchTest, EachProbeWaitsAtMostTwoTenthsOfASecond) {
    auto w = window(200, {toolbar(200)});
    Rect frame = *w->frame();
    desk.ax->setResponseDelay(kApp, 5);  // the application hangs
    desk.ax->clearCalls();
    size_t before = desk.loop->sleeps().size();
    EXPECT_EQ(SpacesController::findGrabPoint(*w, frame), std::nullopt);
    EXPECT_EQ(probes().size(), 8u);
    // Asking for the zoom button waits as long as the application takes (5 s, within the
    // platform's default); each of the eight hit tests gives up after 0.2 s.
    auto sleeps = desk.loop->sleeps();
    std::vector<double> waited(sleeps.begin() + long(before), sleeps.end());
    EXPECT_EQ(waited, (std::vector<double>{5, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2}));
}

} // namespace
} // namespace qb
