// The dispatcher and the window moves of the model, on the simulated desktop.
#include "Quorbelle/Projects/ProjectRunner.h"
#include "Quorbelle/Tools/ArrangeController.h"
#include "Support/AppModelFixture.h"
#include "Support/GeometryPrinters.h"
#include "WindowCore/Geometry.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "WindowCore/GridEngine.h"
#include "WindowCore/ShapePlacer.h"
#include "WindowCore/WindowMover.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qb {
namespace {

using A = ShortcutAction;
using Results = std::vector<std::optional<std::string>>;

class ActionDispatcherTests : public test::DesktopModelFixture {
protected:
    // Zone n of the display's grid, in accessibility coordinates.
    Rect zoneFrame(size_t displayIndex, size_t zone) {
        const Display& d = model->displays->at(displayIndex);
        GridSpec grid = model->grids().grid(d);
        Rect screen = GridLayout::frame(grid.zones().at(zone), grid, d.visibleFrame);
        return Geometry::flipped(screen, Geometry::primaryHeight(model->displays.get()));
    }
    // A 3 × 3 grid on the first monitor, and Notes, whose application keeps it 150 points
    // taller than a zone of it: Notes, that height, and the monitor's visible frame.
    struct TallNotes {
        SimWindowID notes;
        double tall;
        Rect visible;
    };
    // A step of a limited window's moves: the action, the zone it was asked into (0-based)
    // and what the result says.
    struct LimitedStep {
        A action;
        size_t zone;
        std::string result;
    };
    TallNotes tallNotesInNineZones() {
        GridSpec nine;
        nine.name = "Nine";
        nine.family = "Custom";
        nine.columns = {1, 1, 1};
        nine.rows = {1, 1, 1};
        useCustomGrid(nine, "custom-nine", model->displays->at(0).monitorID);
        SimWindowID notes = windowTitled("Shopping List");
        const double tall = zoneFrame(0, 6).height() + 150;
        ax().updateWindow(notes, [&](SimWindow& w) { w.minSize = Size{100, tall}; });
        const Rect visible =
            Geometry::flipped(model->displays->at(0).visibleFrame, Geometry::primaryHeight(model->displays.get()));
        return {notes, tall, visible};
    }
    bool moveLogged(const std::string& prefix) {
        for (const auto& line : moveLog())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // A snapshot is on its way, now or after the moves of the coming moment.
    bool snapshotAsked() { return model->restorer().snapshotInFlight() || model->restorer().moveSnapshotPending(); }
    // The info lines without the window wrapper's own lines about each write.
    std::vector<std::string> moveLog() {
        std::vector<std::string> lines;
        for (const auto& line : logs.infos())
            if (line.rfind("set ", 0) != 0) lines.push_back(line);
        return lines;
    }
};

TEST_F(ActionDispatcherTests, AZoneHotKeyMovesTheFocusedWindowLogsTakesASnapshotAndReports) {
    startModel();
    ASSERT_FALSE(model->restorer().snapshotInFlight());
    auto& results = recordResults();
    ASSERT_TRUE(desktop->hotKeys->press(18, 0x1800));  // ⌃⌥1
    finishMoves();
    SimWindowID notes = windowTitled("Shopping List");
    EXPECT_EQ(ax().frame(notes), zoneFrame(0, 0));
    EXPECT_EQ(results, (Results{"Zone 1 → Notes"}));
    ASSERT_EQ(moveLog().size(), 1u);
    EXPECT_EQ(moveLog()[0].rfind("Zone 1 on Notes → requested (", 0), 0u) << moveLog()[0];
    // The snapshot "after Zone 1" follows a moment later, off the key's way.
    EXPECT_FALSE(model->restorer().snapshotInFlight());
    EXPECT_TRUE(model->restorer().moveSnapshotPending());
    const Date pressed = loop->now();
    loop->advance(WindowRestorer::kMoveSnapshotDelay);
    loop->runPending();
    EXPECT_FALSE(model->restorer().snapshotInFlight());
    EXPECT_EQ(model->restoreStatus->lastSnapshotAt, Date{pressed.secondsSince1970 + WindowRestorer::kMoveSnapshotDelay});
}

TEST_F(ActionDispatcherTests, EveryFailureHasItsOwnTextAndTakesNoSnapshot) {
    struct Case {
        const char* name;
        std::function<AppModel::Source()> prepare;
        ShortcutAction action;
        std::optional<std::string> text;
    };
    std::vector<Case> cases = {
        {"no focused window",
         [this] {
             ax().setFocusedWindow(kNotes, std::nullopt);
             ax().setMainWindow(kNotes, std::nullopt);
             return AppModel::Source::hotkey();
         },
         A::zone1, "No window to arrange"},
        {"no window in the entry",
         [this] {
             auto e = entryOf(kNotes, "Shopping List");
             e.window = nullptr;
             return AppModel::Source::capturedEntry(e);
         },
         A::maximize, "Notes has no window to move"},
        {"frame unreadable",
         [this] {
             ax().failAttribute(kNotes, windowTitled("Shopping List"), ax::kPosition, AXError::cannotComplete);
             return AppModel::Source::hotkey();
         },
         A::zone2, "Notes did not report its window frame"},
        {"no such zone", [] { return AppModel::Source::hotkey(); }, A::zone9,
         "Nothing to do for Zone 9"},
        {"application without a name",
         [this] {
             auto e = entryOf(kNotes, "Shopping List");
             e.app.localizedName.reset();
             e.window = nullptr;
             return AppModel::Source::capturedEntry(e);
         },
         A::center, "App has no window to move"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = makeSimulatedDesktop(loop);
        startModel();
        AppModel::Source source = c.prepare();
        Rect before = ax().frame(windowTitled("Shopping List"));
        auto& results = recordResults();
        results.clear();
        model->perform(c.action, source);
        EXPECT_EQ(results, (Results{c.text}));
        EXPECT_EQ(ax().frame(windowTitled("Shopping List")), before);
        EXPECT_FALSE(snapshotAsked());
        ax().clearFailures();
    }
}

TEST_F(ActionDispatcherTests, AWindowThatKeepsALargerMinimumSizeReportsTheLimit) {
    startModel();
    SimWindowID notes = windowTitled("Shopping List");
    ax().updateWindow(notes, [](SimWindow& w) { w.minSize = Size{1000, 300}; });  // wider than half the panel
    model->perform(A::zone1, AppModel::Source::hotkey());
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Zone 1 → Notes (app limited the size)");
    EXPECT_EQ(ax().frame(notes).width(), 1000);
    EXPECT_TRUE(model->restorer().moveSnapshotPending());  // a limited move is still an outcome
}

// A window taller than a bottom zone stays on its monitor, kept to the zone's side and shifted
// up; the keys then step from the zone it was asked into, not from where its size left it.
TEST_F(ActionDispatcherTests, AWindowLargerThanItsZoneStaysOnItsMonitorAndStepsFromThatZone) {
    startModel();
    const auto [notes, tall, visible] = tallNotesInNineZones();
    const LimitedStep steps[] = {
        {A::zone7, 6, "Zone 7 → Notes (app limited the size)"},
        {A::nextZone, 7, "Move Right → Notes (app limited the size)"},
        {A::cyclePrevious, 6, "Previous Zone → Notes (app limited the size)"},
        {A::cycleNext, 7, "Next Zone (1 → 2 → 3) → Notes (app limited the size)"},
    };
    for (const LimitedStep& step : steps) {
        SCOPED_TRACE(step.result);
        model->perform(step.action, AppModel::Source::hotkey());
        finishMoves();
        const Rect zone = zoneFrame(0, step.zone);
        const Rect frame = ax().frame(notes);
        EXPECT_EQ(frame, Rect(zone.minX(), visible.maxY() - tall, zone.width(), tall));
        EXPECT_LE(frame.maxY(), visible.maxY());
        EXPECT_EQ(model->lastResult.get(), step.result);
    }
}

// An application that settles its size a moment after each move was read back (as a toolkit
// laying out its header bar once more): the window grows in place, or shrinks back, or grows
// and is kept on its monitor by the window manager, and the keys still step from the zone it
// was asked into, each saying what really happened.
TEST_F(ActionDispatcherTests, AWindowWhoseAppResizesItAfterALimitedMoveStillStepsFromItsZone) {
    startModel();
    const auto [notes, tall, visible] = tallNotesInNineZones();
    const LimitedStep steps[] = {
        {A::zone7, 6, "Zone 7 → Notes (app limited the size)"},
        {A::nextZone, 7, "Move Right → Notes (app limited the size)"},
        {A::nextZone, 8, "Move Right → Notes (app limited the size)"},
        {A::previousZone, 7, "Move Left → Notes (app limited the size)"},
        {A::cycleNext, 8, "Next Zone (1 → 2 → 3) → Notes (app limited the size)"},
        {A::cyclePrevious, 7, "Previous Zone → Notes (app limited the size)"},
        {A::cyclePrevious, 6, "Previous Zone → Notes (app limited the size)"},
        {A::zoneUp, 3, "Move Up → Notes (app limited the size)"},
        {A::zoneDown, 6, "Move Down → Notes (app limited the size)"},
    };
    struct Settling {
        double by;
        bool keptOnMonitor;  // the window manager moves it up where it grew past the monitor
    } settlings[] = {{12, false}, {-1.5, false}, {12, true}, {4, false}};
    for (const Settling& settling : settlings) {
        SCOPED_TRACE(testing::Message() << "settles by " << settling.by << (settling.keptOnMonitor ? " kept" : ""));
        for (const LimitedStep& step : steps) {
            SCOPED_TRACE(step.result);
            model->perform(step.action, AppModel::Source::hotkey());
            finishMoves();
            const Rect zone = zoneFrame(0, step.zone);
            // Kept to the zone's top-left, moved up where it would run past the monitor.
            EXPECT_EQ(ax().frame(notes),
                      Rect(zone.minX(), std::min(zone.minY(), visible.maxY() - tall), zone.width(), tall));
            EXPECT_EQ(model->lastResult.get(), step.result);
            // The application settles after the read-back.
            ax().updateWindow(notes, [&](SimWindow& w) {
                w.frame.size.height += settling.by;
                if (settling.keptOnMonitor)
                    w.frame.origin.y = std::min(w.frame.origin.y, visible.maxY() - w.frame.size.height);
            });
            loop->runPending();
        }
    }
}

// After a limited move the user's hand counts: a window dragged elsewhere, or resized on a
// side its application took as asked, is reckoned from where it is now.
TEST_F(ActionDispatcherTests, AWindowTheUserMovedAfterALimitedMoveIsReckonedFromWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(SimWindow&, const Rect& zone3)> change;
        size_t column;  // the column Move Right then puts it in, 0-based
    } cases[] = {
        {"dragged into the top right zone", [](SimWindow& w, const Rect& z3) { w.frame.origin = z3.origin; }, 2},
        {"dragged 40 points right", [](SimWindow& w, const Rect&) { w.frame.origin.x += 40; }, 0},
        {"made narrower from its right edge", [](SimWindow& w, const Rect&) { w.frame.size.width -= 40; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop = makeSimulatedDesktop(loop);
        startModel();
        const SimWindowID notes = tallNotesInNineZones().notes;
        model->perform(A::zone7, AppModel::Source::hotkey());
        finishMoves();
        ASSERT_EQ(ax().frame(notes).origin.x, zoneFrame(0, 6).minX());
        ax().updateWindow(notes, [&](SimWindow& w) { c.change(w, zoneFrame(0, 2)); });
        loop->runPending();

        model->perform(A::nextZone, AppModel::Source::hotkey());
        finishMoves();
        EXPECT_EQ(ax().frame(notes).origin.x, zoneFrame(0, c.column).minX());
        EXPECT_EQ(ax().frame(notes).width(), zoneFrame(0, c.column).width());
    }
}

TEST_F(ActionDispatcherTests, WithoutAccessTheWindowGroupOnlyAsksForThePermissionWindow) {
    startModel();
    ax().setTrusted(false);
    model->checkTrust();
    ASSERT_FALSE(model->isTrusted);
    auto& results = recordResults();
    Rect before = ax().frame(windowTitled("Shopping List"));
    // ⌃⌥1, ⌃⌥2, ⌃⌥3 and ⌃⌥C typed on the simulated desktop.
    for (uint32_t key : {18u, 19u, 20u, 8u}) ASSERT_TRUE(desktop->hotKeys->press(key, 0x1800));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(permissionShows(), 4);
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), before);
    EXPECT_FALSE(snapshotAsked());
    EXPECT_TRUE(moveLog().empty());
}

// Capture makes its own access check: the permission window is its answer.
TEST_F(ActionDispatcherTests, TheOtherActionsGoToTheirToolsWithoutTheAccessCheck) {
    startModel();
    ax().setTrusted(false);
    model->checkTrust();  // losing access opens nothing by itself
    model->spacesEnabled = true;
    auto& results = recordResults();
    model->perform(A::showMenu, AppModel::Source::menu());
    model->perform(A::arrange, AppModel::Source::hotkey());
    model->perform(A::shuffle, AppModel::Source::hotkey());
    model->perform(A::captureProject, AppModel::Source::hotkey());
    model->perform(A::spaceNext, AppModel::Source::menu());
    model->perform(A::spacePrevious, AppModel::Source::hotkey());
    model->perform(A::focusMode, AppModel::Source::hotkey());
    EXPECT_TRUE(model->focusModeOn);
    model->perform(A::focusMode, AppModel::Source::hotkey());
    EXPECT_FALSE(model->focusModeOn);
    // Arrange and capture open the permission window themselves; Shuffle answers with its guard.
    EXPECT_EQ(permissionShows(), 2);
    // The Spaces mover makes its own access check, and says so in its result.
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::string("Arrange first (⌃⌥G), then ⌃⌥S shuffles"),
                                                                "No window to move", "No window to move",
                                                                "Focus mode on · ⌃⌥Z to leave", "Focus mode off"}));
    // The pointer menu takes the focused window now, whatever the source; without access
    // there is none.
    ASSERT_EQ(menuPopup->shown.size(), 1u);
    EXPECT_FALSE(model->cursorMenu().target().has_value());
}

