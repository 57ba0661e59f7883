// App rules on launch with the window waiter, and applying every rule at once.
#include "Support/AppModelFixture.h"
#include "Support/GeometryPrinters.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/ShapePlacer.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using A = ShortcutAction;
using Lines = std::vector<std::string>;

class AppRulesControllerTests : public test::DesktopModelFixture {
protected:
    static constexpr int kEditor = 700;
    const RunningApplication editor{kEditor, std::string("com.example.Editor"), std::string("Editor")};
    const Rect editorFrame{300, 200, 600, 400};  // accessibility coordinates, on the laptop

    const Display& laptop() { return model->displays->at(0); }
    const Display& external() { return model->displays->at(1); }

    // The editor's rule: the left half of the laptop.
    void addEditorRule(bool enabled = true, bool onLaunch = true) {
        model->addRule(editor, laptop(), 0);
        auto rule = *model->rules().rule("com.example.Editor");
        rule.isEnabled = enabled;
        rule.onLaunch = onLaunch;
        model->rules().upsert(rule);
    }
    // The editor was last at this frame (screen coordinates) on the display.
    void rememberEditor(const Display& display, Rect screenFrame) {
        WindowSnapshot snapshot;
        snapshot.takenAt = loop->now();
        WindowRecord r;
        r.bundleID = "com.example.Editor";
        r.appName = "Editor";
        r.monitorID = display.monitorID;
        Rect ax = Geometry::flipped(screenFrame, 982);
        Rect displayTop = Geometry::flipped(display.frame, 982);
        r.relativeFrame = Rect(ax.minX() - displayTop.minX(), ax.minY() - displayTop.minY(), ax.width(), ax.height());
        r.monitorSize = display.frame.size;
        snapshot.records.push_back(r);
        model->sizes().record(snapshot);
    }
    void launchEditor(bool withWindow = true) {
        if (withWindow) openEditorWindow();
        else ax().addApplication(kEditor);
        desktop->workspace->launch(editor);
    }
    SimWindowID openEditorWindow() {
        SimWindow w;
        w.title = "Untitled";
        w.frame = editorFrame;
        return ax().addWindow(kEditor, w);
    }
    Rect editorNow() { return ax().frame(windowTitled("Untitled")); }
    Rect ruleFrame() {
        auto rule = *model->rules().rule("com.example.Editor");
        return Geometry::flipped(*rule.frame(model->displays.get()), 982);
    }
    Lines ruleLog() {
        Lines lines;
        for (const auto& l : logs.infos())
            if (l.rfind("rule: ", 0) == 0) lines.push_back(l);
        return lines;
    }
};

// A rule stored under a key the application is no longer known by (its window class) is
// still its rule: applied at launch, and replaced, not doubled, when the user sets a new one.
TEST_F(AppRulesControllerTests, ARuleStoredUnderTheApplicationsFormerKeyIsItsRule) {
    startModel();
    desktop->applications->addFormerKey("editor", "com.example.Editor");
    model->addRule(editor, laptop(), 0);
    AppRule stored = *model->rules().rule("com.example.Editor");
    stored.bundleID = "editor";
    model->rules().remove(stored.id);
    model->rules().upsert(stored);
    ASSERT_EQ(model->rules().rules().size(), 1u);

    ASSERT_EQ(model->rules().rule("com.example.Editor"), stored);
    EXPECT_EQ(model->rules().rule("com.example.Other"), std::nullopt);
    launchEditor();
    loop->advance(1);
    EXPECT_EQ(editorNow(), ruleFrame());

    model->addRule(editor, laptop(), 1);
    ASSERT_EQ(model->rules().rules().size(), 1u);
    EXPECT_EQ(model->rules().rules().front().bundleID, "com.example.Editor");
    EXPECT_EQ(model->rules().rules().front().id, stored.id);
}

TEST_F(AppRulesControllerTests, ARuleWinsOverTheRememberedPlaceAndMovesThreeTenthsOfASecondAfterTheWindowIsFound) {
    startModel();
    model->reopenWhereLast = true;
    addEditorRule();
    rememberEditor(laptop(), Rect(700, 300, 500, 400));
    launchEditor();
    // The first poll ran at once and found the window: the wait is over.
    EXPECT_TRUE(model->ruleController().waiter().timers().empty());
    EXPECT_EQ(ruleLog(), (Lines{"rule: Editor launched, waiting for its window"}));
    loop->advance(0.29);
    EXPECT_EQ(editorNow(), editorFrame);
    loop->advance(0.01);
    finishMoves();
    EXPECT_EQ(editorNow(), ruleFrame());
    EXPECT_EQ(model->lastResult.get(), "Rule: Left → Editor");
    loop->advance(5);
    EXPECT_EQ(model->lastResult.get(), "Rule: Left → Editor");  // nothing else moved it
}

