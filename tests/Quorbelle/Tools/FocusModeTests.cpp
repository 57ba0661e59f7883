// Focus mode on the simulated desktop: the dim panels, their hole following the focused
// window, displays coming and going, the dim's colour, the fades and the reading width.
#include "Quorbelle/Tools/FocusMode.h"

#include "Platform/Sim/SimDesktopPreset.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/FocusLayout.h"
#include "WindowCore/Geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::test {
namespace {

using Lines = std::vector<std::string>;

// The laptop panel at the origin (1512 × 982) and, to its right, an ultrawide monitor of
// 3440 × 1440 points that is 800 mm wide (4.3 points per millimetre). A browser window on
// the laptop, an editor window on the ultrawide, and a file manager without windows.
class FocusModeTests : public AppModelFixture {
protected:
    static constexpr int kBrowser = 701, kEditor = 702, kFiles = 703;
    static constexpr uint32_t kWideID = 7;

    FocusModeTests() {
        desktop->displays->add(SimDesktopPreset::laptop());
        desktop->displays->add(ultrawide());
        addApp(kBrowser, "com.apple.Safari", "Safari");
        addApp(kEditor, "com.example.editor", "Editor");
        addApp(kFiles, "com.apple.finder", "Finder");
        page = desktop->accessibility->addWindow(kBrowser, window("Start Page", Rect(100, 100, 800, 600)));
        // Accessibility coordinates: the ultrawide's top is at y = 982 − 1440 = −458.
        draft = desktop->accessibility->addWindow(kEditor, window("Draft", Rect(1700, -300, 1200, 900)));
    }

    static SimDisplay ultrawide() {
        SimDisplay d = SimDesktopPreset::external27();
        d.id = kWideID;
        d.name = "Wide 34";
        d.serial = 0x5734;
        d.frame = Rect(1512, 0, 3440, 1440);
        d.visibleFrame = Rect(1512, 0, 3440, 1416);
        d.sizeMillimetres = Size{800, 335};
        d.modes = std::vector<DisplayMode>{{kDisplayModeNativeFlag | 0x3, 3440, 1440}};
        d.pixelsWide = 3440;
        d.pixelsHigh = 1440;
        return d;
    }
    static SimWindow window(const std::string& title, Rect frame) {
        SimWindow w;
        w.title = title;
        w.frame = frame;
        return w;
    }
    void addApp(int pid, const std::string& bundleID, const std::string& name) {
        desktop->accessibility->addApplication(pid);
        desktop->workspace->addApplication(RunningApplication{pid, bundleID, name});
    }
    void focus(int pid, SimWindowID id) { desktop->focusWindow(pid, id); }

    void startModel(int pid, SimWindowID focused) {
        focus(pid, focused);
        model = makeModel();
        model->animateMoves = false;
        model->showToasts = false;  // only the dims among the panels
        model->start();
        loop->runPending();
        logs.clear();
        panels->clearCalls();
        resultsToken =
            model->lastResult.subscribe([this](const std::optional<std::string>& r) { results.push_back(r.value_or("")); });
    }

    FocusMode& mode() { return model->focusMode(); }
    const Display& display(size_t i) { return model->displays->at(i); }
    const FocusMode::DimPanel& dim(size_t i) { return mode().panels().at(display(i).monitorID); }
    int numberOf(const FocusMode::DimPanel& d) { return std::dynamic_pointer_cast<BasicPanel>(d.panel)->number(); }
    Rect axFrame(SimWindowID id) { return desktop->accessibility->frame(id); }
    void moveWindow(SimWindowID id, Rect frame) {
        desktop->accessibility->updateWindow(id, [&](SimWindow& w) { w.frame = frame; });
    }
    // Redraws of every dim made so far, counted from now on.
    void countRedraws() {
        redrawTokens.clear();
        for (const auto& [id, d] : mode().panels()) redrawTokens.push_back(d.layer->observeChanges([this] { ++redraws; }));
    }
    // Plugs a display in or takes it away, and lets the display watcher settle.
    void changeDisplays(const std::function<void()>& change) {
        change();
        desktop->displays->postScreenParametersChanged();
        loop->advance(1);
    }

