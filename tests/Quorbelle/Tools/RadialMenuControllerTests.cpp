// The radial menu, driven by modifier and key events as the simulated desktop routes them,
// on the virtual clock.
#include "Quorbelle/Tools/RadialMenuController.h"

#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/Format.h"
#include "Support/Grids.h"
#include "WindowCore/Geometry.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

constexpr uint32_t kRightOption = 61, kLeftOption = 58;
constexpr double kPrimaryHeight = 982;

class RadialTests : public DesktopModelFixture {
protected:
    void SetUp() override {
        startModel();
        // A 3 × 3 grid on the laptop: the middle zone is the hub.
        useCustomGrid(equalGrid(3, 3), "custom-nine", laptop().monitorID);
        // As the desktop view does: keys reach the local monitors while a panel is key.
        desktop->hasKeyPanel = [this] { return radial().panel() && radial().panel()->isKey(); };
        pointerAt({700, 500});
    }
    void TearDown() override { desktop->hasKeyPanel = nullptr; }
    RadialMenuController& radial() { return model->radial(); }
    Display laptop() {
        for (const auto& d : model->displays.get())
            if (d.frame.origin == Point{0, 0}) return d;
        throw std::runtime_error("no laptop");
    }
    void pointerAt(Point screen) { desktop->pointer->setLocation(screen); }
    void flags(uint32_t keyCode, uint64_t f) {
        desktop->changeFlags(keyCode, f);
        loop->runPending();
    }
    void holdTrigger() { flags(kRightOption, kEventFlagOption); }
    // Its snap, if any, ends on the loop's clock.
    void releaseTrigger() {
        flags(kRightOption, 0);
        finishMoves();
    }
    void openRing() {
        holdTrigger();
        loop->advance(0.25);
        ASSERT_TRUE(radial().isOpen());
    }
    Rect notesScreenFrame() { return Geometry::flipped(ax().frame(windowTitled("Shopping List")), kPrimaryHeight); }
    Rect zoneFrame(int index) {
        GridSpec g = model->grids().grid(laptop());
        return GridLayout::frame(g.zones()[size_t(index)].cells, g, laptop().visibleFrame);
    }
};

TEST_F(RadialTests, ATapShorterThanTheArmingDelayOpensNothing) {
    holdTrigger();
    loop->advance(0.2);
    releaseTrigger();
    loop->advance(1);
    EXPECT_FALSE(radial().isOpen());
    EXPECT_EQ(logs.infosStartingWith("radial: "),
              (std::vector<std::string>{"radial: right ⌥ down", "radial: right ⌥ up (open=0, spoiled=0)"}));
}

TEST_F(RadialTests, AChordAClickOrAnotherModifierSpoilsTheGesture) {
    const std::function<void()> spoilers[] = {
        [this] { desktop->typeKey(0, kEventFlagOption); },  // ⌥A typed into Notes
        [this] {
            desktop->input->leftMouseDown({900, 700}, kEventFlagOption);
            desktop->input->leftMouseUp({900, 700}, kEventFlagOption);
        },
        [this] { flags(56, kEventFlagOption | kEventFlagShift); },
    };
    for (const auto& spoiler : spoilers) {
        logs.clear();
        holdTrigger();
        spoiler();
        loop->runPending();
        EXPECT_TRUE(radial().isSpoiled());
        loop->advance(0.5);
        EXPECT_FALSE(radial().isOpen());
        releaseTrigger();
        EXPECT_EQ(logs.infosStartingWith("radial: ").back(), "radial: right ⌥ up (open=0, spoiled=1)");
    }
}