TEST_F(AppRulesControllerTests, ARuleThatIsOffOrNotForLaunchesLeavesTheWindowToTheRememberedPlace) {
    for (auto [enabled, onLaunch] : {std::pair{false, true}, std::pair{true, false}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << enabled << " onLaunch " << onLaunch);
        desktop = makeSimulatedDesktop(loop);
        startModel();
        model->reopenWhereLast = true;
        addEditorRule(enabled, onLaunch);
        rememberEditor(laptop(), Rect(700, 300, 500, 400));
        launchEditor();
        loop->advance(0.3);
        finishMoves();
        EXPECT_EQ(model->lastResult.get(), "Where it last was → Editor");
        EXPECT_EQ(editorNow(), Geometry::flipped(Rect(700, 300, 500, 400), 982));
        EXPECT_TRUE(ruleLog().empty());
    }
}

TEST_F(AppRulesControllerTests, ARememberedPlaceOnlyOnAnotherMonitorMovesNothing) {
    startModel();
    model->reopenWhereLast = true;
    rememberEditor(external(), Rect(2000, 300, 500, 400));
    launchEditor();  // its window opens on the laptop
    EXPECT_TRUE(model->ruleController().waiter().timers().empty());  // it waited and found it
    loop->advance(1);
    EXPECT_EQ(editorNow(), editorFrame);
    EXPECT_EQ(model->lastResult.get(), std::nullopt);
}

TEST_F(AppRulesControllerTests, TheShapeCaseFitsTheWindowWhenPlacingOnLaunchIsOn) {
    startModel();
    model->shapes().setShape(AppShape::document, "com.example.Editor");
    launchEditor();
    loop->advance(1);
    EXPECT_EQ(model->lastResult.get(), std::nullopt);  // placing on launch is off

    model->shapes().setPlaceOnLaunch(true);
    ax().removeApplication(kEditor);
    desktop->workspace->terminate(kEditor);
    launchEditor();
    loop->advance(0.3);
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Fit Document → Editor");
}

TEST_F(AppRulesControllerTests, NothingIsWaitedForWithoutAccessOrWithoutACase) {
    startModel();
    launchEditor();  // no rule, no remembered place, no shape
    EXPECT_TRUE(model->ruleController().waiter().timers().empty());
    EXPECT_EQ(loop->repeatingTimers().size(), 2u);  // the restorer's and the access poll

    addEditorRule();
    ax().setTrusted(false);
    model->checkTrust();
    desktop->workspace->launch(editor);
    loop->advance(1);
    EXPECT_TRUE(ruleLog().empty());
    EXPECT_EQ(editorNow(), editorFrame);
}

TEST_F(AppRulesControllerTests, AWindowLaterThanTenSecondsIsNotPlacedAndTheRuleSaysSo) {
    startModel();
    addEditorRule();
    launchEditor(/*withWindow=*/false);
    ASSERT_EQ(model->ruleController().waiter().timers().size(), 1u);
    loop->advance(10.24);
    EXPECT_EQ(ruleLog().size(), 1u);
    loop->advance(0.01);  // the first poll past the deadline gives up
    EXPECT_EQ(ruleLog(), (Lines{"rule: Editor launched, waiting for its window",
                                "rule: Editor showed no window within 10 s"}));
    EXPECT_TRUE(model->ruleController().waiter().timers().empty());
    loop->advance(1.75);
    openEditorWindow();  // at 12 s
    loop->advance(2);
    EXPECT_EQ(editorNow(), editorFrame);
    EXPECT_EQ(model->lastResult.get(), std::nullopt);
}

TEST_F(AppRulesControllerTests, AWindowJustBeforeTheDeadlineIsStillPlaced) {
    startModel();
    addEditorRule();
    launchEditor(/*withWindow=*/false);
    loop->advance(9.9);
    openEditorWindow();
    loop->advance(0.1);  // the poll at 10 s finds it
    EXPECT_TRUE(model->ruleController().waiter().timers().empty());
    loop->advance(0.3);
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Rule: Left → Editor");
}

TEST_F(AppRulesControllerTests, AnApplicationThatQuitsEndsItsWaitAtTheNextTick) {
    startModel();
    addEditorRule();
    launchEditor(/*withWindow=*/false);
    loop->advance(1);
    desktop->workspace->terminate(kEditor);
    loop->advance(0.25);
    EXPECT_EQ(ruleLog().back(), "rule: Editor showed no window within 10 s");
    EXPECT_TRUE(model->ruleController().waiter().timers().empty());
}

