// Drag to snap, driven as a user drives it: title-bar drags on the simulated window server,
// modifier keys as flags-changed events, and the overlay read from its panels.
#include "Quorbelle/Tools/DragSnapController.h"

#include "Quorbelle/Feedback/OverlayModel.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"
#include "WindowCore/Geometry.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

constexpr uint64_t kShift = kEventFlagShift, kCommand = kEventFlagCommand;
constexpr uint32_t kLeftShiftKey = 56, kLeftCommandKey = 55;
constexpr double kPrimaryHeight = 982;

class DragSnapTests : public DesktopModelFixture {
protected:
    void SetUp() override {
        startModel();
        // Three one-column zones on the laptop panel.
        useCustomGrid(equalGrid(3, 1), "custom-thirds", laptop().monitorID);
    }
    SimWindowServerInput& input() { return *desktop->input; }
    const Display& laptop() { return displayNamed("Built-in Retina Display"); }
    const Display& external() {
        for (const auto& d : model->displays.get())
            if (d.name != "Built-in Retina Display") return d;
        throw std::runtime_error("no external display");
    }
    const Display& displayNamed(const std::string& name) {
        for (const auto& d : model->displays.get())
            if (d.name == name) return d;
        throw std::runtime_error("no display " + name);
    }

    // Points are in accessibility coordinates (top left of the primary display, y down).
    void press(Point at, uint64_t flags = 0) {
        input().leftMouseDown(at, flags);
        loop->runPending();
    }
    // Each drag event comes a little later than the last, as a real drag's do.
    void dragTo(Point at, uint64_t flags = 0) {
        loop->advance(0.06);
        input().leftMouseDragged(at, flags);
        loop->runPending();
    }
    void release(Point at, uint64_t flags = 0) {
        input().leftMouseUp(at, flags);
        loop->runPending();
    }
    void setFlags(uint32_t keyCode, uint64_t flags) {
        desktop->changeFlags(keyCode, flags);
        loop->runPending();
    }
    // Grabs Notes' window by its title bar and drags it a little, without any key. The
    // first drag event comes after a few points, as the window server sends it.
    void grabNotes() {
        const Rect notes = ax().frame(windowTitled("Shopping List"));
        const Point title{notes.minX() + 200, notes.minY() + 10};
        press(title);
        dragTo({title.x + 2, title.y + 2});
        dragTo({title.x + 20, title.y + 100});
    }
    // Where Notes' window was when the button went down: a swap sends the other window
    // there.
    Rect notesAtFirstDrag(Rect screenFrame) { return screenFrame; }

    bool overlayShown(const Display& d) {
        auto panel = model->overlay().panel(d.monitorID);
        return panel && panel->isVisible();
    }
    std::optional<ZoneOverlay::Content> shown(const Display& d) {
        if (!overlayShown(d)) return std::nullopt;
        return model->overlay().model(d.monitorID)->content();
    }
    std::optional<std::string> hint(const Display& d) {
        auto c = shown(d);
        return c ? c->hint : std::nullopt;
    }
    std::optional<CellRange> target(const Display& d) {
        auto c = shown(d);
        return c ? c->target : std::nullopt;
    }
    // The screen frame of zone cells on the laptop.
    Rect zoneFrame(CellRange cells) {
        return GridLayout::frame(cells, model->grids().grid(laptop()), laptop().visibleFrame);
    }
    Rect screenFrameOf(const std::string& title) { return Geometry::flipped(ax().frame(windowTitled(title)), kPrimaryHeight); }
    // An accessibility point inside the laptop's zone column (0, 1, 2), mid-height.
    static Point inColumn(int column) { return {252.0 + 504 * column, 500}; }
};

TEST_F(DragSnapTests, APlainDragShowsNothingAndItsReleaseDoesNothing) {
    auto& results = recordResults();
    grabNotes();
    dragTo(inColumn(2));
    EXPECT_TRUE(model->dragSnap().moving());
    EXPECT_FALSE(overlayShown(laptop()));
    const Rect leftBySystem = ax().frame(windowTitled("Shopping List"));
    release(inColumn(2));
    loop->advance(0.2);
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), leftBySystem);
    EXPECT_TRUE(results.empty());
}