TEST_F(ActionDispatcherTests, ShowMenuPassesTheFocusedWindow) {
    startModel();
    model->perform(A::showMenu, AppModel::Source::menu());
    ASSERT_EQ(menuPopup->shown.size(), 1u);
    ASSERT_TRUE(model->cursorMenu().target());
    EXPECT_EQ(model->cursorMenu().target()->app.pid, kNotes);
}

TEST_F(ActionDispatcherTests, RestoreWindowsRunsOnePassNow) {
    startModel();
    model->perform(A::restoreWindows, AppModel::Source::hotkey());
    ASSERT_TRUE(model->restoreStatus->lastRestore.has_value());
    EXPECT_EQ(model->lastResult.get(), std::nullopt);
}

TEST_F(ActionDispatcherTests, FitToShapeWithoutAWindowOrAShape) {
    startModel();
    ax().setFocusedWindow(kNotes, std::nullopt);
    ax().setMainWindow(kNotes, std::nullopt);
    model->perform(A::fitShape, AppModel::Source::hotkey());
    EXPECT_EQ(model->lastResult.get(), "No window to fit");

    model->shapes().setShape(std::nullopt, "com.apple.Terminal");  // switched off
    EXPECT_FALSE(model->fitShape(entryOf(kTerminal, "zsh — 80×24")));
    EXPECT_EQ(model->lastResult.get(), "Terminal has no shape yet — pick one under Shape in the menu");
}

