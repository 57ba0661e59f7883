// The monitor setups' hooks on the restorer, a setup's connection (its log line, the prompt
// for `ask`, the project 5.5 s later), the prompt's answers and the "setuptest" diagnostic.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Tools/SetupPromptView.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/MonitorRegistry.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Lines = std::vector<std::string>;

class SetupsControllerTests : public test::DesktopModelFixture {
protected:
    SetupsController& setups() { return model->setupsController(); }
    std::string currentKey() { return MonitorConfiguration(model->displays.get()).key(); }
    WindowSnapshot pinnedLayout() { return model->restorer().captureLayout(); }
    void profile(const std::string& key, ConnectPolicy policy, bool pinned,
                 std::optional<UUID> project = std::nullopt) {
        std::optional<WindowSnapshot> layout;
        if (pinned) layout = pinnedLayout();
        model->setups().update(key, [&](SetupProfile& p) {
            p.policy = policy;
            p.pinned = layout;
            p.projectID = project;
        });
    }
    Project addProject(const std::string& name) {
        Project p;
        p.id = UUID::make(*uuids);
        p.name = name;
        model->projects().upsert(p);
        return p;
    }
    // How many projects the runner began to open (its first log line of each).
    long projectRuns() {
        long n = 0;
        for (const auto& line : logs.infos()) n += line.rfind("project: opening ", 0) == 0;
        return n;
    }
};

TEST_F(SetupsControllerTests, TheHooksAnswerFromTheSetupStore) {
    startModel();
    struct Case {
        const char* name;
        std::optional<ConnectPolicy> stored;  // none: no profile for the key
        bool pinned;
        ConnectPolicy answer;
    } cases[] = {
        {"no profile", std::nullopt, false, ConnectPolicy::restoreLast},
        {"restore last", ConnectPolicy::restoreLast, true, ConnectPolicy::restoreLast},
        {"saved layout with one", ConnectPolicy::savedLayout, true, ConnectPolicy::savedLayout},
        {"saved layout without one", ConnectPolicy::savedLayout, false, ConnectPolicy::restoreLast},
        {"ask", ConnectPolicy::ask, false, ConnectPolicy::ask},
        {"nothing, with a layout", ConnectPolicy::nothing, true, ConnectPolicy::nothing},
    };
    WindowRestorer& restorer = model->restorer();
    for (const auto& c : cases) {
        std::string key = std::string("key-") + c.name;
        if (c.stored) profile(key, *c.stored, c.pinned);
        EXPECT_EQ(restorer.connectPolicy(key), c.answer) << c.name;
        // The saved layout is given whatever the policy.
        auto pinned = restorer.pinnedSnapshot(key);
        EXPECT_EQ(pinned.has_value(), c.pinned) << c.name;
        if (pinned) {
            EXPECT_EQ(*pinned, *model->setups().profile(key).pinned) << c.name;
        }
    }
}

TEST_F(SetupsControllerTests, OnceTheControllerIsGoneTheHooksAnswerRestoreLastAndNothing) {
    startModel();
    profile("k", ConnectPolicy::ask, true);
    auto controller = std::make_unique<SetupsController>(*model);
    controller->start();
    WindowRestorer& restorer = model->restorer();
    EXPECT_EQ(restorer.connectPolicy("k"), ConnectPolicy::ask);
    controller.reset();
    EXPECT_EQ(restorer.connectPolicy("k"), ConnectPolicy::restoreLast);
    EXPECT_EQ(restorer.pinnedSnapshot("k"), std::nullopt);
    logs.clear();
    restorer.onSetupConnected("k", ConnectPolicy::ask, std::nullopt);
    EXPECT_TRUE(logs.infos().empty());
}

TEST_F(SetupsControllerTests, EveryConnectionIsLoggedAndOnlyAskPrompts) {
    startModel();
    struct Case {
        ConnectPolicy policy;
        bool pinned;
        bool prompts;
    } cases[] = {
        {ConnectPolicy::ask, true, true},          {ConnectPolicy::ask, false, true},
        {ConnectPolicy::restoreLast, true, false}, {ConnectPolicy::savedLayout, true, false},
        {ConnectPolicy::nothing, true, false},
    };
    const std::string key = currentKey();
    const std::string name = model->setupName(key);
    ASSERT_EQ(name, "Built-in Retina Display + Studio 27");
    for (const auto& c : cases) {
        const char* policy = ConnectPolicies::rawValue(c.policy);
        SCOPED_TRACE(policy);
        auto controller = std::make_unique<SetupsController>(*model);
        profile(key, c.policy, c.pinned);
        logs.clear();
        controller->handleConnect(key, c.policy, std::nullopt);
        EXPECT_EQ(logs.infos(), (Lines{"setup connected: " + name + " policy=" + policy}));
        EXPECT_EQ(controller->prompt().title.get(), c.prompts ? name + " connected" : "");
        EXPECT_EQ(controller->prompt().hasLayout.get(), c.prompts && c.pinned);
        EXPECT_EQ(controller->hideTask() != nullptr, c.prompts);
    }
}

