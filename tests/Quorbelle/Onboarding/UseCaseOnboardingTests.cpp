// The use-case set-up: showing the window with the stored picks, picking, the review of
// the plan, and applying it to the stores, step by step and in order.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Onboarding/UseCaseOnboarding.h"
#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/BuiltinGrids.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Picks = std::vector<UseCase>;
const AppWindowSpec kSpec{"Set Up Quorbelle", Size{760, 600}, true, false, false, true};

class UseCaseTests : public test::DesktopModelFixture {
protected:
    UseCaseOnboarding& setup() { return model->useCaseSetup(); }
    std::shared_ptr<UseCaseView> view() { return setup().view(); }
    std::shared_ptr<SimAppWindow> shown() { return windows->latest(UseCaseOnboarding::kTitle); }
    const Display& laptop() { return model->displays->at(0); }
    const Display& external() { return model->displays->at(1); }
    std::optional<DefaultsValue> stored(const std::string& key) {
        auto all = defaults->stored();
        auto it = all.find(key);
        return it == all.end() ? std::nullopt : std::optional<DefaultsValue>(it->second);
    }
    // Another application installed on the desktop.
    void install(const std::string& bundleID, const std::string& name) { desktop->applications->install(bundleID, name); }
    std::string gridName(const std::string& id) { return GridTemplates::grid(id)->name; }
    const Project* project(const std::string& name) {
        for (const auto& p : model->projects().projects())
            if (p.name == name) return &p;
        return nullptr;
    }
};

// ---- Showing and closing ----------------------------------------------------------------

TEST_F(UseCaseTests, EachShowIsANewWindowStartingFromTheStoredPicks) {
    defaults->preset("useCases", DefaultsArray{"coding", "painting", DefaultsValue(3), "writing"});
    startModel();
    setup().show(true);
    auto first = shown();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->spec, kSpec);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->centerCount, 1);
    EXPECT_GE(windows->activations, 1);
    EXPECT_EQ(view()->picks(), (Picks{UseCase::coding, UseCase::writing}));
    EXPECT_EQ(view()->step(), 1);
    EXPECT_TRUE(view()->setGrids());
    EXPECT_EQ(view()->dismissTitle(), "Skip");

    // The user changes everything, then the window is shown again from the settings.
    view()->toggle(UseCase::design);
    view()->pressContinue();
    view()->setSetGrids(false);
    setup().show(false);
    auto second = shown();
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->closeCount, 1);
    std::weak_ptr<SimAppWindow> old = first;
    first.reset();
    EXPECT_TRUE(old.expired());  // replaced, not kept
    EXPECT_EQ(view()->picks(), (Picks{UseCase::coding, UseCase::writing}));
    EXPECT_EQ(view()->step(), 1);
    EXPECT_TRUE(view()->setGrids());
    EXPECT_EQ(view()->dismissTitle(), "Cancel");
    EXPECT_FALSE(view()->firstRun());
}

TEST_F(UseCaseTests, SkipAndCancelMarkTheSetUpAsSeenButTheTitleBarCloseDoesNot) {
    startModel();
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "Skip" : "Cancel");
        defaults->set("didOnboardUseCase", std::nullopt);
        setup().show(firstRun);
        view()->dismiss();
        EXPECT_FALSE(shown()->isVisible());
        EXPECT_EQ(stored("didOnboardUseCase"), DefaultsValue(true));
        EXPECT_FALSE(stored("useCases"));  // nothing else is stored
    }
    defaults->set("didOnboardUseCase", std::nullopt);
    setup().show(true);
    shown()->userClose();
    EXPECT_FALSE(stored("didOnboardUseCase"));
    EXPECT_FALSE(defaults->boolValue("didOnboardUseCase"));
}

// ---- Picks ------------------------------------------------------------------------------