TEST_F(DragSnapTests, TheKeyPressedMidDragLightsTheTargetReleasedHidesItAndTheDropSnaps) {
    auto& results = recordResults();
    grabNotes();
    dragTo(inColumn(1));
    EXPECT_FALSE(overlayShown(laptop()));

    setFlags(kLeftShiftKey, kShift);
    ASSERT_TRUE(shown(laptop()));
    EXPECT_EQ(shown(laptop())->style, ZoneOverlay::Style::dragging);
    EXPECT_EQ(target(laptop()), (CellRange{1, 0, 1, 1}));
    EXPECT_EQ(hint(laptop()), "Hold ⌘ too to span zones");

    setFlags(kLeftShiftKey, 0);
    EXPECT_FALSE(overlayShown(laptop()));
    EXPECT_FALSE(model->dragSnap().target());

    setFlags(kLeftShiftKey, kShift);
    EXPECT_EQ(target(laptop()), (CellRange{1, 0, 1, 1}));
    dragTo(inColumn(2), kShift);
    EXPECT_EQ(target(laptop()), (CellRange{2, 0, 1, 1}));

    release(inColumn(2), kShift);
    EXPECT_FALSE(overlayShown(laptop()));
    EXPECT_TRUE(results.empty());  // the drop waits 0.05 s
    loop->advance(0.05);
    finishMoves();
    EXPECT_EQ(screenFrameOf("Shopping List"), zoneFrame({2, 0, 1, 1}));
    EXPECT_EQ(model->lastResult.get(), "Snap → Notes");
}

TEST_F(DragSnapTests, AWindowGrabbedAtTheTopOfItsTitleBarSnapsWhicheverWayItIsDragged) {
    // Steps of 16 points carry the window past the press point by the first drag event.
    struct Case {
        const char* name;
        Point step;
    };
    for (const Case& c : {Case{"down", {0, 16}}, Case{"up", {0, -16}}, Case{"right", {16, 0}}, Case{"left", {-16, 0}}}) {
        SCOPED_TRACE(c.name);
        ax().updateWindow(windowTitled("Shopping List"), [](SimWindow& w) { w.frame = Rect(400, 300, 600, 400); });
        const Rect start = ax().frame(windowTitled("Shopping List"));
        Point at{start.minX() + 200, start.minY() + 4};
        press(at, kShift);
        for (int i = 0; i < 4; ++i) {
            at = {at.x + c.step.x, at.y + c.step.y};
            dragTo(at, kShift);
        }
        ASSERT_TRUE(model->dragSnap().window()) << "the window under the press";
        EXPECT_TRUE(model->dragSnap().moving());
        auto lit = target(laptop());
        ASSERT_TRUE(lit) << "the overlay shows the target";
        release(at, kShift);
        loop->advance(0.05);
        finishMoves();
        EXPECT_EQ(screenFrameOf("Shopping List"), zoneFrame(*lit));
        EXPECT_EQ(model->lastResult.get(), "Snap → Notes");
    }
}

TEST_F(DragSnapTests, ReleasingTheKeyBeforeTheButtonCancelsTheDrop) {
    grabNotes();
    dragTo(inColumn(2), kShift);
    ASSERT_TRUE(overlayShown(laptop()));
    setFlags(kLeftShiftKey, 0);
    const Rect leftBySystem = ax().frame(windowTitled("Shopping List"));
    release(inColumn(2), 0);
    loop->advance(0.2);
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), leftBySystem);
    EXPECT_EQ(model->lastResult.get(), std::nullopt);
}

TEST_F(DragSnapTests, ResizingByAnEdgeShowsNothingWithOrWithoutTheKey) {
    for (uint64_t flags : {uint64_t(0), kShift}) {
        SCOPED_TRACE(flags);
        const Rect before = ax().frame(windowTitled("Shopping List"));
        // The right edge of Notes' window, below the title bar.
        const Point edge{before.maxX() - 2, before.minY() + 200};
        press(edge, flags);
        dragTo({edge.x + 2, edge.y + 2}, flags);
        dragTo({edge.x + 120, edge.y + 60}, flags);
        dragTo({edge.x + 200, edge.y + 90}, flags);
        EXPECT_NE(ax().frame(windowTitled("Shopping List")).size, before.size);  // it did resize
        EXPECT_FALSE(model->dragSnap().moving());
        EXPECT_FALSE(overlayShown(laptop()));
        release({edge.x + 200, edge.y + 90}, flags);
        loop->advance(0.2);
        EXPECT_EQ(model->lastResult.get(), std::nullopt);
    }
}

// On an X session the hint names the span key as the keyboard labels it.
class DragSnapX11Tests : public DragSnapTests {
protected:
    void SetUp() override {
        AppServices s = services();
        s.x11Session = true;
        model = AppModel::make(s);
        model->start();
        loop->runPending();
        useCustomGrid(equalGrid(3, 1), "custom-thirds", laptop().monitorID);
    }
};

TEST_F(DragSnapX11Tests, TheHintNamesTheSpanKeyAsTheKeyboardDoes) {
    grabNotes();
    dragTo(inColumn(1));
    setFlags(kLeftShiftKey, kShift);
    EXPECT_EQ(hint(laptop()), "Hold Super too to span zones");
    setFlags(kLeftCommandKey, kShift | kCommand);
    dragTo(inColumn(2), kShift | kCommand);
    EXPECT_EQ(hint(laptop()), "Spanning — release Super for one zone");
    release(inColumn(2), kShift | kCommand);
}