TEST_F(SetupsControllerTests, TheSetupsProjectOpensFiveAndAHalfSecondsAfterTheConnectionWhateverThePolicy) {
    startModel();
    const std::string key = currentKey();
    for (ConnectPolicy policy : {ConnectPolicy::nothing, ConnectPolicy::restoreLast, ConnectPolicy::ask}) {
        SCOPED_TRACE(ConnectPolicies::rawValue(policy));
        logs.clear();
        Project project = addProject("Writing");
        profile(key, policy, false, project.id);
        setups().handleConnect(key, policy, std::nullopt);
        // The project as it was at the connection opens, even when it changed since.
        Project renamed = project;
        renamed.name = "Renamed";
        model->projects().upsert(renamed);
        loop->advance(5.499);
        EXPECT_EQ(projectRuns(), 0);
        loop->advance(0.001);
        EXPECT_EQ(projectRuns(), 1);
        // The project as it was at the connection: its old name.
        const auto infos = logs.infos();
        EXPECT_EQ(std::count(infos.begin(), infos.end(), "project: opening Writing (0 items)"), 1);
        // A prompt answered meanwhile does not stop it either.
        setups().hide();
        loop->advance(20);
        EXPECT_EQ(projectRuns(), 1);
    }
    // A project that no longer exists is skipped without a word.
    logs.clear();
    profile(key, ConnectPolicy::nothing, false, UUID::make(*uuids));
    setups().handleConnect(key, ConnectPolicy::nothing, std::nullopt);
    loop->advance(10);
    EXPECT_EQ(projectRuns(), 0);
}

TEST_F(SetupsControllerTests, TheAnswersRestoreAndThenHide) {
    startModel();
    const std::string key = currentKey();
    Rect notes = ax().frame(windowTitled("Shopping List"));
    profile(key, ConnectPolicy::ask, true);
    ax().updateWindow(windowTitled("Shopping List"), [](SimWindow& w) { w.frame.origin = {300, 300}; });

    // "Saved Layout" puts the windows where the layout has them, at once.
    setups().showPrompt(key, "Desk", true, std::nullopt);
    setups().prompt().apply();
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), notes);
    EXPECT_FALSE(setups().hideTask()->isValid());

    // Once the layout was removed, "Saved Layout" does nothing and the prompt stays.
    setups().showPrompt(key, "Desk", true, std::nullopt);
    model->setups().update(key, [](SetupProfile& p) { p.pinned.reset(); });
    ax().updateWindow(windowTitled("Shopping List"), [](SimWindow& w) { w.frame.origin = {300, 300}; });
    setups().prompt().apply();
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")).origin, (Point{300, 300}));
    EXPECT_TRUE(setups().hideTask()->isValid());

    // "Ignore" only hides.
    setups().prompt().ignore();
    EXPECT_FALSE(setups().hideTask()->isValid());
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")).origin, (Point{300, 300}));
}

TEST_F(SetupsControllerTests, RestoreLastPutsBackTheNewestSnapshotBeforeTheFreeze) {
    startModel();
    const std::string key = currentKey();
    Rect notes = ax().frame(windowTitled("Shopping List"));
    Date frozenAt = loop->now().addingTimeInterval(1);
    loop->advance(2);
    // Moved after the freeze: the snapshot taken since does not count.
    ax().updateWindow(windowTitled("Shopping List"), [](SimWindow& w) { w.frame.origin = {300, 300}; });
    model->restorer().takeSnapshot("later", true);
    setups().showPrompt(key, "Desk", false, frozenAt);
    setups().prompt().restore();
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), notes);
    EXPECT_FALSE(setups().hideTask()->isValid());
}