TEST_F(UseCaseTests, PicksKeepTheirOrderAndTheBadgesFollowIt) {
    startModel();
    setup().show(true);
    auto v = view();
    auto badges = [&] {
        std::map<UseCase, int> shown;
        for (const auto& t : v->tiles())
            if (t.badge) shown[t.useCase] = *t.badge;
        return shown;
    };
    // With no pick, neither "Continue" nor Return goes on.
    EXPECT_FALSE(v->canContinue());
    v->pressContinue();
    v->pressReturn();
    EXPECT_EQ(v->step(), 1);

    v->toggle(UseCase::coding);
    v->toggle(UseCase::design);
    v->toggle(UseCase::coding);
    EXPECT_EQ(v->picks(), Picks{UseCase::design});
    EXPECT_EQ(badges(), (std::map<UseCase, int>{{UseCase::design, 1}}));
    v->toggle(UseCase::coding);
    EXPECT_EQ(badges(), (std::map<UseCase, int>{{UseCase::design, 1}, {UseCase::coding, 2}}));
    v->toggle(UseCase::design);  // later picks move up
    EXPECT_EQ(badges(), (std::map<UseCase, int>{{UseCase::coding, 1}}));

    // The eight tiles in their order, with their titles and symbols.
    std::vector<std::string> tiles;
    for (const auto& t : v->tiles()) tiles.push_back(t.title + " / " + t.symbol);
    EXPECT_EQ(tiles, (std::vector<std::string>{"Design / paintbrush.pointed", "Video editing / film", "3D / cube",
                                               "Coding / chevron.left.forwardslash.chevron.right",
                                               "Writing & research / text.book.closed", "Teaching / graduationcap",
                                               "Streaming / dot.radiowaves.left.and.right", "Admin & email / envelope"}));

    // "Back" keeps the picks and the switch.
    EXPECT_TRUE(v->canContinue());
    v->pressReturn();
    EXPECT_EQ(v->step(), 2);
    v->setSetGrids(false);
    auto plan = v->plan();
    v->back();
    EXPECT_EQ(v->step(), 1);
    EXPECT_EQ(v->picks(), Picks{UseCase::coding});
    EXPECT_FALSE(v->setGrids());
    v->pressContinue();
    EXPECT_EQ(v->plan(), plan);
}

// ---- Review -----------------------------------------------------------------------------

TEST_F(UseCaseTests, TheReviewListsAGridForEachDisplayMarkingOnesAlreadyInUse) {
    defaults->preset("didOnboardUseCase", true);
    startModel();
    model->grids().assign("4k-3x2", external().monitorID);
    setup().show(false);
    view()->toggle(UseCase::coding);
    view()->pressContinue();
    auto review = view()->review();
    using Row = UseCaseView::GridRow;
    EXPECT_EQ(review.grids, (std::vector<Row>{
                                {laptop().monitorID, "Built-in Retina Display", gridName("two-thirds"), false, 1.0},
                                {external().monitorID, "Studio 27", gridName("4k-3x2"), true, 1.0},
                            }));
    // The switch off dims every row.
    view()->setSetGrids(false);
    for (const auto& row : view()->review().grids) EXPECT_EQ(row.opacity, 0.4);

    // A display that goes away while the review shows loses its row.
    desktop->displays->remove(SimDesktopPreset::kExternalID);
    desktop->displays->postScreenParametersChanged();
    loop->advance(1);
    ASSERT_EQ(model->displays->size(), 1u);
    review = view()->review();
    ASSERT_EQ(review.grids.size(), 1u);
    EXPECT_EQ(review.grids[0].monitorName, "Built-in Retina Display");
    // No pick plans no grid: no rows at all.
    UseCaseView none(*model, false, nullptr, {});
    EXPECT_TRUE(none.review().grids.empty());
}

TEST_F(UseCaseTests, TheReviewListsShapesByBundleIdentifierAndStarterProjectsWithTheirApps) {
    startModel();
    install("dev.zed.Zed", "Zed");
    install("com.mitchellh.ghostty", "Ghostty");
    install("com.microsoft.VSCode", "Visual Studio Code");
    model->projects().upsert(Project::make(*uuids, "Coding (starter)", {}));
    setup().show(false);
    view()->toggle(UseCase::coding);
    view()->toggle(UseCase::design);
    view()->pressContinue();
    auto review = view()->review();
    using Shape = UseCaseView::ShapeRow;
    // Visual Studio Code is a canvas already, so it has no row.
    EXPECT_EQ(review.shapes, (std::vector<Shape>{{"com.mitchellh.ghostty", "Ghostty", "Document"},
                                                 {"dev.zed.Zed", "Zed", "Canvas"}}));
    EXPECT_FALSE(review.noShapes);
    using Row = UseCaseView::ProjectRow;
    EXPECT_EQ(review.projects,
              (std::vector<Row>{
                  {"Coding (starter)", {{"com.microsoft.VSCode", "Visual Studio Code"}, {"com.mitchellh.ghostty", "Ghostty"}, {"com.apple.Safari", "Safari"}}, true},
                  {"Design (starter)", {{"com.apple.Safari", "Safari"}, {"com.apple.finder", "Finder"}}, false},
              }));
    EXPECT_FALSE(review.noProjects);
}

