// The Spaces mover on the simulated desktop: its checks in order, the timetable of a move,
// the shortcut it plans, the arrival check, the diagnostics and the status lines.
#include "Platform/Linux/LinuxSpaces.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Lines = std::vector<std::string>;
using Results = std::vector<std::optional<std::string>>;
using SimSpace = SimSpaces::Space;

class SpacesControllerTests : public test::DesktopModelFixture {
protected:
    SpacesController& spaces() { return model->spaces(); }
    SimSpaces& sim() { return *desktop->spaces; }
    SimSyntheticInput& input() { return *desktop->syntheticInput; }
    std::string laptopUUID() { return *SimDesktopPreset::laptop().uuid; }
    uint64_t laptopDesktop() { return sim().display(laptopUUID())->current; }
    uint32_t numberOf(const std::string& title) { return *ax().window(windowTitled(title)).windowNumber; }
    std::vector<uint64_t> spacesOf(const std::string& title) { return sim().windowSpaces(numberOf(title)).value(); }

    // A started model with the feature on; results are recorded with their virtual time.
    void start() {
        startModel();
        model->spacesEnabled = true;
        token = model->lastResult.subscribe([this](const std::optional<std::string>& r) {
            timed.push_back(r.value_or("-") + " @" + std::to_string(std::lround(loop->monotonic() * 1000)));
        });
        t0 = loop->monotonic();
        timed.clear();
    }
    std::string at(const std::string& text, double seconds) {
        return text + " @" + std::to_string(std::lround((t0 + seconds) * 1000));
    }
    void setShortcuts(std::vector<int> desktops, bool arrows) {
        PlistValue::Dictionary entries;
        for (int n : desktops) entries[std::to_string(117 + n)] = PlistValue::dictionary({{"enabled", true}});
        entries["79"] = PlistValue::dictionary({{"enabled", arrows}});
        entries["81"] = PlistValue::dictionary({{"enabled", arrows}});
        sim().setUserDefault(SpacesReader::kHotkeysSuite, SpacesReader::kHotkeysKey, PlistValue(entries));
    }
    long posts(const std::string& line) {
        auto log = input().log();
        return std::count(log.begin(), log.end(), line);
    }
    std::vector<std::string> spacesLog() {
        std::vector<std::string> out;
        for (const auto& l : logs.infos())
            if (l.rfind("spaces", 0) == 0) out.push_back(l);
        return out;
    }

    double t0 = 0;
    Lines timed;
    SubscriptionToken token;
};

TEST_F(SpacesControllerTests, TheFocusedWindowTravelsToTheNextDesktopOnTheTimetable) {
    start();
    Rect start = ax().frame(windowTitled("Shopping List"));
    desktop->focusWindow(kTerminal, windowTitled("zsh — 80×24"));
    desktop->focusWindow(kNotes, windowTitled("Shopping List"));
    model->perform(ShortcutAction::spaceNext, AppModel::Source::hotkey());
    // Accepted: busy, the application activated and the window raised, nothing posted yet.
    EXPECT_TRUE(spaces().busy);
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, kNotes);
    EXPECT_TRUE(input().log().empty());
    loop->advance(0.2499);
    EXPECT_TRUE(input().log().empty());
    loop->advance(0.0001);
    // The gesture ran at 0.25 s: ⌃2 while Notes was held at its first free title-bar spot.
    EXPECT_EQ(posts("post leftMouseDown (192, 104)"), 1);
    EXPECT_EQ(posts("post keyDown 19 flags 0x40000"), 1);
    EXPECT_TRUE(spaces().busy);
    loop->advance(1);
    EXPECT_EQ(timed, (Lines{at("Moved Notes to Desktop 2", 0.60)}));
    EXPECT_FALSE(spaces().busy);
    EXPECT_EQ(laptopDesktop(), 2u);
    EXPECT_EQ(spacesOf("Shopping List"), (std::vector<uint64_t>{2}));
    EXPECT_EQ(spacesOf("zsh — 80×24"), (std::vector<uint64_t>{1}));
    // Carried 7 points right by the gesture, then put back where it started.
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), start);
    EXPECT_EQ(spacesLog(), (Lines{"spaces: moving Notes desktop 1 → 2 via desktop(2) grab {192, 104}",
                                  "spaces: arrived=true"}));
}