TEST_F(RadialTests, OnlyAnotherKeyGoingDownSpoilsATapNotOneComingUp) {
    struct Step {
        uint32_t keyCode;
        uint64_t flags;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int spoiled;
    };
    constexpr uint32_t kLeftOption = 58, kLeftShift = 56;
    constexpr uint64_t kOpt = kEventFlagOption, kShift = kEventFlagShift;
    const Case cases[] = {
        // A key-sending tool holds left ⌥ around the right one: its release is no chord.
        {"left option around the tap", {{kLeftOption, kOpt}, {kRightOption, kOpt}, {kLeftOption, 0}, {kRightOption, 0}}, 0},
        {"the same with the family flag still set", {{kLeftOption, kOpt}, {kRightOption, kOpt}, {kLeftOption, kOpt}, {kRightOption, 0}}, 0},
        {"a plain tap", {{kRightOption, kOpt}, {kRightOption, 0}}, 0},
        // Shift pressed and let go while the trigger is held: a chord, whatever comes after.
        {"shift pressed during the tap", {{kRightOption, kOpt}, {kLeftShift, kOpt | kShift}, {kLeftShift, kOpt}, {kRightOption, 0}}, 1},
        // Held from before, shift goes down again during the next tap.
        {"shift again", {{kLeftShift, kShift}, {kLeftShift, 0}, {kRightOption, kOpt}, {kLeftShift, kOpt | kShift}, {kLeftShift, kOpt}, {kRightOption, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        for (const Step& step : c.steps) {
            flags(step.keyCode, step.flags);
            loop->advance(0.02);
        }
        EXPECT_FALSE(radial().isOpen());
        EXPECT_EQ(logs.infosStartingWith("radial: ").back(),
                  "radial: right ⌥ up (open=0, spoiled=" + std::to_string(c.spoiled) + ")");
    }
}

TEST_F(RadialTests, TheRingOpensKeyWhileTheFrontApplicationStaysActiveAndReleasingSnaps) {
    pointerAt({700, 500});
    openRing();
    auto panel = radial().panel();
    EXPECT_EQ(panel->spec(), PanelSpec::keyable());
    EXPECT_TRUE(panel->isKey());
    EXPECT_TRUE(panel->isVisible());
    ASSERT_TRUE(desktop->workspace->frontmostApplication());
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, kNotes);
    EXPECT_EQ(radial().state()->appName, "Notes");
    // Keys typed now reach the ring's local monitor and go no further.
    EXPECT_EQ(desktop->typeKey(0, 0), SimulatedDesktopParts::KeyRoute::program);
    EXPECT_TRUE(desktop->receivedKeys.empty());

    // The pointer far to the right lights the right middle zone and previews it.
    pointerAt({700 + 200, 500});
    loop->advance(0.02);
    ASSERT_TRUE(radial().state()->highlighted);
    const int lit = *radial().state()->highlighted;
    auto overlay = model->overlay().model(laptop().monitorID);
    ASSERT_TRUE(overlay && overlay->content());
    EXPECT_EQ(overlay->content()->target, model->grids().grid(laptop()).zones()[size_t(lit)].cells);
    // The preview's label keeps clear of the ring, which lies over the same display.
    EXPECT_EQ(overlay->content()->labelClearOf, std::optional<Rect>(panel->frame()));

    releaseTrigger();
    EXPECT_FALSE(radial().isOpen());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(notesScreenFrame(), zoneFrame(lit));
    EXPECT_EQ(model->lastResult.get(), "Snap → Notes");
    EXPECT_EQ(logs.infosStartingWith("radial: ").back(), "radial: right ⌥ up (open=1, spoiled=0)");
}

TEST_F(RadialTests, ReleasingAtTheCentreTakesTheHubAndEscapeMovesNothing) {
    openRing();
    ASSERT_TRUE(radial().state()->layout.hub);
    EXPECT_EQ(radial().state()->highlighted, radial().state()->layout.hub);
    releaseTrigger();
    EXPECT_EQ(notesScreenFrame(), zoneFrame(*radial().state()->layout.hub));

    const Rect before = notesScreenFrame();
    logs.clear();
    openRing();
    EXPECT_TRUE(desktop->inputEvents->deliverLocal(InputEvent::keyDown(RadialMenuController::kEscapeKey)));
    EXPECT_FALSE(radial().isOpen());
    releaseTrigger();  // the later release only cancels
    EXPECT_EQ(notesScreenFrame(), before);
    EXPECT_EQ(logs.infosStartingWith("radial: "), (std::vector<std::string>{"radial: right ⌥ down"}));
}

// The ring shows at once; the zone under the pointer is lit and previewed at the tracking's
// first tick, a frame later. Closed before that tick, the ring leaves no preview behind.
TEST_F(RadialTests, TheZoneUnderThePointerIsPreviewedAFrameAfterTheRingShows) {
    auto previewShown = [&] {
        auto panel = model->overlay().panel(laptop().monitorID);
        return panel && panel->isVisible();
    };
    radial().open();
    ASSERT_TRUE(radial().panel()->isVisible());
    loop->runPending();
    EXPECT_FALSE(previewShown());
    EXPECT_FALSE(radial().state()->highlighted);
    loop->advance(RadialMenuController::kTrackInterval);
    ASSERT_TRUE(radial().state()->layout.hub);
    EXPECT_EQ(radial().state()->highlighted, radial().state()->layout.hub);
    EXPECT_TRUE(previewShown());
    EXPECT_TRUE(desktop->inputEvents->deliverLocal(InputEvent::keyDown(RadialMenuController::kEscapeKey)));
    EXPECT_FALSE(previewShown());

    radial().open();
    EXPECT_TRUE(desktop->inputEvents->deliverLocal(InputEvent::keyDown(RadialMenuController::kEscapeKey)));
    loop->advance(RadialMenuController::kTrackInterval);
    EXPECT_FALSE(radial().isOpen());
    EXPECT_FALSE(previewShown());
    EXPECT_FALSE(radial().state()->highlighted);
}

// The ring's window closing while the ring is open (its application gone with it): the release
// says that window closed, of the application it was, with a failure's mark.
TEST_F(RadialTests, TheTargetClosingWhileTheRingIsOpenSaysItsWindowClosed) {
    openRing();
    pointerAt({700 + 200, 500});
    loop->advance(0.02);
    ASSERT_TRUE(radial().state()->highlighted);
    ax().removeWindow(windowTitled("Shopping List"));
    desktop->workspace->removeApplication(kNotes);
    releaseTrigger();
    EXPECT_EQ(model->lastResult.get(), "Couldn’t move Notes: its window closed");
    EXPECT_EQ(Toasts::symbolFor(*model->lastResult.get()), "exclamationmark.circle");
}

// Released over the zone the window already fills as far as its minimum lets it, the ring
// has nothing to do and says so: nothing failed. Filling it exactly, the snap is reported
// as any other.
TEST_F(RadialTests, ReleasingOverTheZoneTheWindowAlreadyFillsReportsNoFailure) {
    struct Case {
        const char* name;
        Size minimum;
        std::string result;
    } cases[] = {{"fills it exactly", {0, 0}, "Snap → Notes"},
                 {"held wider than the zone by its minimum", {700, 0}, "Nothing to do for Snap"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ax().updateWindow(windowTitled("Shopping List"), [&](SimWindow& w) { w.minSize = c.minimum; });
        pointerAt({700, 500});
        openRing();
        pointerAt({700 + 200, 500});
        loop->advance(0.02);
        ASSERT_TRUE(radial().state()->highlighted);
        const int lit = *radial().state()->highlighted;
        releaseTrigger();
        const Rect placed = notesScreenFrame();
        const double width = std::max(c.minimum.width, zoneFrame(lit).width());
        // Wider than the zone, it is kept on the laptop's screen, shifted in from its right edge.
        ASSERT_EQ(placed.origin,
                  (Point{std::min(zoneFrame(lit).minX(), laptop().visibleFrame.maxX() - width), zoneFrame(lit).minY()}));
        ASSERT_EQ(placed.size.width, width);

        pointerAt({700, 500});
        openRing();
        pointerAt({700 + 200, 500});
        loop->advance(0.02);
        ASSERT_EQ(radial().state()->highlighted, std::optional<int>(lit));
        releaseTrigger();
        EXPECT_EQ(notesScreenFrame(), placed);
        EXPECT_EQ(model->lastResult.get(), c.result);
    }
}

// A loop kept busy (the ring's first drawing) may not tick between the pointer's move and the
// release: the release takes the zone the pointer points at, not the one lit at the last tick.
TEST_F(RadialTests, ReleasingBeforeTheNextTickTakesTheZoneThePointerPointsAt) {
    openRing();
    ASSERT_EQ(radial().state()->highlighted, radial().state()->layout.hub);
    pointerAt({700 + 200, 500});
    const auto pointed =
        RadialLayout::slotAt(radial().state()->layout, {200, 0}, RadialMenuController::kDeadRadius);
    ASSERT_TRUE(pointed);
    ASSERT_NE(pointed, radial().state()->layout.hub);
    releaseTrigger();
    EXPECT_EQ(notesScreenFrame(), zoneFrame(*pointed));
}

TEST_F(RadialTests, ThePanelIsCentredBelowThePointerAndKeptInsideTheVisibleFrame) {
    const Display d = laptop();
    auto ppmm = d.pointsPerMillimetre();
    const double s = ppmm && *ppmm > 0 ? std::clamp(*ppmm / 5, 1.0, 1.9) : 1;
    const double w = 700 * s, h = 420 * s;
    struct Case {
        Point pointer;
        Point origin;
    };
    const Case cases[] = {
        {{756, 480}, {756 - w / 2, std::max(0.0, 480 - h / 2 - 15 * s)}},
        {{10, 10}, {0, 0}},                                         // the bottom left corner
        {{1500, 950}, {d.visibleFrame.maxX() - w, d.visibleFrame.maxY() - h}},  // the top right
    };
    for (const auto& c : cases) {
        pointerAt(c.pointer);
        openRing();
        EXPECT_DOUBLE_EQ(radial().state()->scale, s);
        EXPECT_EQ(radial().panel()->frame(), Rect(c.origin.x, c.origin.y, w, h));
        radial().close(false);
        releaseTrigger();
    }
}

// The ring takes the scale of the program's own windows on the monitor under the pointer,
// read at every opening; the monitor's density counts in those points.
TEST_F(RadialTests, TheRingTakesTheScaleOfTheMonitorUnderThePointer) {
    const Rect external(1512, 0, 2560, 1440);
    double externalScale = 2;
    panels->setScaleSource([&](const Rect& area) { return external.contains(area.center()) ? externalScale : 1.0; });
    const Display d = laptop();
    const double laptopScale = std::clamp(*d.pointsPerMillimetre() / 5, 1.0, 1.9);  // 1512 pt over 302 mm
    struct Case {
        const char* name;
        Point pointer;
        double externalScale;
        double scale;
    };
    const Case cases[] = {
        {"laptop at 1", {756, 480}, 2, laptopScale},
        // 2560 over 597 mm is 4.3 units a millimetre, 2.1 points: the interface's scale alone.
        {"external at 2", {2800, 700}, 2, 2},
        {"external at 1.5", {2800, 700}, 1.5, 1.5},
        // 4.3 units a millimetre at 0.75: 5.7 points, a ring 1.14 times as large as the points.
        {"external at 0.75", {2800, 700}, 0.75, 0.75 * (2560.0 / 597 / 0.75 / 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        externalScale = c.externalScale;
        pointerAt(c.pointer);
        openRing();
        EXPECT_NEAR(radial().state()->scale, c.scale, 1e-12);
        EXPECT_NEAR(radial().panel()->frame().width(), 700 * c.scale, 1e-9);
        EXPECT_NEAR(radial().panel()->frame().height(), 420 * c.scale, 1e-9);
        radial().close(false);
        releaseTrigger();
    }
}

TEST_F(RadialTests, ThePointerAngleGrowsPastAFullTurnInsteadOfJumpingBack) {
    openRing();
    const Point o = radial().origin();
    for (int step = 0; step <= 24; ++step) {  // one and a half turns, counter-clockwise
        const double a = step * 22.5 * M_PI / 180;
        pointerAt({o.x + 100 * std::cos(a), o.y + 100 * std::sin(a)});
        loop->advance(1.0 / 60);
    }
    EXPECT_NEAR(radial().state()->pointerAngle, 540, 0.01);
    EXPECT_TRUE(radial().state()->pointerOut);
}

TEST_F(RadialTests, TheRingRedrawsWhileItsSpringsRunAfterThePointerStopsAndThenRests) {
    for (bool reduceMotion : {false, true}) {
        uiPreferences->reduceMotionOn = reduceMotion;
        openRing();
        size_t redraws = 0;
        auto token = radial().state()->observeChanges([&] { ++redraws; });
        const Point o = radial().origin();
        pointerAt({o.x + 200, o.y});
        loop->advance(1.0 / 60);
        ASSERT_TRUE(radial().state()->highlighted);
        EXPECT_EQ(redraws, 1u);
        EXPECT_EQ(radial().state()->animation->isAnimating(), !reduceMotion);
        // The pointer rests; the lit pill's spring and the arc still move, unless motion is reduced.
        redraws = 0;
        loop->advance(0.1);
        if (reduceMotion) {
            EXPECT_EQ(redraws, 0u);
        } else {
            EXPECT_GE(redraws, 5u);
        }
        loop->advance(1);
        EXPECT_FALSE(radial().state()->animation->isAnimating());
        redraws = 0;
        loop->advance(1);
        EXPECT_EQ(redraws, 0u) << reduceMotion;
        radial().close(false);
        releaseTrigger();
    }
}

TEST_F(RadialTests, TabAndLeftWrapAroundTheMonitors) {
    openRing();
    ASSERT_EQ(radial().displays().size(), 2u);
    EXPECT_EQ(radial().displayIndex(), 0);
    EXPECT_TRUE(desktop->inputEvents->deliverLocal(InputEvent::keyDown(RadialMenuController::kLeftArrowKey)));
    EXPECT_EQ(radial().displayIndex(), 1);
    EXPECT_EQ(radial().state()->monitorName, model->monitorName(radial().displays()[1]));
    EXPECT_TRUE(desktop->inputEvents->deliverLocal(InputEvent::keyDown(RadialMenuController::kTabKey)));
    EXPECT_EQ(radial().displayIndex(), 0);
    EXPECT_TRUE(radial().isOpen());
}

TEST_F(RadialTests, StartInstallsOneGlobalAndOneLocalMonitorOnce) {
    radial().start();  // start-up started it already
    const auto global = desktop->inputEvents->globalMasks();
    EXPECT_EQ(std::count(global.begin(), global.end(), RadialMenuController::kGlobalMask), 1);
    EXPECT_EQ(desktop->inputEvents->localMasks(), (std::vector<InputEventMask>{RadialMenuController::kLocalMask}));
}

TEST_F(RadialTests, OffReactsToNothingAndSwallowsNothing) {
    model->radialTrigger = RadialTrigger::off;
    holdTrigger();
    loop->advance(1);
    EXPECT_FALSE(radial().isOpen());
    EXPECT_FALSE(desktop->inputEvents->deliverLocal(InputEvent::keyDown(RadialMenuController::kTabKey)));
    EXPECT_TRUE(logs.infosStartingWith("radial: ").empty());
}

TEST_F(RadialTests, FnOpensTheRingWhenItIsTheTrigger) {
    model->radialTrigger = RadialTrigger::fn;
    flags(63, kEventFlagFunction);
    loop->advance(0.25);
    EXPECT_TRUE(radial().isOpen());
    flags(63, 0);
    EXPECT_EQ(logs.infosStartingWith("radial: ").back(), "radial: fn up (open=1, spoiled=0)");
}

TEST_F(RadialTests, WithoutAFocusedWindowOnlyALineIsLogged) {
    ax().setTrusted(false);
    model->checkTrust();
    loop->runPending();
    holdTrigger();
    loop->advance(0.25);
    EXPECT_FALSE(radial().isOpen());
    releaseTrigger();
    EXPECT_EQ(logs.infosStartingWith("radial: "),
              (std::vector<std::string>{"radial: right ⌥ down",
                                        "radial: not opened — no focused window (or no permission)",
                                        "radial: right ⌥ up (open=0, spoiled=0)"}));
}

TEST_F(RadialTests, TheOtherOptionKeyKeepsTheRingOpen) {
    openRing();
    flags(kLeftOption, kEventFlagOption);                    // left ⌥ too
    flags(kRightOption, kEventFlagOption);                   // right released: the flag stays
    flags(kLeftOption, 0);                                   // another key's change
    EXPECT_TRUE(radial().isOpen());
}

TEST_F(RadialTests, TheLogTestLineDescribesTheOpenRing) {
    radial().logTest(4);
    auto lines = logs.infosStartingWith("radialtest: ");
    ASSERT_EQ(lines.size(), 1u);
    const auto panel = radial().panel()->frame();
    EXPECT_EQ(lines[0].substr(0, lines[0].find(" slots=")),
              "radialtest: open=1 monitor=" + model->monitorName(laptop()) + " hub=" +
                  model->grids().grid(laptop()).zones()[size_t(*radial().state()->layout.hub)].name);
    EXPECT_NE(lines[0].find(format(" panel={{%g, %g}, {%g, %g}} key=1 ", panel.origin.x, panel.origin.y,
                                   panel.size.width, panel.size.height)),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("appActive=0"), std::string::npos);
    loop->advance(4);
    EXPECT_FALSE(radial().isOpen());
}

TEST_F(RadialTests, ComboLabelsFollowTheEffectiveCombos) {
    auto& state = *radial().state();
    auto one = model->shortcuts().effectiveCombo(ShortcutAction::zone1);
    ASSERT_TRUE(one);
    EXPECT_EQ(state.combo(0), one->displayText());
    EXPECT_EQ(state.combo(9), std::nullopt);
}

} // namespace
} // namespace qb::test

namespace qb::test {
namespace {

// Two diagnostics may open the ring at once: the second open keeps one tracking timer, and
// closing stops it, so no zone preview reaches the overlay after the ring closed.
TEST_F(RadialTests, ASecondOpenKeepsOneTrackingTimerAndClosingStopsIt) {
    openRing();
    auto trackers = [&] {
        size_t n = 0;
        for (const auto& t : loop->repeatingTimers()) n += std::abs(t.interval - 1.0 / 60) < 1e-9;
        return n;
    };
    ASSERT_EQ(trackers(), 1u);
    radial().open();
    EXPECT_EQ(trackers(), 1u);
    radial().close(false);
    EXPECT_FALSE(radial().isOpen());
    loop->advance(1);
    EXPECT_EQ(trackers(), 0u);
    for (const auto& display : model->displays.get()) {
        if (auto panel = model->overlay().panel(display.monitorID)) {
            EXPECT_FALSE(panel->isVisible());
        }
    }
}

} // namespace
} // namespace qb::test