// A desktop whose applications are its own (known by entry and category, as on an X session):
// a group none of whose applications is installed takes the desktop's one of its kind, with
// the kind's shape; the review and the applied projects show it.
TEST_F(UseCaseTests, OnADesktopOfOtherApplicationsTheGroupsTakeItsOwnOfTheirKind) {
    startModel();
    install("org.xfce.mousepad", "Mousepad");
    desktop->applications->setCategories("org.xfce.mousepad", {"GTK", "Utility", "TextEditor"});
    install("pidgin", "Pidgin");
    desktop->applications->setCategories("pidgin", {"Network", "InstantMessaging"});
    setup().show(false);
    view()->toggle(UseCase::coding);
    view()->toggle(UseCase::admin);
    view()->pressContinue();
    auto review = view()->review();
    EXPECT_EQ(review.shapes, (std::vector<UseCaseView::ShapeRow>{{"org.xfce.mousepad", "Mousepad", "Canvas"}}));
    using Row = UseCaseView::ProjectRow;
    EXPECT_EQ(review.projects,
              (std::vector<Row>{
                  {"Coding (starter)", {{"org.xfce.mousepad", "Mousepad"}, {"com.apple.Terminal", "Terminal"}, {"com.apple.Safari", "Safari"}}, false},
                  {"Admin & email (starter)", {{"com.apple.mail", "Mail"}, {"pidgin", "Pidgin"}}, false},
              }));
    view()->pressApply();
    EXPECT_EQ(model->shapes().shape("org.xfce.mousepad"), AppShape::canvas);
    ASSERT_TRUE(project("Admin & email (starter)"));
    EXPECT_EQ(project("Admin & email (starter)")->items.at(1).bundleID, "pidgin");
    EXPECT_EQ(model->lastResult.get(), "Set up for Coding, Admin & email · 2 starter projects");
}

