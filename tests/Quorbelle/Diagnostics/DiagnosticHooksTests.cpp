// The diagnostic hooks on the simulated desktop: which keys count as a request, when each
// hook's first effect comes, and the log lines the hooks write.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Diagnostics/DiagnosticHooks.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"
#include "WindowCore/FocusLayout.h"
#include "WindowCore/Format.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/ScreenGrids.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qb {
namespace {

using Lines = std::vector<std::string>;

class DiagnosticHooksTests : public test::DesktopModelFixture {
protected:
    // Starts the model with the launch arguments, then runs the hooks as start-up does.
    void startWith(const std::vector<std::pair<std::string, DefaultsValue>>& arguments) {
        for (const auto& [key, value] : arguments) defaults->setArgument(key, value);
        // Moves at once: an animated move advances the virtual clock while it runs.
        defaults->preset("animateMoves", false);
        startModel();
        recordResults();
        gallery = 0;
    }
    AppServices servicesWithGallery() {
        auto s = services();
        s.writeHighlightGallery = [this](HighlightSettings&, const std::string& path) {
            ++gallery;
            galleryPath = path;
        };
        // The ring's picture counts as a picture written too.
        s.writeRadialImage = [this](const std::string& path) {
            ++gallery;
            galleryPath = path;
        };
        return s;
    }
    // Everything a hook can leave behind that the tests can see.
    size_t effects() {
        size_t n = logs.texts().size() + results.size() + size_t(gallery);
        if (auto panel = model->overlay().panel(mainDisplay().monitorID)) n += panel->isVisible();
        n += windows->madeCount();
        return n;
    }
    Display mainDisplay() { return model->displays.get().front(); }
    DiagnosticHooks hooks() { return DiagnosticHooks(*model); }