TEST_F(SpacesControllerTests, EveryRefusalHasItsTextInTheOrderOfTheChecks) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int delta;
        const char* text;
        bool withOverride = true;
    };
    const std::string offText = "Spaces is off — Settings → General → Spaces (experimental)";
    std::vector<Case> cases = {
        {"off", [this] { model->spacesEnabled = false; }, +1, "Spaces is off — Settings → General → Spaces (experimental)"},
        {"busy", [this] { spaces().busy = true; }, +1, "No new move while one is under way"},
        {"not trusted", [this] { model->isTrusted = false; }, +1, "No window to move"},
        {"no target", [this] { desktop->workspace->setFrontmost(600); }, +1, "No window to move", false},
        {"frame unreadable",
         [this] { ax().failAttribute(kNotes, windowTitled("Shopping List"), ax::kPosition, AXError::cannotComplete); },
         +1, "No window to move"},
        {"full screen, before the Spaces",
         [this] {
             ax().updateWindow(windowTitled("Shopping List"), [](SimWindow& w) { w.fullScreen = true; });
             sim().setDisplays({});
         },
         +1, "Full-screen windows have their own Space"},
        {"no Spaces for the monitor", [this] { sim().setDisplays({}); }, +1, "Couldn’t read the Spaces of this monitor"},
        {"a full-screen app in front there",
         [this] { sim().setDisplays({{laptopUUID(), 4, {{1, 0}, {2, 0}, {4, 4}}}}); },
         +1, "Couldn’t read the Spaces of this monitor"},
        {"one desktop, before the ends", [this] { sim().setDisplays({{laptopUUID(), 1, {{1, 0}, {4, 4}}}}); },
         -1, "Only one desktop — add more in Mission Control"},
        {"previous from the first", [] {}, -1, "Already on the first desktop"},
        {"next from the last", [this] { sim().switchTo(3); }, +1, "Already on the last desktop"},
        {"no usable shortcut", [this] { setShortcuts({1, 3}, false); }, +1,
         "Turn on “Move left/right a space” in System Settings → Keyboard → Shortcuts → Mission Control"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = makeSimulatedDesktop(loop);
        start();
        // A pending override (the focused window itself) is taken by every request that
        // gets past the Spaces check.
        if (c.withOverride) spaces().override = entryOf(kNotes, "Shopping List");
        c.prepare();
        bool wasBusy = spaces().busy;
        spaces().moveBy(false, c.delta);
        EXPECT_EQ(model->lastResult.get(), std::optional<std::string>(c.text));
        EXPECT_EQ(spaces().override.has_value(), c.text == offText);
        EXPECT_EQ(spaces().busy, wasBusy);
        loop->advance(2);
        EXPECT_TRUE(input().log().empty());
        EXPECT_EQ(timed.size(), 1u);
        model.reset();
    }
}

TEST_F(SpacesControllerTests, ASecondRequestWhileOneIsUnderWayIsTurnedAwayAndTheFirstFinishes) {
    start();
    spaces().moveBy(false, +1);
    loop->advance(0.3);
    spaces().moveTo(false, 3);
    loop->advance(1);
    EXPECT_EQ(timed, (Lines{at("No new move while one is under way", 0.30), at("Moved Notes to Desktop 2", 0.60)}));
    EXPECT_EQ(Toasts::symbolFor(timed[0]), "exclamationmark.circle");
    EXPECT_EQ(laptopDesktop(), 2u);
    EXPECT_EQ(posts("post leftMouseDown (192, 104)"), 1);
}