TEST(UseCaseStandIns, TheDesktopsApplicationOfAKindIsFoundByCommonNameThenCategory) {
    const AppKind terminal{{"org.gnome.Terminal", "xterm"}, {"TerminalEmulator", "System"}, AppShape::document};
    using Offered = std::vector<OfferedApplication>;
    const struct Case {
        const char* what;
        Offered offered;
        std::optional<std::string> found;
    } cases[] = {
        {"the first common name in the kind's order", {{"xterm", {}}, {"org.gnome.Terminal", {}}}, "org.gnome.Terminal"},
        {"a name in another case", {{"XTerm", {"Utility"}}}, "XTerm"},
        {"a name before any category", {{"kitty", {"TerminalEmulator"}}, {"xterm", {}}}, "xterm"},
        {"else by category, the kind's first category first",
         {{"org.example.Monitor", {"System"}}, {"kitty", {"System", "TerminalEmulator"}}}, "kitty"},
        {"a category only as a whole word", {{"org.example.Tool", {"TerminalEmulators"}}}, std::nullopt},
        {"nothing of the kind", {{"org.example.Mail", {"Email"}}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UseCaseOnboarding::standInFor(terminal, c.offered), c.found) << c.what;
}

TEST_F(UseCaseTests, AnEmptyPlanSaysSoInEachSection) {
    startModel();
    setup().show(false);
    view()->toggle(UseCase::admin);  // only Mail of its groups is on the desktop, and it has no shapes
    view()->pressContinue();
    auto review = view()->review();
    EXPECT_TRUE(review.shapes.empty());
    EXPECT_EQ(review.noShapes, "Nothing to change.");
    EXPECT_TRUE(review.projects.empty());
    EXPECT_EQ(review.noProjects, "Not enough matching apps installed for a starter project.");
    EXPECT_EQ(review.grids.size(), 2u);
    // The section heads.
    std::vector<std::string> sections;
    for (const auto& s : UseCaseView::sections()) sections.push_back(s.title + " / " + s.symbol);
    EXPECT_EQ(sections, (std::vector<std::string>{"Grids / square.grid.3x2", "App shapes / rectangle.3.group",
                                                  "Starter projects / square.stack.3d.up"}));
}

// ---- Apply ------------------------------------------------------------------------------

class ApplyTests : public UseCaseTests {
protected:
    void SetUp() override {
        defaults->preset("didOnboardUseCase", true);
        startModel();
    }
    OnboardingPlan samplePlan() {
        OnboardingPlan plan;
        plan.grids = {{laptop().monitorID, "two-thirds"}, {external().monitorID, "4k-3x2"}};
        plan.shapes = {{"com.apple.Notes", AppShape::canvas}};
        plan.projects = {{"Design (starter)", {"com.apple.Safari", "com.apple.finder"}},
                         {"Coding (starter)", {"com.apple.Terminal", "com.apple.Safari"}}};
        return plan;
    }
    // The newest hot-key registration: every registration of all hot keys gets new handles.
    HotKeyHandle newestHandle() {
        HotKeyHandle newest = 0;
        for (const auto& [id, handle] : model->hotkeys().refs()) newest = std::max(newest, handle);
        return newest;
    }
    // The grid the display's overlay panel shows now, or "-" while it is hidden.
    std::string overlayOn(const Display& display) {
        auto panel = model->overlay().panel(display.monitorID);
        if (!panel || !panel->isVisible()) return "-";
        const auto& content = model->overlay().model(display.monitorID)->content();
        return content ? content->spec.id : "?";
    }
};

TEST_F(ApplyTests, AppliesPicksGridsShapesAndProjectsInThatOrder) {
    std::vector<std::string> trace;
    auto state = [&] {
        std::string s = stored("useCases") ? "picks" : "-";
        s += model->grids().data().assignments.count(laptop().monitorID) ? " laptop" : "";
        s += model->grids().data().assignments.count(external().monitorID) ? " external" : "";
        s += model->shapes().data.overrides.count("com.apple.Notes") ? " shape" : "";
        s += " projects " + std::to_string(model->projects().projects().size());
        return s + " | shown " + overlayOn(laptop()) + " " + overlayOn(external());
    };
    auto token = model->changed.subscribe([&] { trace.push_back(state()); });
    const HotKeyHandle before = newestHandle();
    setup().apply(samplePlan(), {UseCase::design, UseCase::coding}, true);
    // Each display is assigned its grid, the change sent, and the grid shown, in turn.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "picks laptop projects 0 | shown - -",
                         "picks laptop external projects 0 | shown two-thirds -",
                         "picks laptop external shape projects 0 | shown two-thirds 4k-3x2",
                         "picks laptop external shape projects 1 | shown two-thirds 4k-3x2",
                         "picks laptop external shape projects 2 | shown two-thirds 4k-3x2",
                         "picks laptop external shape projects 2 | shown two-thirds 4k-3x2",  // the result text
                     }));
    // The flash shows the grid the store now gives the display, and nothing else, for 1.2 s.
    for (const Display& d : {laptop(), external()}) {
        EXPECT_EQ(model->overlay().model(d.monitorID)->content(), ZoneOverlay::Content::of(model->grids().grid(d)));
        EXPECT_EQ(model->overlay().model(d.monitorID)->content()->style, ZoneOverlay::Style::zones);
    }
    loop->advance(1.1);
    EXPECT_EQ(overlayOn(laptop()) + " " + overlayOn(external()), "two-thirds 4k-3x2");
    loop->advance(0.2);
    EXPECT_EQ(overlayOn(laptop()) + " " + overlayOn(external()), "- -");
    EXPECT_EQ(stored("useCases"), DefaultsValue(DefaultsArray{"design", "coding"}));
    EXPECT_EQ(model->lastResult.get(), "Set up for Design, Coding · 2 starter projects");
    // Every hot key registered again once per project made.
    EXPECT_EQ(newestHandle() - before, 2 * model->hotkeys().refs().size());
    // The projects go into the zones of the largest display, in order, with the apps' names.
    const Project* design = project("Design (starter)");
    ASSERT_TRUE(design);
    EXPECT_FALSE(design->hasHotKey());
    ASSERT_EQ(design->items.size(), 2u);
    const GridSpec grid = model->grids().grid(external());
    EXPECT_EQ(design->items[0].appName, "Safari");
    EXPECT_EQ(design->items[1].appName, "Finder");
    EXPECT_EQ(design->items[0].kind, ProjectItem::Kind::app);
    EXPECT_EQ(design->items[0].placement,
              Placement::inZone(grid, grid.zones()[0].cells, grid.zones()[0].name, external().monitorID));
    EXPECT_EQ(design->items[1].placement,
              Placement::inZone(grid, grid.zones()[1].cells, grid.zones()[1].name, external().monitorID));
    EXPECT_NE(design->items[0].id, design->items[1].id);
}