TEST_F(AppRulesControllerTests, ASecondLaunchOfTheSameProcessReplacesItsWait) {
    startModel();
    addEditorRule();
    launchEditor(/*withWindow=*/false);
    loop->advance(5);
    desktop->workspace->launch(editor);
    EXPECT_EQ(model->ruleController().waiter().timers().size(), 1u);
    EXPECT_EQ(loop->repeatingTimers().size(), 3u);  // the restorer's, the access poll, one wait
    loop->advance(5.25);  // the first wait's deadline has passed; the second runs on
    EXPECT_EQ(ruleLog().size(), 2u);
    loop->advance(5);
    EXPECT_EQ(ruleLog().back(), "rule: Editor showed no window within 10 s");
    EXPECT_EQ(ruleLog().size(), 3u);
}

TEST_F(AppRulesControllerTests, ARuleForAMonitorThatIsNotConnectedIsSkipped) {
    startModel();
    addEditorRule();
    auto rule = *model->rules().rule("com.example.Editor");
    rule.monitorID = "gone";
    model->rules().upsert(rule);
    launchEditor();
    loop->advance(0.3);
    EXPECT_EQ(ruleLog().back(), "rule: Editor skipped, its monitor is not connected");
    EXPECT_EQ(editorNow(), editorFrame);
    EXPECT_FALSE(model->ruleController().apply(rule, entryOf(kEditor, "Untitled").window, editor));
}

// ---- Applying every rule at once --------------------------------------------------------

class ApplyRulesTests : public test::DesktopModelFixture {
protected:
    void ruleFor(int pid, size_t display = 0, int zone = 0) {
        model->addRule(*desktop->workspace->application(pid), model->displays->at(display), zone);
    }
};

TEST_F(ApplyRulesTests, CountsTheRulesWhoseWindowMoved) {
    startModel();
    ruleFor(kNotes);
    model->perform(A::applyRules, AppModel::Source::hotkey());
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Applied 1 app rule");
    ruleFor(kTerminal, 0, 1);
    ruleFor(kMail, 1, 0);
    model->perform(A::applyRules, AppModel::Source::hotkey());
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Applied 3 app rules");
    EXPECT_EQ(ax().frame(windowTitled("zsh — 80×24")),
              Geometry::flipped(*model->rules().rule("com.apple.Terminal")->frame(model->displays.get()), 982));
}

TEST_F(ApplyRulesTests, ARuleWhoseApplicationShowsNoWindowOrIsOffIsNotCounted) {
    startModel();
    ruleFor(kNotes);
    ruleFor(kTerminal);
    ruleFor(600);  // Finder runs without a window
    auto terminal = *model->rules().rule("com.apple.Terminal");
    terminal.isEnabled = false;
    model->rules().upsert(terminal);
    auto notes = *model->rules().rule("com.apple.Notes");
    notes.onLaunch = false;  // not consulted here
    model->rules().upsert(notes);
    model->perform(A::applyRules, AppModel::Source::hotkey());
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Applied 1 app rule");
}

TEST_F(ApplyRulesTests, NothingToApply) {
    startModel();
    model->perform(A::applyRules, AppModel::Source::hotkey());
    EXPECT_EQ(model->lastResult.get(), "No app rules to apply right now");
    // A rule for a monitor that is not connected moves nothing and counts nothing.
    ruleFor(kNotes);
    auto rule = *model->rules().rule("com.apple.Notes");
    rule.monitorID = "gone";
    model->rules().upsert(rule);
    model->perform(A::applyRules, AppModel::Source::hotkey());
    EXPECT_EQ(model->lastResult.get(), "No app rules to apply right now");
}

// A move that fails is no applied rule, and its own failure text is what the user reads.
TEST_F(ApplyRulesTests, AFailedMoveIsNotCountedAndKeepsItsOwnText) {
    startModel();
    ruleFor(kNotes);
    ax().failAttribute(kNotes, windowTitled("Shopping List"), ax::kSize, AXError::cannotComplete);
    auto& results = recordResults();
    model->perform(A::applyRules, AppModel::Source::hotkey());
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"Notes did not report its window frame"}));

    // With one rule that moved and one that failed, the count is 1.
    ruleFor(kTerminal);
    model->perform(A::applyRules, AppModel::Source::hotkey());
    finishMoves();
    EXPECT_EQ(model->lastResult.get(), "Applied 1 app rule");

    // Without access no window can be read, so no rule's move is even asked for.
    ax().clearFailures();
    ax().setTrusted(false);
    results.clear();
    model->perform(A::applyRules, AppModel::Source::hotkey());
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"No app rules to apply right now"}));
}

} // namespace
} // namespace qb