    std::shared_ptr<AppModel> model;
    SimWindowID page = 0, draft = 0;
    Lines results;
    SubscriptionToken resultsToken;
    int redraws = 0;
    std::vector<SubscriptionToken> redrawTokens;
};

const std::string kDimPanel =
    "make level=1 nonActivating=1 canBecomeKey=0 ignoresMouse=1 collection=0x251 clear=1 shadow=0";

TEST_F(FocusModeTests, TurningOnDimsEveryDisplayAroundTheFocusedWindowAndOffFadesThemOut) {
    startModel(kBrowser, page);
    // Another combo for the action: the text keeps its fixed wording.
    model->shortcuts().set(KeyCombo{3, 0x1800}, ShortcutAction::focusMode);
    const size_t timersBefore = loop->repeatingTimers().size();

    mode().turnOn();
    EXPECT_TRUE(mode().isOn());
    EXPECT_EQ(results, Lines{"Focus mode on · ⌃⌥Z to leave"});
    ASSERT_EQ(mode().panels().size(), 2u);
    const std::vector<std::string> frames = {"(0, 0, 1512, 982)", "(1512, 0, 3440, 1440)"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Shown once, from nothing.
        EXPECT_EQ(panels->callsOf(numberOf(dim(i))),
                  (Lines{kDimPanel, "setContent", "setFrame " + frames[i], "setAlpha 0", "orderFront", "fade 1 0.2"}));
        EXPECT_EQ(dim(i).layer->size(), (Size{display(i).frame.width(), display(i).frame.height()}));
        EXPECT_DOUBLE_EQ(dim(i).layer->alpha(), 0.55);
    }
    // The page at (100, 100, 800, 600) from the laptop's top left, grown by 2 points; the
    // ultrawide is dimmed whole.
    EXPECT_EQ(dim(0).layer->hole(), Rect(98, 280, 804, 604));
    EXPECT_EQ(dim(0).layer->holeInPanel(), Rect(98, 98, 804, 604));
    EXPECT_EQ(dim(1).layer->hole(), std::nullopt);
    ASSERT_EQ(loop->repeatingTimers().size(), timersBefore + 1);
    EXPECT_DOUBLE_EQ(loop->repeatingTimers().back().interval, FocusMode::kTrackInterval);
    const CancellableHandle timer = mode().timer();

    loop->advance(0.1);
    EXPECT_DOUBLE_EQ(dim(0).panel->alpha(), 0.5);
    loop->advance(0.1);
    EXPECT_DOUBLE_EQ(dim(0).panel->alpha(), 1);

    // On while on: nothing.
    panels->clearCalls();
    mode().turnOn();
    EXPECT_TRUE(panels->calls().empty());
    EXPECT_EQ(results.size(), 1u);

    mode().turnOff();
    EXPECT_FALSE(mode().isOn());
    EXPECT_EQ(results, (Lines{"Focus mode on · ⌃⌥Z to leave", "Focus mode off"}));
    EXPECT_EQ(loop->repeatingTimers().size(), timersBefore);
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(mode().timer());
    loop->advance(0.19);
    EXPECT_TRUE(dim(0).panel->isVisible());
    loop->advance(0.01);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(dim(i).panel->isVisible());
        EXPECT_EQ(panels->callsOf(numberOf(dim(i))), (Lines{"fade 0 0.2", "orderOut"}));
    }

    // Off while off: nothing. The panels stay and are used again.
    panels->clearCalls();
    mode().turnOff();
    EXPECT_TRUE(panels->calls().empty());
    EXPECT_EQ(results.size(), 2u);
    const int first = numberOf(dim(0));
    mode().turnOn();
    EXPECT_EQ(numberOf(dim(0)), first);
    EXPECT_EQ(panels->panels().size(), 2u);
    // Neither made nor placed again: shown once, from nothing, and faded in.
    EXPECT_EQ(panels->callsOf(first), (Lines{"setAlpha 0", "orderFront", "fade 1 0.2"}));
    EXPECT_TRUE(dim(0).panel->isVisible());
}