    int gallery = 0;
    std::string galleryPath;
};

// ---- Which keys count as a request -----------------------------------------------------------

TEST_F(DiagnosticHooksTests, OnlyTheNineteenHookKeysCountAsARequestAndNoRunsNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, DefaultsValue>> arguments;
        bool requested;
    };
    const Case cases[] = {
        {"no key", {}, false},
        {"restoretest NO", {{"restoretest", "NO"}}, true},
        {"selftestRepeat alone", {{"selftestRepeat", "3"}}, false},
        {"listgrids NO", {{"listgrids", false}}, true},
        {"selftest with a number", {{"selftest", int64_t(3)}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = std::make_shared<SimUserDefaults>();
        for (const auto& [key, value] : c.arguments) defaults->setArgument(key, value);
        model = makeModel();
        logs.clear();
        size_t pending = loop->pendingCount();
        model->runSelfTests();
        EXPECT_EQ(model->selfTestRequested(), c.requested);
        // Nothing was scheduled and nothing ran.
        EXPECT_EQ(loop->pendingCount(), pending);
        loop->advance(10);
        EXPECT_EQ(logs.texts(), Lines{});
    }
}

// ---- The schedule ---------------------------------------------------------------------------

TEST_F(DiagnosticHooksTests, EachHookTakesItsFirstEffectAtItsTime) {
    struct Case {
        const char* key;
        DefaultsValue value;
        double at;
    };
    const Case cases[] = {
        {"restoretest", "YES", 1.5},       {"dragtest", "YES", 1.5},
        {"ruletest", "com.example.none", 1.5}, {"shapetest", "com.apple.Notes", 1.5},
        {"arrangetest", "YES", 1.5},       {"animtest", "com.apple.Notes", 1.5},
        {"projecttest", "/Users/me/Notes.txt", 1.5}, {"focustest", "YES", 1.5},
        {"setuptest", "YES", 1.5},         {"usecasetest", "coding", 1.5},
        {"radialsnap", "/tmp/r.png", 0.5}, {"stylesnap", "/tmp/s.png", 0.5},
        {"uisnap", "/tmp/shots", 0.8},     {"spacesmove", "com.apple.Notes", 2.0},
        {"spacestest", "YES", 1.5},        {"listgrids", "YES", 0},
        {"radialtest", "YES", 1.5},        {"openGridEditor", "YES", 1.5},
        {"selftest", "zone2", 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        defaults = std::make_shared<SimUserDefaults>();
        defaults->setArgument(c.key, c.value);
        defaults->preset("animateMoves", false);
        model = AppModel::make(servicesWithGallery());
        model->start();
        // start() ran the hooks; what starting itself left behind is not the hook's.
        double started = loop->monotonic();
        if (c.at == 0) {
            ASSERT_FALSE(logs.infosStartingWith(std::string(c.key) + ": ").empty());
        } else {
            loop->runPending();
            logs.clear();
            recordResults();
            results.clear();
            gallery = 0;
            size_t before = effects();
            loop->advance(c.at - 0.01);
            EXPECT_EQ(effects(), before) << "too early";
            loop->advance(0.01 + 1e-9);  // past the sums' rounding
            EXPECT_GT(effects(), before) << "nothing at " << c.at;
            EXPECT_NEAR(loop->monotonic() - started, c.at, 1e-6);
        }
        resultsToken = {};
        model.reset();
        loop->advance(10);  // the hooks' later steps find no model
    }
}

TEST_F(DiagnosticHooksTests, SelftestRepeatsAZoneMoveEachSecondAndKnowsWindowActions) {
    startWith({{"selftest", "zone2"}, {"selftestRepeat", "3"}});
    double start = loop->monotonic();
    std::vector<double> at;
    for (int i = 0; i < 60; ++i) {
        size_t n = results.size();
        loop->advance(0.1);
        if (results.size() > n) at.push_back(std::round((loop->monotonic() - start) * 10) / 10);
    }
    EXPECT_EQ(at, (std::vector<double>{1.5, 2.5, 3.5}));
    // Each run moved the front window into the second zone.
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>(3, std::string("Zone 2 → Notes"))));

    // A window action by its name moves the front window into the left half.
    auto notes = windowTitled("Shopping List");
    hooks().selfTest("leftHalf");
    loop->advance(2);
    EXPECT_EQ(ax().window(notes).frame, Rect(0, 24, 756, 958));

    // A name of neither kind does nothing.
    results.clear();
    Rect left = ax().window(notes).frame;
    hooks().selfTest("zone2x");
    loop->advance(2);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ax().window(notes).frame, left);
}

TEST_F(DiagnosticHooksTests, SelftestRepeatIsBoundedAndHoldsOneTimerAtATime) {
    const struct {
        std::optional<double> value;
        int count;
    } counts[] = {
        {std::nullopt, 1},        {-1e300, 1},  {1, 1},           {2, 2},     {2.9, 2},
        {3600, 3600},             {3601, 3600}, {1e7, 3600},      {1e300, 3600},
        {HUGE_VAL, 3600},         {-HUGE_VAL, 1}, {std::nan(""), 1},
    };
    for (const auto& c : counts)
        EXPECT_EQ(DiagnosticHooks::repeatCount(c.value), c.count) << (c.value ? *c.value : -0.0);

    // However many runs are asked for, the hooks leave one timer waiting, and each run
    // schedules the next.
    for (DefaultsValue repeat : {DefaultsValue(int64_t(100000)), DefaultsValue(1e300)}) {
        defaults = std::make_shared<SimUserDefaults>();
        defaults->preset("animateMoves", false);
        defaults->setArgument("selftest", "zone2");
        defaults->setArgument("selftestRepeat", repeat);
        model = makeModel();
        const size_t pending = loop->pendingCount();
        model->runSelfTests();
        EXPECT_EQ(loop->pendingCount(), pending + 1);
        model.reset();
        loop->advance(10);  // the waiting run finds no model and schedules nothing more

        startModel();
        recordResults();
        results.clear();
        loop->advance(1.5 + 4 + 0.01);
        EXPECT_EQ(results.size(), 5u);
        resultsToken = {};
        model.reset();
    }
}