TEST_F(SpacesControllerTests, TheHotKeyMeansTheFocusedWindowTheMenuTheOneCapturedWhenItOpened) {
    struct Case {
        AppModel::Source source;
        const char* text;
        const char* moved;
    } cases[] = {
        {AppModel::Source::menu(), "Moved Notes to Desktop 2", "Shopping List"},
        {AppModel::Source::hotkey(), "Moved Terminal to Desktop 2", "zsh — 80×24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        desktop = makeSimulatedDesktop(loop);
        start();
        menus->beginTracking();  // captures Notes
        desktop->focusWindow(kTerminal, windowTitled("zsh — 80×24"));
        model->perform(ShortcutAction::spaceNext, c.source);
        loop->advance(1);
        EXPECT_EQ(timed, (Lines{at(c.text, 0.60)}));
        EXPECT_EQ(spacesOf(c.moved), (std::vector<uint64_t>{2}));
        menus->endTracking();
        model.reset();
    }
}

TEST_F(SpacesControllerTests, OneShortcutPerDesktopOrOneArrowPerStep) {
    struct Case {
        const char* name;
        std::vector<int> desktops;
        bool arrows;
        int from, to;
        Lines keys;  // key downs posted
        const char* via;
    } cases[] = {
        {"⌃3 when it is on", {3}, false, 1, 3, {"post keyDown 20 flags 0x40000"}, "desktop(3)"},
        {"⌃3 before the arrows", {1, 2, 3}, true, 1, 3, {"post keyDown 20 flags 0x40000"}, "desktop(3)"},
        {"two ⌃→ without ⌃3", {1, 2}, true, 1, 3,
         {"post keyDown 124 flags 0xA40000", "post keyDown 124 flags 0xA40000"}, "arrows(right: true, count: 2)"},
        {"two ⌃← back", {}, true, 3, 1,
         {"post keyDown 123 flags 0xA40000", "post keyDown 123 flags 0xA40000"}, "arrows(right: false, count: 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = makeSimulatedDesktop(loop);
        start();
        setShortcuts(c.desktops, c.arrows);
        sim().switchTo(uint64_t(c.from));
        sim().setWindowSpaces(numberOf("Shopping List"), {uint64_t(c.from)});
        spaces().moveTo(false, c.to);
        loop->advance(3);
        Lines keys;
        for (const auto& line : input().log())
            if (line.rfind("post keyDown", 0) == 0) keys.push_back(line);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(model->lastResult.get(), "Moved Notes to Desktop " + std::to_string(c.to));
        EXPECT_EQ(spacesOf("Shopping List"), (std::vector<uint64_t>{uint64_t(c.to)}));
        EXPECT_EQ(spacesLog().at(0), "spaces: moving Notes desktop " + std::to_string(c.from) + " → " +
                                         std::to_string(c.to) + " via " + c.via + " grab {192, 104}");
        model.reset();
    }
}

TEST_F(SpacesControllerTests, DesktopTenIsOnlyReachedByArrows) {
    std::vector<SimSpace> ten;
    for (uint64_t id = 1; id <= 10; ++id) ten.push_back({id, 0});
    for (bool arrows : {false, true}) {
        SCOPED_TRACE(arrows ? "arrows on" : "arrows off");
        desktop = makeSimulatedDesktop(loop);
        sim().setDisplays({{laptopUUID(), 1, ten}});
        start();
        setShortcuts({1, 2, 3, 4, 5, 6, 7, 8, 9}, arrows);
        spaces().moveTo(false, 10);
        loop->advance(10);
        if (!arrows) {
            EXPECT_EQ(model->lastResult.get(),
                      "Turn on “Move left/right a space” in System Settings → Keyboard → Shortcuts → Mission Control");
        } else {
            EXPECT_EQ(model->lastResult.get(), "Moved Notes to Desktop 10");
            EXPECT_EQ(posts("post keyDown 124 flags 0xA40000"), 9);
            EXPECT_EQ(laptopDesktop(), 10u);
        }
        model.reset();
    }
}

TEST_F(SpacesControllerTests, ArrivalIsAskedOfTheWindowServerAndAnUncheckedOneIsNoSuccess) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* text;
        double xAfter;  // how far right of its start the window ends
        const char* logged;
        const char* symbol;
    } cases[] = {
        {"on the target Space", [] {}, "Moved Notes to Desktop 2", 0, "spaces: arrived=true", "checkmark.circle.fill"},
        {"elsewhere: left where the gesture let go",
         [this] { sim().setSpacesForWindowsResult(PlistValue::array({PlistValue(uint64_t{1})})); },
         "Couldn’t move Notes to Desktop 2", 7, "spaces: arrived=false", "exclamationmark.circle"},
        {"number unreadable: not known to have arrived, put back",
         [this] {
             sim().setSpacesForWindowsResult(PlistValue::array({PlistValue(uint64_t{1})}));
             ax().failAttribute(kNotes, windowTitled("Shopping List"), SimAccessibility::kWindowNumberCall,
                                  AXError::failure);
         },
         "Couldn’t check that Notes reached Desktop 2", 0, "spaces: arrived=unknown (no window number)",
         "exclamationmark.circle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = makeSimulatedDesktop(loop);
        start();
        Rect before = ax().frame(windowTitled("Shopping List"));
        c.prepare();
        spaces().moveBy(false, +1);
        loop->advance(1);
        EXPECT_EQ(timed, (Lines{at(c.text, 0.60)}));
        // Only a checked arrival shows the success symbol.
        EXPECT_EQ(Toasts::symbolFor(c.text), c.symbol);
        EXPECT_EQ(ax().frame(windowTitled("Shopping List")).origin, (Point{before.x() + c.xAfter, before.y()}));
        EXPECT_EQ(spacesLog().back(), c.logged);
        EXPECT_FALSE(spaces().busy);
        model.reset();
    }
}

TEST_F(SpacesControllerTests, ATitleBarWithoutAFreeSpotEndsTheMoveBeforeAnyEvent) {
    start();
    // Buttons of the window's own fill the whole title bar.
    ax().updateWindow(windowTitled("Shopping List"), [](SimWindow& w) {
        w.children = {{ax::kButtonRole, std::string(ax::kZoomButtonSubrole), {48, 6, 14, 16}, std::nullopt},
                      {ax::kButtonRole, std::nullopt, {62, 0, 700, 28}, std::nullopt}};
    });
    spaces().moveBy(false, +1);
    loop->advance(2);
    EXPECT_EQ(timed, (Lines{at("Couldn’t find a free spot on Notes’s title bar", 0.25)}));
    EXPECT_FALSE(spaces().busy);
    EXPECT_TRUE(input().log().empty());
    EXPECT_EQ(laptopDesktop(), 1u);
    // The next request goes ahead.
    ax().updateWindow(windowTitled("Shopping List"),
                      [](SimWindow& w) { w.children = SimWindow::titleBar(w.frame.width()); });
    spaces().moveBy(false, +1);
    loop->advance(1);
    EXPECT_EQ(model->lastResult.get(), "Moved Notes to Desktop 2");
}

TEST_F(SpacesControllerTests, PendingStagesDoNothingOnceTheControllerIsGone) {
    start();
    spaces().moveBy(false, +1);
    timed.clear();
    token.reset();
    model.reset();
    loop->advance(2);
    EXPECT_TRUE(input().log().empty());
    EXPECT_EQ(laptopDesktop(), 1u);
}

TEST_F(SpacesControllerTests, MoveTestTakesTheApplicationsWindowToTheNextDesktopAndBack) {
    start();
    Rect before = ax().frame(windowTitled("Inbox"));
    spaces().moveTest("com.apple.unknown");
    spaces().moveTest("com.apple.mail");
    // Mail is made the active application and its window raised before it is grabbed.
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, kMail);
    EXPECT_EQ(ax().windowsFrontToBack().front(), windowTitled("Inbox"));
    loop->advance(5);
    EXPECT_EQ(timed, (Lines{at("Moved Mail to Desktop 2", 0.60), at("Moved Mail to Desktop 1", 3.60)}));
    EXPECT_EQ(spacesOf("Inbox"), (std::vector<uint64_t>{11}));
    EXPECT_EQ(sim().display(*SimDesktopPreset::external27().uuid)->current, 11u);
    EXPECT_EQ(ax().frame(windowTitled("Inbox")), before);
    EXPECT_FALSE(spaces().override);
}