TEST_F(FocusModeTests, TheHoleFollowsTheFocusedWindowAndRedrawsOnlyOnAChange) {
    startModel(kBrowser, page);
    mode().turnOn();
    loop->advance(0.5);
    countRedraws();
    panels->clearCalls();

    // Twenty ticks with nothing changed draw nothing.
    loop->advance(1);
    EXPECT_EQ(redraws, 0);
    EXPECT_TRUE(panels->calls().empty());

    // The window moves: at the next tick each display is drawn once, the hole with it.
    moveWindow(page, Rect(300, 100, 800, 600));
    loop->advance(0.05);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(dim(0).layer->hole(), Rect(298, 280, 804, 604));
    EXPECT_TRUE(panels->calls().empty());  // the panels stay where they are

    // No focused window: every display is dimmed whole.
    desktop->workspace->activate(kFiles);
    loop->advance(0.05);
    EXPECT_EQ(redraws, 4);
    EXPECT_EQ(dim(0).layer->hole(), std::nullopt);
    EXPECT_EQ(dim(1).layer->hole(), std::nullopt);

    // A window on the ultrawide gains focus: the hole opens there at the next tick.
    focus(kEditor, draft);
    loop->advance(0.05);
    EXPECT_EQ(redraws, 6);
    EXPECT_EQ(dim(0).layer->hole(), std::nullopt);
    // (1700, −300) from the laptop's top left is (188, 540) from the ultrawide's bottom left.
    EXPECT_EQ(dim(1).layer->hole(), Rect(1700 - 1512 - 2, 982 - 600 - 2, 1204, 904));

    // A window moved mostly off the laptop still leaves its part of the hole there, as long
    // as more than 1 point of it reaches into the display.
    focus(kBrowser, page);
    moveWindow(page, Rect(1512 - 800 - 1, 100, 800, 600));
    loop->advance(0.05);
    EXPECT_EQ(dim(0).layer->hole(), Rect(709, 280, 804, 604));
    EXPECT_EQ(dim(1).layer->hole(), std::nullopt);  // grown by 2 it reaches 1 point in
    moveWindow(page, Rect(1512 - 800, 100, 800, 600));
    loop->advance(0.05);
    EXPECT_EQ(dim(1).layer->hole(), Rect(-800 - 2, 280, 804, 604));  // 2 points in

    // Off: no more ticks, so no more redraws.
    mode().turnOff();
    const int before = redraws;
    moveWindow(page, Rect(100, 100, 800, 600));
    loop->advance(1);
    EXPECT_EQ(redraws, before);
}

TEST_F(FocusModeTests, ADisplayConnectedWhileOnIsDimmedAtOnceAndOneRemovedLosesItsPanel) {
    startModel(kBrowser, page);
    mode().turnOn();
    loop->advance(0.5);
    const std::string wideID = display(1).monitorID;
    const int widePanel = numberOf(dim(1));

    changeDisplays([&] { desktop->displays->remove(kWideID); });
    ASSERT_EQ(model->displays->size(), 1u);
    EXPECT_EQ(mode().panels().count(wideID), 0u);
    EXPECT_EQ(mode().panels().size(), 1u);
    EXPECT_EQ(panels->callsOf(widePanel).back(), "orderOut");
    EXPECT_TRUE(dim(0).panel->isVisible());

    panels->clearCalls();
    changeDisplays([&] { desktop->displays->add(ultrawide()); });
    ASSERT_EQ(model->displays->size(), 2u);
    ASSERT_EQ(mode().panels().count(wideID), 1u);
    // A new panel, shown at full opacity without a fade, dimmed whole (the window is on the
    // laptop).
    const auto& wide = mode().panels().at(wideID);
    EXPECT_NE(numberOf(wide), widePanel);
    EXPECT_EQ(panels->callsOf(numberOf(wide)),
              (Lines{kDimPanel, "setContent", "setFrame (1512, 0, 3440, 1440)", "setAlpha 1", "orderFront"}));
    EXPECT_TRUE(wide.panel->isVisible());
    EXPECT_FALSE(wide.panel->isFading());
    EXPECT_EQ(wide.layer->hole(), std::nullopt);
    // The laptop's panel was only redrawn.
    EXPECT_TRUE(panels->callsOf(numberOf(dim(0))).empty());
}

