#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

class ToastsTests : public test::DesktopModelFixture {
protected:
    // The toast's calls since the last look, without the panel's number.
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const auto& c : panels->calls()) out.push_back(c.substr(c.find(' ') + 1));
        panels->clearCalls();
        return out;
    }
    void result(const std::string& text) {
        model->lastResult = text;
        loop->runPending();
    }
    Toasts& toasts() { return model->toasts(); }
};

TEST_F(ToastsTests, TheSymbolComesFromTheFirstRuleTheLowerCasedTextMatches) {
    struct Case {
        const char* text;
        const char* symbol;
    };
    const Case cases[] = {
        {"Learned: Safari wider", "sparkles"},
        {"Swapped Notes and Mail", "arrow.left.arrow.right"},
        {"Arranged 4 windows", "square.grid.3x2.fill"},
        {"SHUFFLED", "square.grid.3x2.fill"},
        {"Rotated layout", "square.grid.3x2.fill"},
        {"Focus mode off", "circle.lefthalf.filled"},  // before the rule on "no"/"nothing"
        {"Nothing in focus mode", "circle.lefthalf.filled"},
        {"Opening Work (3 items)", "square.stack.3d.up.fill"},
        {"Opened Work", "square.stack.3d.up.fill"},
        {"No window to arrange", "exclamationmark.circle"},
        {"Couldn’t move Finder", "exclamationmark.circle"},
        {"couldn't move Finder", "exclamationmark.circle"},
        {"Nothing to restore", "exclamationmark.circle"},
        {"Spaces are not available on X11", "exclamationmark.circle"},
        {"Notes did not report its window frame", "exclamationmark.circle"},
        {"Zone 1 → Notes", "checkmark.circle.fill"},
        {"Nobody", "checkmark.circle.fill"},  // "no" without the blank
        {"Learned nothing", "sparkles"},
        {"", "checkmark.circle.fill"},
    };
    for (const auto& c : cases) EXPECT_EQ(Toasts::symbolFor(c.text), c.symbol) << c.text;
}

// The first display whose frame holds the pointer (not its top or right edge) gives the
// area; else the main screen's visible frame.
TEST_F(ToastsTests, TheToastSitsNearTheBottomOfTheDisplayUnderThePointer) {
    desktop->displays->update(SimDesktopPreset::kLaptopID,
                              [](SimDisplay& d) { d.visibleFrame = Rect(0, 25, 1512, 920); });
    startModel();
    struct Case {
        const char* name;
        Point pointer;
        Rect frame;
    };
    const Rect onLaptop(436, 53, 640, 64);
    const Rect onExternal(1512 + 1280 - 320, 28, 640, 64);  // visible frame (1512, 0, 2560, 1416)
    const Case cases[] = {
        {"laptop", {700, 400}, onLaptop},
        {"external", {3000, 1000}, onExternal},
        {"laptop's right edge: the external's left", {1512, 500}, onExternal},
        {"external's top edge", {2000, 1440}, onLaptop},
        {"external's right edge", {4072, 700}, onLaptop},
        {"off every display", {-50, -50}, onLaptop},
    };
    for (const auto& c : cases) {
        desktop->pointer->setLocation(c.pointer);
        result("Zone 1 → Notes");
        ASSERT_TRUE(toasts().panel());
        EXPECT_EQ(toasts().panel()->frame(), c.frame) << c.name;
    }
    EXPECT_EQ(panels->panels().size(), 1u);
}