TEST_F(ApplyTests, WithTheGridsSwitchOffNoGridChangesButTheRestIsApplied) {
    const auto assignments = model->grids().data().assignments;
    setup().apply(samplePlan(), {UseCase::design}, false);
    EXPECT_EQ(model->grids().data().assignments, assignments);
    EXPECT_EQ(overlayOn(laptop()) + " " + overlayOn(external()), "- -");
    EXPECT_FALSE(model->overlay().panel(laptop().monitorID));  // never shown
    EXPECT_EQ(model->shapes().shape("com.apple.Notes"), AppShape::canvas);
    EXPECT_EQ(model->projects().projects().size(), 2u);
    EXPECT_EQ(stored("useCases"), DefaultsValue(DefaultsArray{"design"}));
}

TEST_F(ApplyTests, AnExistingNameIsKeptAndNotCountedAndASecondApplyMakesNone) {
    model->projects().upsert(Project::make(*uuids, "Coding (starter)", {}));
    setup().apply(samplePlan(), {UseCase::design, UseCase::coding}, true);
    EXPECT_EQ(model->lastResult.get(), "Set up for Design, Coding · 1 starter project");
    EXPECT_TRUE(project("Coding (starter)")->items.empty());  // untouched
    EXPECT_EQ(model->projects().projects().size(), 2u);

    loop->advance(2);
    ASSERT_EQ(overlayOn(laptop()), "-");
    setup().apply(samplePlan(), {UseCase::design, UseCase::coding}, true);
    EXPECT_EQ(model->lastResult.get(), "Set up for Design, Coding");
    EXPECT_EQ(model->projects().projects().size(), 2u);
    // The grids are assigned and shown again.
    EXPECT_EQ(overlayOn(laptop()) + " " + overlayOn(external()), "two-thirds 4k-3x2");
}

TEST_F(ApplyTests, TheResultTextCountsTheProjectsMade) {
    const Picks picks{UseCase::design, UseCase::coding};
    EXPECT_EQ(UseCaseOnboarding::resultText(picks, 2), "Set up for Design, Coding · 2 starter projects");
    EXPECT_EQ(UseCaseOnboarding::resultText(picks, 1), "Set up for Design, Coding · 1 starter project");
    EXPECT_EQ(UseCaseOnboarding::resultText(picks, 0), "Set up for Design, Coding");
    EXPECT_EQ(UseCaseOnboarding::resultText({UseCase::writing, UseCase::admin}, 3),
              "Set up for Writing & research, Admin & email · 3 starter projects");
}

// A pick that made no starter project says why in the result, not only what was set up.
TEST_F(ApplyTests, WithoutAnyStarterProjectTheResultSaysWhy) {
    setup().show(false);
    view()->toggle(UseCase::admin);  // only Mail of its groups is on the desktop
    view()->pressContinue();
    view()->pressApply();
    EXPECT_EQ(model->lastResult.get(),
              "Set up for Admin & email · no starter project: not enough matching apps installed");
    // Beside a pick that made one, the pick without is named.
    install("dev.zed.Zed", "Zed");
    setup().show(false);
    ASSERT_EQ(view()->picks(), Picks{UseCase::admin});  // as stored
    view()->toggle(UseCase::coding);
    view()->pressContinue();
    view()->pressApply();
    EXPECT_EQ(model->lastResult.get(), "Set up for Admin & email, Coding · 1 starter project · none for Admin & email: "
                                       "not enough matching apps installed");
    // Every pick had one planned (the names were taken): nothing more to say.
    EXPECT_EQ(UseCaseOnboarding::resultText({UseCase::admin}, 0, {}), "Set up for Admin & email");
}

TEST(UseCaseNames, AnApplicationShowsItsDisplayNameWithoutAppElseItsBundleIdentifier) {
    struct Case {
        std::optional<std::string> displayName;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"Safari", "Safari"},
        {"Safari.app", "Safari"},
        {"My.app Studio.app", "My Studio"},
        {"Appendix", "Appendix"},
        {".app", ""},
        {std::nullopt, "org.example.tool"},
    };
    for (const auto& c : cases) EXPECT_EQ(UseCaseOnboarding::shownName(c.displayName, "org.example.tool"), c.shown);
}