// An entry without a window reads as a window whose frame cannot be read: a move reports
// that the application has no window, and fitting or remembering its place acts on nothing.
TEST_F(ActionDispatcherTests, AnEntryWithoutAWindowIsNoWindowForEveryAction) {
    startModel();
    model->shapes().setShape(AppShape::list, "com.apple.Notes");
    auto windowless = entryOf(kNotes, "Shopping List");
    windowless.window = nullptr;
    auto& results = recordResults();
    EXPECT_FALSE(model->fitShape(windowless));
    model->perform(A::fitShape, AppModel::Source::capturedEntry(windowless));
    EXPECT_TRUE(results.empty());
    model->perform(A::rememberPlace, AppModel::Source::capturedEntry(windowless));
    EXPECT_EQ(results, (Results{"No window to remember"}));
    EXPECT_TRUE(model->rules().rules().empty());
}

TEST_F(ActionDispatcherTests, FitToShapeMovesTheWindowToItsShapesFrame) {
    startModel();
    model->rememberSizes = false;  // the first snapshot remembered Notes' width
    model->shapes().setShape(AppShape::list, "com.apple.Notes");
    auto entry = entryOf(kNotes, "Shopping List");
    EXPECT_TRUE(model->fitShape(entry));
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Fit List → Notes");
    const Display& laptop = model->displays->at(0);
    Rect expected = ShapePlacer::frame(AppShape::list, laptop, model->grids().grid(laptop), model->shapes().data.widths,
                                       Geometry::flipped(Rect(120, 90, 700, 560), 982));
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), Geometry::flipped(expected, 982));
}