// The toast takes the scale of the program's own windows on the display it shows on, read
// for every toast: a scale that changes, or a pointer on another monitor, is followed.
TEST_F(ToastsTests, TheToastTakesTheScaleOfTheDisplayItShowsOn) {
    startModel();
    const Rect external(1512, 0, 2560, 1440);
    double externalScale = 2;
    panels->setScaleSource([&](const Rect& area) { return external.contains(area.center()) ? externalScale : 1.0; });
    struct Case {
        const char* name;
        Point pointer;
        double externalScale;
        bool notice;
        Rect frame;
        double scale;
    };
    const double mid = 1512 + 1280;  // the external's visible frame (1512, 0, 2560, 1416)
    const Case cases[] = {
        {"laptop at 1", {700, 400}, 2, false, Rect(756 - 320, 28, 640, 64), 1},
        {"external at 2", {3000, 1000}, 2, false, Rect(mid - 640, 56, 1280, 128), 2},
        {"a notice at 2", {3000, 1000}, 2, true, Rect(mid - 640, 56, 1280, 224), 2},
        {"the scale changed to 1.5", {3000, 1000}, 1.5, false, Rect(mid - 480, 42, 960, 96), 1.5},
        {"back on the laptop", {700, 400}, 1.5, false, Rect(756 - 320, 28, 640, 64), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        externalScale = c.externalScale;
        desktop->pointer->setLocation(c.pointer);
        if (c.notice) {
            toasts().showNotice("rules.json couldn’t be read");
        } else {
            result("Zone 1 → Notes");
        }
        ASSERT_TRUE(toasts().panel());
        EXPECT_EQ(toasts().panel()->frame(), c.frame);
        EXPECT_EQ(toasts().state().scale(), c.scale);
        loop->advance(Toasts::kNoticeLifetime + 1);  // the notice's time over before the next
    }
}

TEST_F(ToastsTests, WithoutDisplaysTheMainScreenAndWithoutScreensTheOrigin) {
    startModel();
    desktop->pointer->setLocation({700, 400});
    model->displays = std::vector<Display>{};
    result("Zone 1 → Notes");
    EXPECT_EQ(toasts().panel()->frame(), Rect(436, 28, 640, 64));  // the laptop lists first
    desktop->displays->setDisplays({});
    result("Zone 1 → Notes");
    EXPECT_EQ(toasts().panel()->frame(), Rect(-320, 28, 640, 64));
}

TEST_F(ToastsTests, AResultArrivesOnTheMainLoopAndFadesInThenOutAfterItsTime) {
    startModel();
    model->lastResult = "Zone 1 → Notes";
    EXPECT_FALSE(toasts().panel());  // not yet: it comes on the main loop
    loop->runPending();
    ASSERT_TRUE(toasts().panel());
    EXPECT_EQ(toasts().state().text(), "Zone 1 → Notes");
    EXPECT_EQ(toasts().state().symbol(), "checkmark.circle.fill");
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "make level=25 nonActivating=1 canBecomeKey=0 ignoresMouse=1 collection=0x149 clear=1 shadow=0",
                           "setContent", "setFrame (436, 28, 640, 64)", "setAlpha 0", "orderFront", "fade 1 0.14"}));
    auto panel = toasts().panel();
    loop->advance(0.07);
    EXPECT_NEAR(panel->alpha(), 0.5, 1e-9);
    loop->advance(1.8 - 0.07);
    EXPECT_EQ(calls(), std::vector<std::string>{"fade 0 0.25"});
    EXPECT_TRUE(panel->isVisible());
    loop->advance(0.25);
    EXPECT_EQ(calls(), std::vector<std::string>{"orderOut"});
    EXPECT_FALSE(panel->isVisible());
}

// Start-up may have more than one thing to tell (a file set aside, keys refused): a notice
// that comes while another is up shows after it, whole and for its own time, and a result
// meanwhile waits for both.
TEST_F(ToastsTests, ANoticeThatComesWhileAnotherIsUpShowsAfterIt) {
    startModel();
    toasts().showNotice("rules.json couldn’t be read · changes to it are not saved");
    toasts().showNotice("Keys taken by another app: ⌃⌥1–9");
    toasts().showNotice("Keys taken by another app: ⌃⌥1–9");  // told once
    result("Zone 1 → Notes");
    EXPECT_EQ(toasts().state().text(), "rules.json couldn’t be read · changes to it are not saved");
    loop->advance(Toasts::kNoticeLifetime);
    EXPECT_EQ(toasts().state().text(), "Keys taken by another app: ⌃⌥1–9");
    EXPECT_EQ(toasts().state().symbol(), "exclamationmark.circle");
    EXPECT_TRUE(toasts().panel()->isVisible());
    loop->advance(Toasts::kNoticeLifetime - 0.01);
    EXPECT_EQ(toasts().state().text(), "Keys taken by another app: ⌃⌥1–9");
    loop->advance(0.01);
    EXPECT_EQ(toasts().state().text(), "Zone 1 → Notes");
    loop->advance(Toasts::kLifetime);
    EXPECT_EQ(toasts().state().text(), "Zone 1 → Notes");  // fading out, nothing more to tell
}