TEST_F(DragSnapTests, TheSpanKeyStretchesTheTargetFromWhereSpanningBegan) {
    struct Case {
        DragKey dragKey;
        uint64_t dragFlag, spanFlag;
        uint32_t spanKeyCode;
        const char* holdHint;
        const char* spanningHint;
    };
    const Case cases[] = {
        {DragKey::shift, kShift, kCommand, kLeftCommandKey, "Hold ⌘ too to span zones",
         "Spanning — release ⌘ for one zone"},
        {DragKey::command, kCommand, kShift, kLeftShiftKey, "Hold ⇧ too to span zones",
         "Spanning — release ⇧ for one zone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dragkey::rawValue(c.dragKey));
        model->dragKey = c.dragKey;
        grabNotes();
        dragTo(inColumn(0), c.dragFlag);
        EXPECT_EQ(hint(laptop()), c.holdHint);
        // The span key in the same zone anchors it; the hint stays until the target changes.
        setFlags(c.spanKeyCode, c.dragFlag | c.spanFlag);
        ASSERT_TRUE(model->dragSnap().anchor());
        EXPECT_EQ(model->dragSnap().anchor()->cells, (CellRange{0, 0, 1, 1}));
        EXPECT_EQ(hint(laptop()), c.holdHint);
        dragTo(inColumn(2), c.dragFlag | c.spanFlag);
        EXPECT_EQ(target(laptop()), (CellRange{0, 0, 3, 1}));
        EXPECT_EQ(hint(laptop()), c.spanningHint);
        setFlags(c.spanKeyCode, c.dragFlag);
        EXPECT_FALSE(model->dragSnap().anchor());
        EXPECT_EQ(target(laptop()), (CellRange{2, 0, 1, 1}));
        EXPECT_EQ(hint(laptop()), c.holdHint);
        // A span dropped covers all three zones.
        setFlags(c.spanKeyCode, c.dragFlag | c.spanFlag);
        dragTo(inColumn(1), c.dragFlag | c.spanFlag);
        dragTo(inColumn(0), c.dragFlag | c.spanFlag);
        EXPECT_EQ(target(laptop()), (CellRange{0, 0, 3, 1}));
        release(inColumn(0), c.dragFlag | c.spanFlag);
        loop->advance(0.05);
        finishMoves();
        EXPECT_EQ(screenFrameOf("Shopping List"), zoneFrame({0, 0, 3, 1}));
    }
}

TEST_F(DragSnapTests, AnotherMonitorReplacesTheAnchorAndHidesThePreviousPanel) {
    grabNotes();
    dragTo(inColumn(0), kShift | kCommand);
    ASSERT_TRUE(model->dragSnap().anchor());
    EXPECT_EQ(model->dragSnap().anchor()->monitorID, laptop().monitorID);
    // Into the external monitor, above and right of the laptop panel.
    dragTo({2000, -100}, kShift | kCommand);
    ASSERT_TRUE(model->dragSnap().anchor());
    EXPECT_EQ(model->dragSnap().anchor()->monitorID, external().monitorID);
    EXPECT_FALSE(overlayShown(laptop()));
    ASSERT_TRUE(shown(external()));
    EXPECT_EQ(target(external()), model->dragSnap().anchor()->cells);
}

TEST_F(DragSnapTests, TheMenuBarKeepsTheLastTargetAndTheDropStillSnapsIntoIt) {
    grabNotes();
    dragTo(inColumn(1), kShift);
    dragTo({756, 8}, kShift);  // over the menu bar
    EXPECT_EQ(target(laptop()), (CellRange{1, 0, 1, 1}));
    release({756, 8}, kShift);
    loop->advance(0.05);
    finishMoves();
    EXPECT_EQ(screenFrameOf("Shopping List"), zoneFrame({1, 0, 1, 1}));
}

TEST_F(DragSnapTests, AnOccupantWithin16PointsMakesTheDropASwap) {
    // Terminal nearly fills the right zone.
    const Rect zone = zoneFrame({2, 0, 1, 1});
    Rect terminal = Geometry::flipped(zone, kPrimaryHeight);
    terminal.origin.x += 12;
    terminal.size.height -= 15;
    ax().updateWindow(windowTitled("zsh — 80×24"), [&](SimWindow& w) { w.frame = terminal; });
    const Rect notesStart = screenFrameOf("Shopping List");

    grabNotes();
    dragTo(inColumn(2), kShift);
    EXPECT_EQ(hint(laptop()), "Drop to swap with Terminal");
    release(inColumn(2), kShift);
    loop->advance(0.05);
    finishMoves();
    EXPECT_EQ(screenFrameOf("Shopping List"), zone);
    EXPECT_EQ(screenFrameOf("zsh — 80×24"), notesAtFirstDrag(notesStart));
    EXPECT_EQ(model->lastResult.get(), "Swapped with Terminal");
    EXPECT_EQ(logs.infosStartingWith("Swap on "),
              (std::vector<std::string>{"Swap on Notes → exact=1", "Swap on Terminal → exact=1"}));
}

TEST_F(DragSnapTests, MinimizedAndFullScreenWindowsAreNeverOccupants) {
    const Rect zone = Geometry::flipped(zoneFrame({2, 0, 1, 1}), kPrimaryHeight);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "minimized" : "full screen");
        ax().updateWindow(windowTitled("zsh — 80×24"), [&](SimWindow& w) {
            w.frame = zone;
            w.minimized = which == 0;
            w.fullScreen = which == 1;
        });
        grabNotes();
        dragTo(inColumn(2), kShift);
        EXPECT_EQ(hint(laptop()), "Hold ⌘ too to span zones");
        EXPECT_FALSE(model->dragSnap().occupant());
        release(inColumn(2), 0);
    }
}