TEST_F(ActionDispatcherTests, ARememberedWidthReplacesTheShapeWidthButNeverForACanvas) {
    startModel();
    const Display& laptop = model->displays->at(0);
    // Notes was last 300 pt wide on the laptop.
    WindowSnapshot snapshot;
    snapshot.takenAt = loop->now();
    snapshot.configurationKey = MonitorConfiguration(model->displays.get()).key();
    WindowRecord record;
    record.bundleID = "com.apple.Notes";
    record.appName = "Notes";
    record.monitorID = laptop.monitorID;
    record.relativeFrame = Rect(0, 0, 300, 400);
    record.monitorSize = laptop.frame.size;
    snapshot.records.push_back(record);
    model->sizes().record(snapshot);
    auto remembered = model->sizes().preferredWidth("com.apple.Notes", laptop);
    ASSERT_TRUE(remembered);
    Rect window = Geometry::flipped(ax().frame(windowTitled("Shopping List")), 982);

    for (auto shape : {AppShape::document, AppShape::canvas}) {
        SCOPED_TRACE(AppShapes::title(shape));
        model->shapes().setShape(shape, "com.apple.Notes");
        ShapeWidths widths = model->shapes().data.widths;
        if (shape != AppShape::canvas) widths.setWidth(shape, *remembered / ShapePlacer::pointsPerMillimetre(laptop));
        Rect expected = ShapePlacer::frame(shape, laptop, model->grids().grid(laptop), widths, window);
        ax().updateWindow(windowTitled("Shopping List"), [&](SimWindow& w) { w.frame = Geometry::flipped(window, 982); });
        model->fitShape(entryOf(kNotes, "Shopping List"));
        finishMoves();
        EXPECT_EQ(ax().frame(windowTitled("Shopping List")), Geometry::flipped(expected, 982));
    }
    // With remembered sizes off the shape's own width counts.
    model->rememberSizes = false;
    model->shapes().setShape(AppShape::document, "com.apple.Notes");
    ax().updateWindow(windowTitled("Shopping List"), [&](SimWindow& w) { w.frame = Geometry::flipped(window, 982); });
    model->fitShape(entryOf(kNotes, "Shopping List"));
    finishMoves();
    Rect plain = ShapePlacer::frame(AppShape::document, laptop, model->grids().grid(laptop),
                                    model->shapes().data.widths, window);
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), Geometry::flipped(plain, 982));
}