TEST_F(SpacesControllerTests, StatusLinesNameEveryDisplaysDesktop) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Lines lines;
    };
    std::vector<Case> cases = {
        {"the preset", [] {}, {"Built-in Retina Display: Desktop 1 of 3", "Studio 27: Desktop 1 of 3"}},
        {"UUIDs compared without case, full-screen Spaces counted",
         [this] {
             std::string lower = *SimDesktopPreset::external27().uuid;
             for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
             sim().setDisplays({{laptopUUID(), 2, {{1, 0}, {2, 0}, {5, 4}}}, {lower, 6, {{3, 0}, {6, 4}, {7, 4}}}});
         },
         {"Built-in Retina Display: Desktop 2 of 2 · 1 full-screen", "Studio 27: a full-screen app (1 desktops) · 2 full-screen"}},
        {"a display without Spaces", [this] { sim().setDisplays({{laptopUUID(), 1, {{1, 0}}}}); },
         {"Built-in Retina Display: Desktop 1 of 1", "Studio 27: —"}},
        {"no displays", [this] { model->displays = std::vector<Display>{}; }, {}},
        {"no Spaces functions",
         [this] {
             sim().removeSymbol("SLSCopyManagedDisplaySpaces");
             sim().removeSymbol("CGSCopyManagedDisplaySpaces");
         },
         {"Not available on this macOS"}},
    };
    for (const auto& c : cases) {
        desktop = makeSimulatedDesktop(loop);
        start();
        c.prepare();
        EXPECT_EQ(spaces().desktopLines(), c.lines) << c.name;
        model.reset();
    }
}