TEST_F(SetupsControllerTests, TheDiagnosticLogsEveryKnownSetupAndShowsThePromptForThreeSeconds) {
    startModel();
    const std::string key = currentKey();
    const std::string laptopKey = model->displays->at(0).monitorID;
    profile(key, ConnectPolicy::savedLayout, true);
    model->setups().update(laptopKey, [](SetupProfile& p) {
        p.name = "Travel";
        p.policy = ConnectPolicy::ask;
    });
    logs.clear();
    setups().runTest();
    long windows = long(model->setups().profile(key).pinned->records.size());
    EXPECT_EQ(logs.infos(), (Lines{"setuptest: Built-in Retina Display + Studio 27 policy=savedLayout pinned=" +
                                       std::to_string(windows) + " current=true",
                                   "setuptest: Travel policy=ask pinned=0 current=false"}));
    // The prompt for the current setup, without "Saved Layout" even though it has one.
    EXPECT_EQ(setups().prompt().title.get(), "Built-in Retina Display + Studio 27 connected");
    EXPECT_FALSE(setups().prompt().hasLayout);
    loop->advance(2.999);
    EXPECT_TRUE(setups().hideTask()->isValid());
    EXPECT_TRUE(setups().panel()->isVisible());
    loop->advance(0.001);
    EXPECT_FALSE(setups().hideTask()->isValid());
    EXPECT_FALSE(setups().panel()->isVisible());
}

// Unplugging the external monitor and plugging it back in, with the policy "ask" for the
// two-monitor setup: the prompt comes up for it, and "Restore Last" puts the windows back
// on the external monitor.
TEST_F(SetupsControllerTests, ReplugWithAskPromptsAndRestoreLastPutsTheWindowsBack) {
    startModel();
    const std::string both = currentKey();
    model->setups().update(both, [](SetupProfile& p) { p.policy = ConnectPolicy::ask; });
    const Rect safari = ax().frame(windowTitled("Start Page")), mail = ax().frame(windowTitled("Inbox"));
    loop->advance(16);  // a periodic snapshot with both monitors

    ASSERT_TRUE(desktop->plugs->unplug(SimDesktopPreset::kExternalID));
    loop->advance(10);
    EXPECT_EQ(model->displays->size(), 1u);
    EXPECT_EQ(setups().prompt().title.get(), "");  // the laptop alone restores its last positions
    const Rect gathered = ax().frame(windowTitled("Inbox"));
    EXPECT_NE(gathered, mail);

    logs.clear();
    ASSERT_TRUE(desktop->plugs->replug(SimDesktopPreset::kExternalID));
    loop->advance(0.8);
    EXPECT_EQ(model->displays->size(), 2u);
    EXPECT_EQ(setups().prompt().title.get(), "Built-in Retina Display + Studio 27 connected");
    EXPECT_FALSE(setups().prompt().hasLayout);
    const Lines logged = logs.infos();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "setup connected: Built-in Retina Display + Studio 27 policy=ask"),
              1);
    // Asking leaves the windows where they are until the user answers.
    loop->advance(2);
    EXPECT_EQ(ax().frame(windowTitled("Inbox")), gathered);
    setups().prompt().restore();
    EXPECT_EQ(ax().frame(windowTitled("Start Page")), safari);
    EXPECT_EQ(ax().frame(windowTitled("Inbox")), mail);
    EXPECT_FALSE(setups().hideTask()->isValid());
    // Put back on the external monitor, they are on the desktop it shows, not the laptop's.
    EXPECT_EQ(desktop->spaces->windowSpaces(*ax().window(windowTitled("Inbox")).windowNumber),
              (std::vector<uint64_t>{11}));
}

// ---- The prompt's panel ----

TEST_F(SetupsControllerTests, ThePromptFloatsAtTheTopOfThePrimaryDisplayAndFadesIn) {
    // The estimate of text widths, whatever painter an earlier test in this process installed.
    SetupPromptView::setTextWidth({});
    startModel();
    panels->clearCalls();
    setups().showPrompt(currentKey(), "Desk", true, std::nullopt);
    // Centred 16 points below the top of the laptop's visible frame (0, 0, 1512, 958); beside
    // three buttons "Where should the windows go?" needs 624 points rather than 520.
    EXPECT_EQ(panels->callsOf(1),
              (Lines{"make level=25 nonActivating=1 canBecomeKey=0 ignoresMouse=0 collection=0x109 clear=1 shadow=0",
                     "setContent", "setFrame (444, 846, 624, 96)", "setAlpha 0", "orderFront", "fade 1 0.15"}));
    ASSERT_TRUE(setups().panel());
    EXPECT_TRUE(setups().panel()->isVisible());
    loop->advance(0.075);
    EXPECT_NEAR(setups().panel()->alpha(), 0.5, 1e-9);
    loop->advance(0.075);
    EXPECT_EQ(setups().panel()->alpha(), 1);

    // Under Reduce Motion it is there at once; a show while shown starts from alpha 0 again.
    uiPreferences->reduceMotionOn = true;
    panels->clearCalls();
    setups().showPrompt(currentKey(), "Desk", false, std::nullopt);
    EXPECT_EQ(panels->callsOf(1), (Lines{"setFrame (496, 846, 520, 96)", "setAlpha 0", "orderFront", "fade 1 0"}));
}