TEST_F(ActionDispatcherTests, MoveToZoneBeyondTheNinthMovesTheCapturedWindowWithoutTheAccessCheck) {
    startModel();
    // Ten zones on the laptop: five columns, two rows.
    GridSpec tenth;
    tenth.id = "custom-ten";
    tenth.name = "Ten";
    tenth.family = "Custom";
    tenth.columns = {1, 1, 1, 1, 1};
    tenth.rows = {1, 1};
    model->grids().saveCustom(tenth);
    model->grids().assign("custom-ten", model->displays->at(0).monitorID);
    auto entry = entryOf(kTerminal, "zsh — 80×24");
    model->moveToZone(9, AppModel::Source::capturedEntry(entry));
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Zone 10 → Terminal");
    EXPECT_EQ(ax().frame(windowTitled("zsh — 80×24")), zoneFrame(0, 9));

    // Index 0 is the zone1 action and so passes the dispatcher's access check; index 9 is
    // left to the controller, which refuses without access.
    ax().setTrusted(false);
    model->checkTrust();
    model->moveToZone(0, AppModel::Source::capturedEntry(entry));
    model->moveToZone(9, AppModel::Source::capturedEntry(entry));
    EXPECT_EQ(permissionShows(), 2);
    EXPECT_TRUE(moveLogged("Zone 10 on Terminal → notTrusted"));
    EXPECT_FALSE(moveLogged("Zone 1 on Terminal"));
    EXPECT_EQ(model->lastResult.get(), "Zone 10 → Terminal");

    // Without a target, nothing at all.
    ax().setTrusted(true);
    auto& results = recordResults();
    ax().setFocusedWindow(kNotes, std::nullopt);
    ax().setMainWindow(kNotes, std::nullopt);
    model->moveToZone(11, AppModel::Source::hotkey());
    EXPECT_TRUE(results.empty());
}

TEST_F(ActionDispatcherTests, SnapAndWindowActionsReportUnderTheirOwnTitles) {
    startModel();
    auto entry = entryOf(kMail, "Inbox");
    // A snap without a window moves nothing and reports nothing.
    auto& results = recordResults();
    const Rect before = ax().frame(windowTitled("Inbox"));
    model->snap(nullptr, Rect(1600, 100, 800, 600));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ax().frame(windowTitled("Inbox")), before);
    model->snap(entry.window, Rect(1600, 100, 800, 600));
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Snap → Mail");
    EXPECT_EQ(ax().frame(windowTitled("Inbox")), Geometry::flipped(Rect(1600, 100, 800, 600), 982));
    model->performWindowAction(WindowAction::leftHalf);
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Left Half → Notes");
    model->performWindowAction(WindowAction::nextDisplay);
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Move to Next Display → Notes");
}