TEST_F(DragSnapTests, TheDraggedWindowIsNeverItsOwnOccupant) {
    // Notes starts exactly in the left zone; dragged back there, it swaps with nobody.
    ax().updateWindow(windowTitled("Shopping List"),
                      [&](SimWindow& w) { w.frame = Geometry::flipped(zoneFrame({0, 0, 1, 1}), kPrimaryHeight); });
    const Rect start = ax().frame(windowTitled("Shopping List"));
    press({start.minX() + 200, start.minY() + 10});
    dragTo({start.minX() + 202, start.minY() + 12}, kShift);
    dragTo({start.minX() + 200, start.minY() + 300}, kShift);
    ASSERT_TRUE(model->dragSnap().target());
    EXPECT_FALSE(model->dragSnap().occupant());
    EXPECT_EQ(hint(laptop()), "Hold ⌘ too to span zones");
}

class DragSnapPlanTests : public DragSnapTests {
protected:
    void SetUp() override {
        DragSnapTests::SetUp();
        // The last arrangement placed Terminal.
        auto terminal = entryOf(kTerminal, "zsh — 80×24").window;
        model->dragSnap().planWindows = [terminal] { return std::vector<std::shared_ptr<AXWindow>>{terminal}; };
    }
    Point overTerminal() {
        Rect t = ax().frame(windowTitled("zsh — 80×24"));
        return {t.midX(), t.midY()};
    }
};

TEST_F(DragSnapPlanTests, AWindowOfTheLastArrangementOffersASwapWhereverItLies) {
    const Rect terminal = screenFrameOf("zsh — 80×24");
    const Rect notesStart = screenFrameOf("Shopping List");
    grabNotes();
    dragTo(overTerminal(), kShift);
    auto content = shown(laptop());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->hint, "Drop to swap");
    EXPECT_EQ(content->targetTitle, "Swap with Terminal");
    EXPECT_EQ(content->targetRect, terminal);
    EXPECT_EQ(content->target, std::nullopt);
    release(overTerminal(), kShift);
    loop->advance(0.05);
    finishMoves();
    EXPECT_EQ(screenFrameOf("Shopping List"), terminal);
    EXPECT_EQ(screenFrameOf("zsh — 80×24"), notesAtFirstDrag(notesStart));
    EXPECT_EQ(model->lastResult.get(), "Swapped with Terminal");
}

TEST_F(DragSnapPlanTests, LeavingAPlanWindowForTheMenuBarTakesTheSwapOverlayDown) {
    grabNotes();
    dragTo(overTerminal(), kShift);
    ASSERT_EQ(hint(laptop()), "Drop to swap");
    dragTo({756, 8}, kShift);  // over the menu bar: no zone there
    EXPECT_FALSE(model->dragSnap().target());
    EXPECT_FALSE(overlayShown(laptop()));
    // Neither the key's release nor the drop leaves "Drop to swap" behind.
    release({756, 8}, kShift);
    loop->advance(0.2);
    EXPECT_FALSE(overlayShown(laptop()));
    EXPECT_EQ(model->lastResult.get(), std::nullopt);
}

TEST_F(DragSnapTests, OffNothingIsWatched) {
    model->dragSnapEnabled = false;
    grabNotes();
    dragTo(inColumn(2), kShift);
    EXPECT_FALSE(overlayShown(laptop()));
    EXPECT_FALSE(model->dragSnap().downAt());
    EXPECT_EQ(desktop->inputEvents->globalMasks().front(), DragSnapController::kEventMask);
}

} // namespace
} // namespace qb::test