// A setup of several monitors has a long name: the prompt widens for it, within the
// display, and wraps its texts onto more lines rather than cut them.
TEST_F(SetupsControllerTests, ThePromptIsAsWideAsItsTextsNeedWithinTheDisplay) {
    startModel();
    const Rect area = model->displays->at(0).visibleFrame;
    const struct {
        std::string name;
        size_t titleLines;
    } cases[] = {
        {"Built-in Retina Display + Studio 27", 1},
        {"Built-in Retina Display + Studio 27 + Studio 27 (2) + Sidecar iPad + Projector in Room 4", 1},
        {"Built-in Retina Display + Studio 27 + Studio 27 (2) + Sidecar iPad + Projector in Room 4 + Office "
         "Display + Another Display + Yet Another Display",
         2},
    };
    for (const auto& c : cases) {
        setups().showPrompt(currentKey(), c.name, true, std::nullopt);
        const Rect frame = setups().panel()->frame();
        const auto layout = SetupPromptLayout::make(true, SetupPromptView::textWidth, c.name + " connected",
                                                    SetupsController::maxPromptWidth(area));
        EXPECT_EQ(frame.size, layout.size) << c.name;
        EXPECT_GE(frame.minX(), area.minX()) << c.name;
        EXPECT_LE(frame.maxX(), area.maxX()) << c.name;
        EXPECT_EQ(frame.midX(), area.midX()) << c.name;
        EXPECT_EQ(frame.maxY(), area.maxY() - 16) << c.name;
        EXPECT_EQ(layout.titleLines.size(), c.titleLines) << c.name;
        // Every line of both texts fits its column: nothing is shortened.
        std::string joined;
        for (const auto& line : layout.titleLines) {
            EXPECT_LE(SetupPromptView::textWidth(line, SetupPromptLayout::kTitleSize, true), layout.title.width()) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, c.name + " connected");
        for (const auto& line : layout.subtitleLines)
            EXPECT_LE(SetupPromptView::textWidth(line, SetupPromptLayout::kSubtitleSize, false), layout.subtitle.width());
        EXPECT_LE(layout.subtitle.maxY(), layout.capsule.maxY());
        EXPECT_LE(layout.title.maxX(), layout.buttons.front().frame.minX());
    }
}

// The prompt takes the scale of the program's own windows on its display, read at every
// showing: laid out in points as before, each point two screen units at scale 2, and a click
// lands on the button drawn under it.
TEST_F(SetupsControllerTests, ThePromptTakesTheScaleOfItsDisplayAndItsButtonsFollow) {
    SetupPromptView::setTextWidth({});
    startModel();
    double scale = 2;
    panels->setScaleSource([&](const Rect&) { return scale; });
    const Rect area = model->displays->at(0).visibleFrame;  // (0, 0, 1512, 958)
    for (const double s : {2.0, 1.0, 1.5}) {
        SCOPED_TRACE(s);
        scale = s;
        setups().showPrompt(currentKey(), "Desk", false, std::nullopt);
        EXPECT_EQ(setups().prompt().scale.get(), s);
        EXPECT_EQ(setups().panel()->frame(), Rect(756 - 260 * s, 958 - 16 * s - 96 * s, 520 * s, 96 * s));
        EXPECT_EQ(setups().prompt().maxWidth.get(), SetupsController::maxPromptWidth(area) / s);
    }
    // A long title wraps within the display's width in points, not twice as wide.
    scale = 2;
    const std::string longName = "Built-in Retina Display + Studio 27 + Studio 27 (2) + Sidecar iPad + Projector";
    setups().showPrompt(currentKey(), longName, true, std::nullopt);
    EXPECT_LE(setups().panel()->frame().width(), area.width());
    EXPECT_GE(setups().panel()->frame().minX(), area.minX());

    auto view = std::dynamic_pointer_cast<SetupPromptView>(setups().panel()->content());
    ASSERT_TRUE(view);
    const auto layout = view->layout();
    ASSERT_EQ(layout.buttons.size(), 3u);
    for (const auto& button : layout.buttons) {
        const Point centre = button.frame.center();
        view->mouseDown(Point{centre.x * 2, centre.y * 2});
        EXPECT_EQ(view->pressed(), button.answer) << button.title;
        view->mouseUp(Point{1, 1});  // released elsewhere: no answer
    }
}