TEST_F(ActionDispatcherTests, ABatchMoveLogsEachWindowTakesOneSnapshotAndSetsNoText) {
    startModel();
    auto& results = recordResults();
    EXPECT_EQ(model->applyMoves({}, "Swap"), 0);
    EXPECT_TRUE(moveLog().empty());
    EXPECT_FALSE(snapshotAsked());

    auto notes = entryOf(kNotes, "Shopping List"), mail = entryOf(kMail, "Inbox");
    ax().updateWindow(windowTitled("Inbox"), [](SimWindow& w) { w.minSize = Size{1200, 300}; });
    // A window that moved only partly still produced an outcome.
    EXPECT_EQ(model->applyMoves({{notes.window, notes.app, Rect(0, 0, 700, 500)},
                                 {mail.window, mail.app, Rect(1600, 0, 900, 700)}},
                                "Swap"),
              2);
    finishMoves();
    EXPECT_EQ(moveLog(), (std::vector<std::string>{"Swap on Notes → exact=1", "Swap on Mail → exact=0"}));
    EXPECT_TRUE(model->restorer().moveSnapshotPending());
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), Geometry::flipped(Rect(0, 0, 700, 500), 982));

    // Without access nothing moves, and the answer says so.
    ax().setTrusted(false);
    EXPECT_EQ(model->applyMoves({{notes.window, notes.app, Rect(100, 0, 700, 500)}}, "Swap"), 0);
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), Geometry::flipped(Rect(0, 0, 700, 500), 982));
}

TEST_F(ActionDispatcherTests, MovesAreAnimatedUnlessTurnedOffOrReduceMotionIsOn) {
    struct Case {
        bool animateMoves;
        bool reduceMotion;
        bool animated;
    };
    for (auto c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "animateMoves " << c.animateMoves << " reduceMotion " << c.reduceMotion);
        desktop = makeSimulatedDesktop(loop);
        startModel();
        model->animateMoves = c.animateMoves;
        uiPreferences->reduceMotionOn = c.reduceMotion;
        model->perform(A::zone2, AppModel::Source::hotkey());
        // An animated move is still under way when the key's turn ends.
        EXPECT_EQ(model->isMoving(), c.animated);
        finishMoves();
        EXPECT_EQ(model->lastResult.get(), "Zone 2 → Notes");
    }
}

} // namespace
} // namespace qb