TEST_F(ToastsTests, ASecondResultReplacesTheTextWithoutAFadeAndRestartsTheTime) {
    startModel();
    result("Zone 1 → Notes");
    loop->advance(1.0);
    calls();
    result("Zone 1 → Notes");  // the same text again is a new result
    result("Arranged 3 windows");
    EXPECT_EQ(toasts().state().text(), "Arranged 3 windows");
    EXPECT_EQ(toasts().state().symbol(), "square.grid.3x2.fill");
    EXPECT_EQ(calls(), (std::vector<std::string>{"setFrame (436, 28, 640, 64)", "setFrame (436, 28, 640, 64)"}));
    loop->advance(1.79);
    EXPECT_TRUE(calls().empty());  // the first toast's time is long over
    loop->advance(0.01);
    EXPECT_EQ(calls(), std::vector<std::string>{"fade 0 0.25"});
    EXPECT_EQ(panels->panels().size(), 1u);
}

TEST_F(ToastsTests, ANilResultShowsNothingAndLeavesTheToastsTime) {
    startModel();
    result("Zone 1 → Notes");
    loop->advance(1);
    calls();
    model->lastResult = std::nullopt;
    loop->runPending();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(toasts().state().text(), "Zone 1 → Notes");
    loop->advance(0.8);
    EXPECT_EQ(calls(), std::vector<std::string>{"fade 0 0.25"});
}

TEST_F(ToastsTests, WithToastsOffNothingIsStoredOrShownAndLaterResultsShowOnceOn) {
    startModel();
    model->showToasts = false;
    result("Zone 1 → Notes");
    EXPECT_FALSE(toasts().panel());
    EXPECT_EQ(toasts().state().text(), "");
    EXPECT_EQ(toasts().state().symbol(), "checkmark.circle.fill");
    toasts().snapshot("/tmp/folder");  // no panel: no picture
    EXPECT_TRUE(panels->calls().empty());
    model->showToasts = true;
    EXPECT_FALSE(toasts().panel());
    result("No window to arrange");
    EXPECT_EQ(toasts().state().text(), "No window to arrange");
    EXPECT_EQ(toasts().state().symbol(), "exclamationmark.circle");
    calls();
    toasts().snapshot("/tmp/folder");
    EXPECT_EQ(calls(), std::vector<std::string>{"writePNG /tmp/folder/toast.png"});
}

TEST_F(ToastsTests, UnderReduceMotionTheToastComesAndGoesWithoutFadesButLivesAsLong) {
    uiPreferences->reduceMotionOn = true;
    startModel();
    result("Zone 1 → Notes");
    auto panel = toasts().panel();
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_EQ(calls().back(), "fade 1 0");
    loop->advance(1.8);
    EXPECT_EQ(panel->alpha(), 0);
    loop->runPending();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(calls(), (std::vector<std::string>{"fade 0 0", "orderOut"}));
    EXPECT_EQ(loop->monotonic(), 1.8);
}

// A result that comes while the toast fades out takes the panel back at full opacity; the
// fade's end does not order it out, and the new toast lives its full time.
TEST_F(ToastsTests, AToastShownDuringTheFadeOutStaysForItsWholeTime) {
    startModel();
    result("Zone 1 → Notes");
    loop->advance(1.8 + 0.1);  // inside the 0.25 s fade-out
    auto panel = toasts().panel();
    EXPECT_TRUE(panel->isFading());
    result("Zone 2 → Notes");
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_FALSE(panel->isFading());
    loop->advance(0.15);  // the old fade's end
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->alpha(), 1);
    loop->advance(1.8 - 0.15 - 0.01);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->alpha(), 1);
    loop->advance(0.3);  // its own fade-out
    EXPECT_FALSE(panel->isVisible());
}

// The toasts come from the one wiring start-up does; an action's result reaches them.
TEST_F(ToastsTests, AHotKeyResultIsToastedThroughTheModelsWiring) {
    startModel();
    desktop->hotKeys->press(18, kControlKey | kOptionKey);  // ⌃⌥1
    loop->advance(0.5);
    EXPECT_EQ(model->lastResult.get(), std::optional<std::string>("Zone 1 → Notes"));
    ASSERT_TRUE(toasts().panel());
    EXPECT_EQ(toasts().state().text(), "Zone 1 → Notes");
    EXPECT_TRUE(toasts().panel()->isVisible());
}

} // namespace
} // namespace qb