TEST_F(ApplyTests, ApplicationsWrapRoundTheZonesOfTheLargestDisplay) {
    GridSpec thirds{"custom-thirds", "Thirds", "Custom", {1, 1, 1}, {1}, 0, 0, {}};
    model->grids().saveCustom(thirds);
    model->grids().assign("custom-thirds", external().monitorID);
    OnboardingPlan plan;
    plan.projects = {{"Five", {"com.apple.Safari", "com.apple.Notes", "com.apple.Terminal", "com.apple.mail",
                               "org.example.gone"}}};
    setup().apply(plan, {UseCase::coding}, true);
    const Project* five = project("Five");
    ASSERT_TRUE(five);
    std::vector<std::string> zones, names;
    for (const auto& item : five->items) {
        zones.push_back(item.placement.zoneName.value_or("-"));
        names.push_back(item.appName);
    }
    EXPECT_EQ(zones, (std::vector<std::string>{"Left", "Center", "Right", "Left", "Center"}));
    // An application the desktop does not know keeps its bundle identifier as its name.
    EXPECT_EQ(names, (std::vector<std::string>{"Safari", "Notes", "Terminal", "Mail", "org.example.gone"}));
    for (const auto& item : five->items) EXPECT_EQ(item.placement.monitorID, external().monitorID);
}

TEST_F(ApplyTests, OfTwoDisplaysOfEqualSizeTheFirstListedTakesTheProjects) {
    Display a = external(), b = external();
    a.monitorID = "A";
    b.monitorID = "B";
    b.frame = Rect(4072, 0, 2560, 1440);
    model->displays = {b, a};
    OnboardingPlan plan;
    plan.projects = {{"Pair", {"com.apple.Safari", "com.apple.Notes"}}};
    setup().apply(plan, {UseCase::coding}, true);
    for (const auto& item : project("Pair")->items) EXPECT_EQ(item.placement.monitorID, "B");
}

// A grid without zones: a hand-edited "grids.json" whose custom grid has no columns,
// assigned to the largest display. The starter project is still made, its items naming
// only the monitor, as a project's default placement does for such a grid.
TEST_F(ApplyTests, AGridWithoutZonesGivesPlacementsThatNameOnlyTheMonitor) {
    const std::string monitor = external().monitorID;
    model.reset();
    fs->put(fs->settingsFolder() / "grids.json",
            R"({"assignments": {")" + monitor + R"(": "custom-empty"},
                "custom": [{"id": "custom-empty", "name": "Empty", "family": "Custom", "columns": [],
                            "rows": [1], "gap": 0, "margin": 0, "explicitZones": []}]})");
    startModel();
    ASSERT_EQ(external().monitorID, monitor);
    ASSERT_TRUE(model->grids().grid(external()).zones().empty());
    OnboardingPlan plan;
    plan.projects = {{"Design (starter)", {"com.apple.Safari", "com.apple.finder"}}};
    setup().apply(plan, {UseCase::design}, false);
    const Project* design = project("Design (starter)");
    ASSERT_TRUE(design);
    ASSERT_EQ(design->items.size(), 2u);
    Placement monitorOnly;
    monitorOnly.monitorID = monitor;
    for (const auto& item : design->items) EXPECT_EQ(item.placement, monitorOnly);
    EXPECT_EQ(model->lastResult.get(), "Set up for Design · 1 starter project");
    // The same placement a project's default gives on such a grid.
    model->grids().assign("custom-empty", laptop().monitorID);
    EXPECT_EQ(model->defaultPlacement(0).grid, std::nullopt);
}

class ApplyWithoutDisplaysTests : public test::AppModelFixture {};

TEST_F(ApplyWithoutDisplaysTests, StopsAfterTheShapesAndLeavesTheResultAlone) {
    auto model = makeModel();
    ASSERT_TRUE(model->displays->empty());
    OnboardingPlan plan;
    plan.grids = {{"somewhere", "halves"}};
    plan.shapes = {{"com.apple.Notes", AppShape::canvas}};
    plan.projects = {{"Design (starter)", {"com.apple.Safari", "com.apple.finder"}}};
    model->lastResult = "Zone 1 → Notes";
    model->useCaseSetup().apply(plan, {UseCase::design}, true);
    EXPECT_EQ(defaults->stored().at("useCases"), DefaultsValue(DefaultsArray{"design"}));
    EXPECT_EQ(model->shapes().shape("com.apple.Notes"), AppShape::canvas);
    EXPECT_TRUE(model->grids().data().assignments.empty());
    EXPECT_TRUE(model->projects().projects().empty());
    EXPECT_EQ(model->lastResult.get(), "Zone 1 → Notes");
}

} // namespace
} // namespace qb