namespace qb {
namespace {

TEST_F(ActionDispatcherTests, AMoveThatCannotBeReadBackOrLeftTheWindowInPlaceReportsAFailure) {
    struct Case {
        const char* name;
        std::function<void(SimWindowID)> prepare;
        std::string text;
    };
    std::vector<Case> cases = {
        {"closed during the move",
         [this](SimWindowID id) {
             ax().setCallHook([this, id, closed = false](const SimAXCall& c) mutable {
                 if (c.op == "set" && !closed) {
                     closed = true;
                     ax().removeWindow(id);
                 }
             });
         },
         "Notes has no window to move"},
        {"refuses every write",
         [this](SimWindowID id) {
             ax().updateWindow(id, [](SimWindow& w) {
                 w.positionSettable = false;
                 w.sizeSettable = false;
             });
         },
         "Couldn’t move Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = makeSimulatedDesktop(loop);
        startModel();
        c.prepare(windowTitled("Shopping List"));
        auto& results = recordResults();
        results.clear();
        model->perform(A::zone2, AppModel::Source::hotkey());
        finishMoves();
        ax().setCallHook({});
        ASSERT_EQ(results, (Results{c.text}));
        // The toast shows the failure's symbol.
        EXPECT_EQ(Toasts::symbolFor(*results[0]), "exclamationmark.circle");
        EXPECT_FALSE(snapshotAsked());
    }
}

TEST_F(ActionDispatcherTests, ANewKeyDuringAMoveSupersedesItAndTheWindowGoesStraightToTheNewestTarget) {
    // Keys come in while the first move's animation runs, on the simulated clock.
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, double>> laterKeys;  // key code, seconds after the first key
        // The expected frame from zone 1's frame (screen coordinates).
        std::function<Rect(const Rect& zone1)> expected;
        std::string result;
    };
    auto grid = [this](GridAction action, const Rect& from) {
        return *GridEngine::apply(action, from, model->displays.get(),
                                  [this](const Display& d) { return model->grids().grid(d); });
    };
    std::vector<Case> cases = {
        {"⌃⌥2 after 50 ms", {{19, 0.05}}, [&](const Rect& z1) { return grid(GridAction::zone(2), z1); },
         "Zone 2 → Notes"},
        // Move Right twice, quickly: each step counts from where the one before was going.
        {"⌃⌥→ ⌃⌥→ after 40 and 45 ms", {{124, 0.04}, {124, 0.045}},
         [&](const Rect& z1) { return grid(GridAction::nextZone(), grid(GridAction::nextZone(), z1)); }, "Move Right → Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = makeSimulatedDesktop(loop);
        startModel();
        ASSERT_TRUE(model->animateMoves.get());
        SimWindowID notes = windowTitled("Shopping List");
        double h = Geometry::primaryHeight(model->displays.get());
        Rect zone1 = grid(GridAction::zone(1), Geometry::flipped(ax().frame(notes), h));
        Rect expected = Geometry::flipped(c.expected(zone1), h);
        auto& results = recordResults();
        results.clear();
        const double t0 = loop->monotonic();
        double lastKey = t0;
        for (auto [code, after] : c.laterKeys) {
            lastKey = t0 + after;
            loop->asyncAfter(after, [this, code = code] { desktop->hotKeys->press(code, 0x1800); });
        }
        ASSERT_TRUE(desktop->hotKeys->press(18, 0x1800));  // ⌃⌥1
        finishMoves();
        EXPECT_EQ(ax().frame(notes), expected);
        // Only the newest result is told.
        EXPECT_EQ(results, (Results{c.result}));
        // Settled within one animation (and a frame) of the last key.
        EXPECT_LE(loop->monotonic() - lastKey, WindowAnimation::defaultDuration + 1 / 60.0 + 1e-9);
    }
}

// A key held down: the next key for the moving window starts its move in the key's own turn,
// not when the move under way gets to its next step (a frame, or its window settling).
TEST_F(ActionDispatcherTests, AKeyForTheMovingWindowStartsItsMoveAtTheKey) {
    desktop = makeSimulatedDesktop(loop);
    startModel();
    ASSERT_TRUE(model->animateMoves.get());
    SimWindowID notes = windowTitled("Shopping List");
    auto& results = recordResults();
    results.clear();
    ASSERT_TRUE(desktop->hotKeys->press(18, 0x1800));  // ⌃⌥1, animated
    // Between two frames of its animation.
    loop->advance(0.055);
    ASSERT_TRUE(model->isMoving());
    int positionWrites = 0;
    ax().setCallHook([&](const SimAXCall& c) {
        if (c.op == "set" && c.name == ax::kPosition) ++positionWrites;
    });
    ASSERT_TRUE(desktop->hotKeys->press(19, 0x1800));  // ⌃⌥2 in the same instant
    ax().setCallHook({});
    EXPECT_GT(positionWrites, 0);
    finishMoves();
    double h = Geometry::primaryHeight(model->displays.get());
    const Rect zone2 = *GridEngine::apply(GridAction::zone(2), Geometry::flipped(ax().frame(notes), h),
                                          model->displays.get(), [this](const Display& d) { return model->grids().grid(d); });
    EXPECT_EQ(ax().frame(notes), Geometry::flipped(zone2, h));
    EXPECT_EQ(results, (Results{"Zone 2 → Notes"}));
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// Input and window changes that come while windows move: delivered at every step of each
// path that moves windows over several turns of the loop, on the simulated clock.
class InputDuringMovesTests : public test::DesktopModelFixture {
protected:
    static constexpr uint32_t kKey1 = 18, kKey2 = 19, kCtrlOpt = 0x1800;

    struct Path {
        const char* name;
        std::function<void()> prepare;  // before the path starts; its moves have ended
        std::function<void()> start;
        std::function<bool()> ended;    // besides no move being under way
    };
    struct Event {
        const char* name;
        std::function<void()> deliver;
    };

    std::vector<Path> paths() {
        auto none = [] {};
        auto always = [] { return true; };
        auto arrange = [this] {
            model->perform(A::arrange, AppModel::Source::hotkey());
            model->arranger().handleKey(kKey1);
        };
        return {
            {"zone move", none, [this] { desktop->hotKeys->press(kKey1, kCtrlOpt); }, always},
            {"Arrange", none, arrange, always},
            {"Shuffle", [this, arrange] { arrange(); }, [this] { model->perform(A::shuffle, AppModel::Source::hotkey()); },
             always},
            {"restore",
             [this] {
                 model->restorer().takeSnapshot("before", true);
                 loop->runPending();
                 desktop->hotKeys->press(kKey2, kCtrlOpt);
             },
             [this] { model->perform(A::restoreWindows, AppModel::Source::hotkey()); }, always},
            {"project run", none, [this] { model->projectRunner().run(twoWindowProject()); },
             [this] { return !model->projectRunner().project(); }},
        };
    }

    std::vector<Event> events() {
        return {
            {"pointer press",
             [this] {
                 // On the title bar of the window in front, as a drag would begin.
                 auto front = ax().windowsFrontToBack();
                 if (front.empty()) return;
                 Rect f = ax().frame(front.front());
                 desktop->input->leftMouseDown({f.midX(), f.minY() + 4}, 0);
                 loop->runPending();
                 desktop->input->leftMouseUp({f.midX(), f.minY() + 4}, 0);
             }},
            {"hot key", [this] { desktop->hotKeys->press(kKey2, kCtrlOpt); }},
            {"menu pick", [this] { model->moveToZone(2, AppModel::Source::menu()); }},
            {"target window closes",
             [this] {
                 auto front = ax().windowsFrontToBack();
                 if (!front.empty()) ax().removeWindow(front.front());
             }},
        };
    }

    // Notes and Terminal, running with their windows, put side by side on the laptop panel.
    Project twoWindowProject() {
        const auto displays = model->displays.get();
        const Display& laptop = displays.front().frame.origin == Point{0, 0} ? displays.front() : displays.back();
        auto& ids = *uuids;
        auto item = [&](const char* bundleID, const char* name, Rect screen) {
            return ProjectItem::make(ids, ProjectItem::Kind::app, bundleID, name, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, Placement::captured(laptop, screen));
        };
        return Project::make(ids, "Side by side",
                             {item("com.apple.Notes", "Notes", Rect(40, 60, 600, 400)),
                              item("com.apple.Terminal", "Terminal", Rect(700, 60, 600, 400))});
    }

    bool ended(const Path& path) { return !model->isMoving() && path.ended(); }

    void startAfresh(const Path& path) {
        desktop = makeSimulatedDesktop(loop);
        startModel();
        ASSERT_TRUE(model->animateMoves.get());
        path.prepare();
        finishMoves();
        logs.clear();
    }

    // A hot key still moves the window in focus, exactly, and nothing is left under way.
    void expectWorkingHotKeys() {
        auto current = model->focus().current();
        if (!current || !current->window) return;  // the window in front was closed
        auto frame = current->window->frame();
        ASSERT_TRUE(frame);
        const auto displays = model->displays.get();
        const double h = Geometry::primaryHeight(displays);
        auto target = GridEngine::apply(GridAction::zone(1), Geometry::flipped(*frame, h), displays,
                                        [this](const Display& d) { return model->grids().grid(d); });
        ASSERT_TRUE(target);
        ASSERT_TRUE(desktop->hotKeys->press(kKey1, kCtrlOpt));
        finishMoves();
        EXPECT_EQ(current->window->frame(), Geometry::flipped(*target, h));
        EXPECT_EQ(model->lastResult.get().value_or("").rfind("Zone 1 → ", 0), 0u) << model->lastResult.get().value_or("");
    }
};

TEST_F(InputDuringMovesTests, EveryStepOfEveryPathTakesAPressAKeyAMenuPickAndAClosingWindow) {
    for (const Path& path : paths()) {
        SCOPED_TRACE(path.name);
        // The path's steps: the loop's items from its start until it has ended.
        startAfresh(path);
        path.start();
        size_t steps = 0;
        ASSERT_TRUE(loop->runUntil(
            [&] {
                if (ended(path)) return true;
                ++steps;
                return false;
            },
            30));
        // An animated path takes more than one step; the others end at once.
        if (std::string(path.name) != "restore") EXPECT_GE(steps, 9u);

        for (const Event& event : events()) {
            for (size_t k = 0; k <= steps; ++k) {
                SCOPED_TRACE(testing::Message() << event.name << " after step " << k << " of " << steps);
                startAfresh(path);
                path.start();
                size_t ran = 0;
                loop->runUntil([&] { return ran++ == k || ended(path); }, 30);
                event.deliver();
                ASSERT_TRUE(loop->runUntil([&] { return ended(path); }, 30));
                loop->advance(1);
                EXPECT_FALSE(model->isMoving());
                expectWorkingHotKeys();
                if (HasFatalFailure()) return;
            }
        }
    }
}

} // namespace
} // namespace qb