TEST_F(SetupsControllerTests, WithoutAPrimaryDisplayThePromptGoesToTheMainScreenElseToTheOrigin) {
    startModel();
    const Display external = model->displays->at(1);
    // No display at the origin: the main screen's visible frame (the platform's first screen).
    model->displays = std::vector<Display>{external};
    desktop->displays->setDisplays({SimDesktopPreset::external27()});
    EXPECT_EQ(setups().promptFrame(), Rect(1512 + 1280 - 260, 1416 - 112, 520, 96));
    // No screen at all: at (−260, −112), and still shown.
    model->displays = std::vector<Display>{};
    desktop->displays->setDisplays({});
    EXPECT_EQ(setups().promptFrame(), Rect(-260, -112, 520, 96));
    setups().showPrompt("k", "Desk", false, std::nullopt);
    EXPECT_EQ(setups().panel()->frame(), Rect(-260, -112, 520, 96));
    EXPECT_TRUE(setups().panel()->isVisible());
}

TEST_F(SetupsControllerTests, AnUnansweredPromptGoesAfterFifteenSecondsAndEachShowRestartsThat) {
    startModel();
    setups().showPrompt(currentKey(), "Desk", false, std::nullopt);
    loop->advance(14.999);
    EXPECT_TRUE(setups().panel()->isVisible());
    loop->advance(0.001);
    EXPECT_FALSE(setups().panel()->isVisible());

    // Two connections within 15 s: the second replaces the title and the hide time.
    panels->clearCalls();
    profile(currentKey(), ConnectPolicy::ask, false);
    setups().handleConnect(currentKey(), ConnectPolicy::ask, std::nullopt);
    loop->advance(10);
    model->setups().update(currentKey(), [](SetupProfile& p) { p.name = "Desk"; });
    setups().handleConnect(currentKey(), ConnectPolicy::ask, std::nullopt);
    EXPECT_EQ(setups().prompt().title.get(), "Desk connected");
    loop->advance(14.999);
    EXPECT_TRUE(setups().panel()->isVisible());
    loop->advance(0.001);
    EXPECT_FALSE(setups().panel()->isVisible());
    Lines calls = panels->callsOf(1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "orderOut"), 1);
    EXPECT_EQ(calls.back(), "orderOut");  // at once, no fade
    // Nothing was restored meanwhile.
    EXPECT_FALSE(model->restoreStatus->lastRestore.has_value());
}

TEST_F(SetupsControllerTests, AClickOnAButtonAnswersAndHidesThePrompt) {
    startModel();
    const std::string key = currentKey();
    Rect notes = ax().frame(windowTitled("Shopping List"));
    profile(key, ConnectPolicy::ask, true);
    ax().updateWindow(windowTitled("Shopping List"), [](SimWindow& w) { w.frame.origin = {300, 300}; });
    setups().handleConnect(key, ConnectPolicy::ask, std::nullopt);
    auto view = std::dynamic_pointer_cast<SetupPromptView>(setups().panel()->content());
    ASSERT_TRUE(view);
    auto layout = view->layout();
    ASSERT_EQ(layout.buttons.size(), 3u);
    ASSERT_EQ(layout.buttons[0].title, "Saved Layout");
    Point onSaved = layout.buttons[0].frame.center();
    // A press that leaves the button before the release does nothing.
    view->mouseDown(onSaved);
    EXPECT_EQ(view->pressed(), SetupPromptLayout::Answer::apply);
    view->mouseUp(Point{5, 5});
    EXPECT_TRUE(setups().panel()->isVisible());
    view->mouseDown(onSaved);
    view->mouseUp(onSaved);
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), notes);
    EXPECT_FALSE(setups().panel()->isVisible());
}

} // namespace
} // namespace qb