TEST_F(FocusModeTests, ChangingTheDimReColoursEveryDimAtOnceAndLaterPanelsToo) {
    startModel(kBrowser, page);
    // Set while off, before any panel exists: the panels made later use it.
    model->focusDim = 0.3;
    EXPECT_TRUE(mode().panels().empty());
    mode().turnOn();
    EXPECT_DOUBLE_EQ(dim(0).layer->alpha(), 0.3);

    // While on, without waiting for a tick.
    countRedraws();
    model->focusDim = 0.7;
    EXPECT_EQ(redraws, 2);
    EXPECT_DOUBLE_EQ(dim(0).layer->alpha(), 0.7);
    EXPECT_DOUBLE_EQ(dim(1).layer->alpha(), 0.7);
    EXPECT_EQ(dim(0).layer->hole(), Rect(98, 280, 804, 604));  // only the colour changed

    // While off, the hidden panels too.
    mode().turnOff();
    model->focusDim = 0.4;
    EXPECT_DOUBLE_EQ(dim(0).layer->alpha(), 0.4);
    EXPECT_DOUBLE_EQ(dim(1).layer->alpha(), 0.4);
}

// Turned on again while the panels fade out: the end of that fade must not hide them, since
// nothing would show them again while the focused window keeps still.
TEST_F(FocusModeTests, AFadeOutEndingAfterTheModeIsOnAgainLeavesThePanelsUp) {
    startModel(kBrowser, page);
    mode().turnOn();
    loop->advance(0.5);
    mode().turnOff();
    loop->advance(0.1);
    mode().turnOn();
    loop->advance(1);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(dim(i).panel->isVisible());
        EXPECT_DOUBLE_EQ(dim(i).panel->alpha(), 1);
    }

    // Off, on and off again inside one fade: the panels end hidden all the same.
    mode().turnOff();
    loop->advance(0.05);
    mode().turnOn();
    loop->advance(0.05);
    mode().turnOff();
    loop->advance(0.1);
    EXPECT_TRUE(dim(0).panel->isVisible());  // the last fade is still running
    loop->advance(0.1);
    EXPECT_FALSE(dim(0).panel->isVisible());
    EXPECT_FALSE(dim(1).panel->isVisible());
}

TEST_F(FocusModeTests, UnderReduceMotionThePanelsAppearAndGoWithoutAFade) {
    uiPreferences->reduceMotionOn = true;
    startModel(kBrowser, page);
    mode().turnOn();
    EXPECT_EQ(panels->callsOf(numberOf(dim(0))).back(), "fade 1 0");
    loop->runPending();
    EXPECT_DOUBLE_EQ(dim(0).panel->alpha(), 1);
    panels->clearCalls();
    mode().turnOff();
    loop->runPending();
    EXPECT_EQ(panels->callsOf(numberOf(dim(0))), (Lines{"fade 0 0", "orderOut"}));
    EXPECT_FALSE(dim(0).panel->isVisible());
    EXPECT_FALSE(dim(1).panel->isVisible());
}