TEST_F(SpacesControllerTests, OutsideTheSimulationSpacesAreNotAvailable) {
    auto s = services();
    s.spaces = std::make_shared<LinuxSpaces>();
    model = AppModel::make(s);
    model->start();
    model->spacesEnabled = true;
    EXPECT_EQ(model->spaces().desktopLines(), (Lines{"Not available on this macOS"}));
    model->spaces().moveBy(false, +1);
    EXPECT_EQ(model->lastResult.get(), "Couldn’t read the Spaces of this monitor");
}

TEST_F(SpacesControllerTests, DiagnoseLogsWhatTheMoverSees) {
    start();
    logs.clear();
    spaces().diagnose();
    EXPECT_EQ(logs.infos(), (Lines{
                                "spacestest: Built-in Retina Display: Desktop 1 of 3",
                                "spacestest: Studio 27: Desktop 1 of 3",
                                "spacestest: shortcuts left/right=true desktops=[1, 2, 3]",
                                "spacestest:   Notes at +10: AXToolbar/- pidMatch=true sameWindow=true",
                                "spacestest:   Notes at +34: AXToolbar/- pidMatch=true sameWindow=true",
                                "spacestest:   Notes at +58: AXToolbar/- pidMatch=true sameWindow=true",
                                "spacestest:   Notes at +120: AXToolbar/- pidMatch=true sameWindow=true",
                                "spacestest: Notes lights={182, 104} grab={192, 104} → AXToolbar/- pidMatch=true sameWindow=true",
                            }));
    // Without a target the lines stop after the shortcuts.
    setShortcuts({}, false);
    desktop->workspace->setFrontmost(600);
    logs.clear();
    spaces().diagnose();
    EXPECT_EQ(logs.infos(), (Lines{"spacestest: Built-in Retina Display: Desktop 1 of 3",
                                   "spacestest: Studio 27: Desktop 1 of 3",
                                   "spacestest: shortcuts left/right=false desktops=[]"}));
}

// A window opened while the program runs (here a project's page placed on Studio 27, and a
// window opened on the laptop) belongs to the desktop shown on its display, not to all.
TEST_F(SpacesControllerTests, AWindowOpenedLaterBelongsToTheDesktopShownOnItsDisplay) {
    start();
    const std::string studio = *SimDesktopPreset::external27().uuid;
    const auto studioDesktops = sim().desktops(studio);
    ASSERT_EQ(studioDesktops.size(), 3u);
    ASSERT_TRUE(sim().switchTo(studioDesktops[1]));
    Display studioDisplay;
    for (const auto& d : model->displays.get())
        if (d.name == "Studio 27") studioDisplay = d;
    const GridSpec grid = model->grids().grid(studioDisplay);
    const Zone zone = grid.zones().at(0);
    const std::string address = "https://example.com/plan";
    ProjectItem page = ProjectItem::make(*uuids, ProjectItem::Kind::url, "com.apple.Safari", "Safari", std::nullopt,
                                         std::nullopt, address, std::nullopt,
                                         Placement::inZone(grid, zone.cells, zone.name, studioDisplay.monitorID));
    model->projectRunner().run(Project::make(*uuids, "Web", {page}));
    loop->advance(3);
    ASSERT_EQ(model->lastResult.get(), "Opened Web · 1 placed");
    EXPECT_EQ(spacesOf(address), std::vector<uint64_t>{studioDesktops[1]});

    SimWindow w;
    w.title = "Later";
    w.frame = Rect(300, 200, 500, 400);  // on the laptop
    ax().addWindow(kNotes, w);
    EXPECT_EQ(spacesOf("Later"), std::vector<uint64_t>{laptopDesktop()});

    // Shown only on its own desktop: gone on the others, back on its own.
    for (uint64_t shown : studioDesktops) {
        ASSERT_TRUE(sim().switchTo(shown));
        EXPECT_EQ(sim().isOnCurrentSpace(numberOf(address)), shown == studioDesktops[1]) << shown;
    }
    const auto laptopDesktops = sim().desktops(laptopUUID());
    ASSERT_TRUE(sim().switchTo(laptopDesktops[2]));
    EXPECT_FALSE(sim().isOnCurrentSpace(numberOf("Later")));
}

} // namespace
} // namespace qb