// ---- Log lines -------------------------------------------------------------------------------

TEST_F(DiagnosticHooksTests, UseCaseNamesSplitAtCommasWithoutTrimming) {
    struct Case {
        const char* value;
        Lines names;
    } cases[] = {
        {"coding,,writing,bogus", {"coding", "writing"}},
        {" coding,writing ", {}},
        {"coding,coding", {"coding", "coding"}},
        {",", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(DiagnosticHooks::useCaseNames(c.value), c.names) << c.value;
}

TEST_F(DiagnosticHooksTests, UseCaseTestPlansTheNamedUseCasesInOrder) {
    startModel();
    hooks().useCaseTest("coding,,writing,bogus");
    auto mixed = logs.infosStartingWith("usecasetest: ");
    logs.clear();
    hooks().useCaseTest("coding,writing");
    EXPECT_EQ(logs.infosStartingWith("usecasetest: "), mixed);

    auto plan = OnboardingPlan::make(
        {UseCase::coding, UseCase::writing}, model->displays.get(),
        [&](const std::string& id) { return model->useCaseSetup().isInstalled(id); },
        [&](const std::string& id) { return model->shapes().shape(id); });
    Lines expected;
    for (const auto& d : model->displays.get())
        expected.push_back("usecasetest: grid " + model->monitorName(d) + " [" +
                           MonitorKinds::rawValue(MonitorKinds::classify(d)) + "] → " + plan.grids.at(d.monitorID));
    Lines shapes;
    for (const auto& [id, shape] : plan.shapes) shapes.push_back(id + "=" + AppShapes::rawValue(shape));
    expected.push_back("usecasetest: shapes " + quotedList(shapes));
    for (const auto& p : plan.projects) expected.push_back("usecasetest: project " + p.name + " " + quotedList(p.bundleIDs));
    ASSERT_FALSE(plan.projects.empty());
    EXPECT_EQ(mixed, expected);
    // Nothing was applied.
    EXPECT_TRUE(model->projects().projects().empty());
}

Display displayOf(uint32_t id, const char* name, Rect frame, double widthMM) {
    MonitorFingerprint f;
    f.name = name;
    f.widthMM = widthMM;
    f.heightMM = widthMM / 2;
    f.pixelWidth = int64_t(frame.width());
    f.pixelHeight = int64_t(frame.height());
    return Display(id, name, frame, frame, std::nullopt, f);
}

TEST_F(DiagnosticHooksTests, ListGridsWritesOneLinePerDisplayWithDensityAndRingScale) {
    startModel();
    auto line = [&](const Display& d, const char* size, const char* ppmm, const char* ring) {
        Lines names;
        for (const auto& g : ScreenSuggestions::grids(d)) names.push_back(g.name);
        std::string joined;
        for (const auto& n : names) joined += (joined.empty() ? "" : ", ") + n;
        return "listgrids: " + model->monitorName(d) + " " + size + " pt, " + ppmm + " pt/mm, ring scale " + ring +
               " | For This Screen: " + joined + " | total offered " + std::to_string(model->grids().grids(d).size());
    };
    auto preset = model->displays.get();
    hooks().listGrids();
    EXPECT_EQ(logs.infos(), (Lines{line(preset[0], "1512×982", "5.0", "1.001325"),
                                   line(preset[1], "2560×1440", "4.3", "1.000000")}));

    logs.clear();
    Display dense = displayOf(7, "Dense", Rect(0, 0, 950.7, 600.9), 100);
    Display unknown = displayOf(8, "Mystery", Rect(950, 0, 1920, 1080), 0);
    model->displays = std::vector<Display>{dense, unknown};
    hooks().listGrids();
    EXPECT_EQ(logs.infos(), (Lines{line(dense, "950×600", "9.5", "1.900000"), line(unknown, "1920×1080", "0.0", "1.000000")}));
    EXPECT_DOUBLE_EQ(DiagnosticHooks::ringScale(3.0), 1);
    EXPECT_DOUBLE_EQ(DiagnosticHooks::ringScale(-1), 1);
    EXPECT_DOUBLE_EQ(DiagnosticHooks::ringScale(7), 1.4);
}

TEST_F(DiagnosticHooksTests, DragTestNamesTheZoneUnderThePointer) {
    startModel();
    auto& laptop = model->displays.get()[0];
    // Left and right thirds are zones; the middle third is none.
    model->grids().saveCustom(test::grid({1, 1, 1}, {1}, 0, 0, {{"Left", {0, 0, 1, 1}}, {"Right", {2, 0, 1, 1}}}));
    model->grids().assign("custom-test", laptop.monitorID);
    struct Case {
        const char* name;
        Point pointer;
        std::string expected;
    };
    const Case cases[] = {
        {"menu bar", {100, 970}, "dragtest: pointer {100, 970} window=none frame=- zone=none"},
        {"no display", {-500, 100}, "dragtest: pointer {-500, 100} window=none frame=- zone=none"},
        {"zone", {100, 100}, "dragtest: pointer {100, 100} window=none frame=- zone=1 Left"},
        {"cell of no zone", {756, 30}, "dragtest: pointer {756, 30} window=none frame=- zone=(col 1, row 0, colSpan 1, rowSpan 1)"},
        {"over a window", {200, 800},
         "dragtest: pointer {200, 800} window=Notes frame={{120, 90}, {700, 560}} zone=1 Left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        desktop->pointer->setLocation(c.pointer);
        hooks().dragTest();
        EXPECT_EQ(logs.infos(), Lines{c.expected});
    }
}

TEST_F(DiagnosticHooksTests, RestoreTestSnapshotsDisplacesAndRestores) {
    startWith({{"restoretest", "YES"}});
    auto notes = windowTitled("Shopping List");
    Rect before = ax().window(notes).frame;
    loop->advance(1.5);
    EXPECT_EQ(logs.infosStartingWith("restoretest: "), Lines{"restoretest: snapshot taken"});
    loop->advance(1.5);
    auto lines = logs.infosStartingWith("restoretest: ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("restoretest: displaced Notes → requested {{0, 503}, {1512, 479}} actual ", 0), 0u) << lines[1];
    EXPECT_NE(ax().window(notes).frame, before);
    loop->advance(3);
    lines = logs.infosStartingWith("restoretest: ");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "restoretest: after restore frame=" + formatRect(before));
    EXPECT_EQ(ax().window(notes).frame, before);
}

TEST_F(DiagnosticHooksTests, RestoreTestMarksItsSnapshotStepEvenWithoutTheModel) {
    startWith({{"restoretest", "YES"}});
    resultsToken = {};
    model.reset();
    loop->advance(7);
    EXPECT_EQ(logs.infosStartingWith("restoretest: "), Lines{"restoretest: snapshot taken"});
}

TEST_F(DiagnosticHooksTests, FocusTestLogsTheHolesAndTogglesBackThreeSecondsLaterKeepingTheModel) {
    startModel();
    defaults->setArgument("focustest", "YES");
    model->runSelfTests();
    loop->advance(1.5);
    EXPECT_TRUE(model->focusModeOn.get());
    auto displays = model->displays.get();
    auto hole = [&](const Display& d) {
        auto h = FocusLayout::holeRect(d, Geometry::flipped(Rect(120, 90, 700, 560), 982), 2);
        return h ? formatRect(*h) : std::string("none");
    };
    EXPECT_EQ(logs.infosStartingWith("focustest: "),
              (Lines{"focustest: Notes hole on " + model->monitorName(displays[0]) + " = " + hole(displays[0]),
                     "focustest: Notes hole on " + model->monitorName(displays[1]) + " = none"}));
    EXPECT_NE(hole(displays[0]), "none");
    // The second toggle keeps the model alive until it ran.
    std::weak_ptr<AppModel> weak = model;
    model.reset();
    loop->advance(2.99);
    auto kept = weak.lock();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->focusModeOn.get());
    EXPECT_TRUE(kept->focusMode().isOn());
    kept.reset();
    loop->advance(0.01);
    EXPECT_TRUE(weak.expired());
}

TEST_F(DiagnosticHooksTests, FocusTestTogglesBackOnTheModel) {
    startModel();
    hooks().focusTest();
    EXPECT_TRUE(model->focusModeOn.get());
    loop->advance(3);
    EXPECT_FALSE(model->focusModeOn.get());
    EXPECT_FALSE(model->focusMode().isOn());
    EXPECT_EQ(model->lastResult.get(), std::string(FocusMode::kOffText));
}

TEST_F(DiagnosticHooksTests, RuleTestReportsAMissingWindowAndStoresARuleForAWindow) {
    startModel();
    hooks().ruleTest("com.example.none");
    hooks().ruleTest("com.apple.finder");
    EXPECT_EQ(logs.infos(), (Lines{"ruletest: com.example.none has no window", "ruletest: com.apple.finder has no window"}));
    EXPECT_TRUE(model->rules().rules().empty());
    logs.clear();
    hooks().ruleTest("com.apple.Notes");
    ASSERT_EQ(model->rules().rules().size(), 1u);
    EXPECT_EQ(logs.infosStartingWith("ruletest: "), Lines{"ruletest: " + model->lastResult.get().value_or("?")});
}

TEST_F(DiagnosticHooksTests, AnimTestTimesBothMovesOnTheRunLoopsClock) {
    for (bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        uiPreferences->reduceMotionOn = reduceMotion;
        startModel();
        auto notes = windowTitled("Shopping List");
        Rect before = ax().window(notes).frame;
        hooks().animTest("com.apple.Notes");
        // The two moves run one after the other on the loop's timer.
        loop->runUntil([&] { return logs.infosStartingWith("animtest: ").size() == 2; }, 5);
        auto lines = logs.infosStartingWith("animtest: ");
        ASSERT_EQ(lines.size(), 2u);
        if (reduceMotion) {
            EXPECT_EQ(lines, (Lines{"animtest: there 0 ms animated=0 exact=1", "animtest: back 0 ms animated=0 exact=1"}));
        } else {
            for (const auto& [line, label] : {std::pair{lines[0], "there"}, {lines[1], "back"}}) {
                EXPECT_EQ(line.rfind(std::string("animtest: ") + label + " ", 0), 0u) << line;
                EXPECT_NE(line.find(" ms animated=1 exact=1"), std::string::npos) << line;
                EXPECT_EQ(line.find(" 0 ms"), std::string::npos) << line;
            }
        }
        EXPECT_EQ(ax().window(notes).frame, before);
        model.reset();
    }
}

TEST_F(DiagnosticHooksTests, ProjectTestRunsTheTwoItemTestProjectWithoutStoringIt) {
    startModel();
    hooks().projectTest("/Users/me/Notes.txt");
    EXPECT_EQ(logs.infosStartingWith("project: opening "), Lines{"project: opening Test (2 items)"});
    EXPECT_TRUE(model->projects().projects().empty());
}

TEST_F(DiagnosticHooksTests, OpenGridEditorOpensOnTheMainDisplay) {
    startModel();
    hooks().openGridEditor();
    std::string title = GridEditorWindow::kTitlePrefix + model->monitorName(model->displays.get()[0]);
    EXPECT_EQ(windows->windowsTitled(title).size(), 1u);
}

TEST_F(DiagnosticHooksTests, StyleSnapHandsThePathToTheGallery) {
    defaults->setArgument("stylesnap", "/tmp/gallery.png");
    model = AppModel::make(servicesWithGallery());
    model->start();
    loop->advance(0.5);
    EXPECT_EQ(gallery, 1);
    EXPECT_EQ(galleryPath, "/tmp/gallery.png");
}

} // namespace
} // namespace qb