// The reading width on the ultrawide: millimetres by the application's shape, at least
// 200, times 4.3 points per millimetre, centred in the visible frame inset by 8 points
// (1520 to 4944 across, 8 to 1408 up).
TEST_F(FocusModeTests, OnAnUltrawideTheWindowTakesItsReadingWidthAndGoesBackWhenOff) {
    struct Case {
        const char* name;
        std::optional<AppShape> shape;
        double points;
    };
    const std::vector<Case> cases = {
        {"browser 330 mm", AppShape::browser, 1419},
        {"no shape: as a browser", std::nullopt, 1419},
        {"document 220 mm", AppShape::document, 946},
        {"list 110 mm, widened to 200", AppShape::list, 860},
        {"utility 90 mm, widened to 200", AppShape::utility, 860},
        {"canvas 600 mm", AppShape::canvas, 2580},
    };
    startModel(kEditor, draft);
    model->focusCentre = true;
    const Rect before = axFrame(draft);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->shapes().setShape(c.shape, "com.example.editor");
        logs.clear();
        mode().turnOn();
        const Rect target = Geometry::rounded(Rect(3232 - c.points / 2, 8, c.points, 1400));
        EXPECT_DOUBLE_EQ(target.width(), c.points);
        EXPECT_EQ(Geometry::flipped(axFrame(draft), 982), target);
        ASSERT_TRUE(mode().centred());
        EXPECT_EQ(mode().centred()->frame, Geometry::flipped(before, 982));
        EXPECT_EQ(logs.infosStartingWith("Focus: reading width on "), Lines{"Focus: reading width on Editor → exact=1"});
        // The hole is drawn around the window where it went.
        EXPECT_EQ(dim(1).layer->hole(), FocusLayout::holeRect(display(1), target, 2));

        mode().turnOff();
        EXPECT_EQ(axFrame(draft), before);
        EXPECT_FALSE(mode().centred());
        EXPECT_EQ(logs.infosStartingWith("Focus mode off on "), Lines{"Focus mode off on Editor → exact=1"});
        loop->advance(0.5);
    }
    // 1419 points: 330 mm at 4.3 points per millimetre.
    model->shapes().setShape(AppShape::browser, "com.example.editor");
    mode().turnOn();
    EXPECT_EQ(Geometry::flipped(axFrame(draft), 982), Rect(2523, 8, 1419, 1400));
    // Off moves back the window that was centred, whichever window has focus by then.
    focus(kBrowser, page);
    const Rect pageBefore = axFrame(page);
    mode().turnOff();
    EXPECT_EQ(axFrame(draft), before);
    EXPECT_EQ(axFrame(page), pageBefore);
}

TEST_F(FocusModeTests, NothingMovesOffAnUltrawideOrWithTheSettingOff) {
    struct Case {
        const char* name;
        bool focusCentre;
        int pid;
        bool onLaptop;
    };
    const std::vector<Case> cases = {
        {"a window on the laptop (ratio 1.54)", true, kBrowser, true},
        {"focusCentre off", false, kEditor, false},
    };
    startModel(kBrowser, page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimWindowID id = c.onLaptop ? page : draft;
        focus(c.pid, id);
        model->focusCentre = c.focusCentre;
        const Rect before = axFrame(id);
        logs.clear();
        mode().turnOn();
        EXPECT_EQ(axFrame(id), before);
        EXPECT_FALSE(mode().centred());
        mode().turnOff();
        EXPECT_EQ(axFrame(id), before);
        EXPECT_EQ(logs.infos(), Lines{});
        loop->advance(0.5);
    }
}

// Focus mode goes with the model: its timer and fades do nothing afterwards.
TEST_F(FocusModeTests, TheTimerAndTheFadesOutliveNothing) {
    startModel(kBrowser, page);
    mode().turnOn();
    mode().turnOff();
    mode().turnOn();
    const CancellableHandle timer = mode().timer();
    ASSERT_TRUE(timer && timer->isValid());
    std::weak_ptr<AppModel> weak = model;
    resultsToken.reset();
    model.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(timer->isValid());
    loop->advance(1);  // the fade-out's end finds the mode gone
}

} // namespace
} // namespace qb::test
