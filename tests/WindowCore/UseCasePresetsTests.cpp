#include "WindowCore/UseCasePresets.h"

#include "WindowCore/BuiltinGrids.h"

#include <gtest/gtest.h>

#include <set>

namespace qb {
namespace {

Display external(const std::string& monitorID, double w, double h) {
    return Display(1, "Screen", Rect(0, 0, w, h), Rect(0, 0, w, h), monitorID);
}

Display builtin(const std::string& monitorID, double w, double h) {
    MonitorFingerprint f;
    f.isBuiltin = true;
    f.name = "Built-in";
    return Display(2, "Built-in", Rect(0, 0, w, h), Rect(0, 0, w, h), monitorID, f);
}

auto installed(std::set<std::string> ids) {
    return [ids = std::move(ids)](const std::string& id) { return ids.count(id) > 0; };
}
auto noShapes() {
    return [](const std::string&) { return std::optional<AppShape>{}; };
}

TEST(MonitorKind, ClassifiesByBuiltInFlagAndRatio) {
    struct Case {
        Display display;
        MonitorKind kind;
    } cases[] = {
        {builtin("b", 3440, 1440), MonitorKind::laptop},
        {builtin("b", 900, 1600), MonitorKind::laptop},
        {external("e", 3440, 1440), MonitorKind::ultrawide},
        {external("e", 2560, 1440), MonitorKind::large},
        {external("e", 1440, 2560), MonitorKind::portrait},
        {external("e", 2200, 1000), MonitorKind::ultrawide},  // exactly 2.2
        {external("e", 1000, 1000), MonitorKind::large},      // exactly 1
        {external("e", 2.2, 1), MonitorKind::ultrawide},      // height ≤ 1: the width alone
        {external("e", 2, 0.5), MonitorKind::large},
        {external("e", 0, 0), MonitorKind::portrait},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorKinds::classify(c.display), c.kind)
            << c.display.frame.width() << " x " << c.display.frame.height();
}

TEST(UseCase, NamesTitlesSymbolsAndParsing) {
    const char* expected[][3] = {{"design", "Design", "paintbrush.pointed"},
                                 {"video", "Video editing", "film"},
                                 {"threeD", "3D", "cube"},
                                 {"coding", "Coding", "chevron.left.forwardslash.chevron.right"},
                                 {"writing", "Writing & research", "text.book.closed"},
                                 {"teaching", "Teaching", "graduationcap"},
                                 {"streaming", "Streaming", "dot.radiowaves.left.and.right"},
                                 {"admin", "Admin & email", "envelope"}};
    ASSERT_EQ(UseCases::allCases().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        auto u = UseCases::allCases()[i];
        EXPECT_STREQ(UseCases::rawValue(u), expected[i][0]);
        EXPECT_STREQ(UseCases::title(u), expected[i][1]);
        EXPECT_STREQ(UseCases::symbol(u), expected[i][2]);
        EXPECT_EQ(UseCases::fromRawValue(expected[i][0]), u);
        EXPECT_EQ(UseCasePreset::preset(u).grids.size(), 4u);
    }
    EXPECT_EQ(UseCases::fromRawValue("Design"), std::nullopt);
    EXPECT_EQ(UseCases::fromRawValue("3D"), std::nullopt);
}

TEST(UseCasePreset, EveryPresetGridIsABuiltInGrid) {
    for (auto u : UseCases::allCases())
        for (const auto& [kind, id] : UseCasePreset::preset(u).grids) {
            auto grid = GridTemplates::grid(id);
            ASSERT_TRUE(grid) << UseCases::rawValue(u) << " " << MonitorKinds::rawValue(kind) << " " << id;
            EXPECT_EQ(grid->id, id);
        }
    EXPECT_EQ(UseCasePreset::preset(UseCase::coding).grids,
              (std::map<MonitorKind, std::string>{{MonitorKind::ultrawide, "uw-25-50-25"},
                                                  {MonitorKind::large, "4k-3x2"},
                                                  {MonitorKind::laptop, "two-thirds"},
                                                  {MonitorKind::portrait, "portrait-3rows"}}));
    EXPECT_TRUE(UseCasePreset::preset(UseCase::admin).shapes.empty());
    EXPECT_EQ(UseCasePreset::preset(UseCase::streaming).project,
              (std::vector<std::vector<std::string>>{{"com.obsproject.obs-studio"},
                                                     {"com.hnc.Discord"},
                                                     {"com.google.Chrome", "com.apple.Safari",
                                                      "company.thebrowser.Browser", "org.mozilla.firefox",
                                                      "com.microsoft.edgemac", "com.brave.Browser"}}));
}

TEST(OnboardingPlan, FirstPickDecidesEveryDisplaysGrid) {
    const std::vector<Display> one{external("L", 2560, 1440)};
    auto none = installed({});
    EXPECT_EQ(OnboardingPlan::make({UseCase::coding, UseCase::design}, one, none, noShapes()).grids,
              (std::map<std::string, std::string>{{"L", "4k-3x2"}}));
    EXPECT_EQ(OnboardingPlan::make({UseCase::design, UseCase::coding}, one, none, noShapes()).grids,
              (std::map<std::string, std::string>{{"L", "4k-main-sidebar"}}));

    const std::vector<Display> many{builtin("B", 1512, 982), external("U", 3440, 1440), external("P", 1080, 1920),
                                    external("U", 2560, 1440)};  // a later display of monitor U replaces it
    EXPECT_EQ(OnboardingPlan::make({UseCase::video}, many, none, noShapes()).grids,
              (std::map<std::string, std::string>{{"B", "halves"}, {"U", "4k-sidebar-main"}, {"P", "portrait-main-bottom"}}));
}

TEST(OnboardingPlan, NoPicksNoPlan) {
    auto plan = OnboardingPlan::make({}, {external("L", 2560, 1440)}, installed({"com.apple.finder"}), noShapes());
    EXPECT_EQ(plan, OnboardingPlan{});
}

TEST(OnboardingPlan, ShapesOnlyForInstalledApplicationsWhoseShapeDiffers) {
    auto isInstalled = installed({"com.figma.Desktop", "com.bohemiancoding.sketch3"});
    auto current = [](const std::string& id) -> std::optional<AppShape> {
        if (id == "com.figma.Desktop") return AppShape::canvas;  // already right
        if (id == "com.bohemiancoding.sketch3") return AppShape::document;
        return std::nullopt;
    };
    auto plan = OnboardingPlan::make({UseCase::design}, {}, isInstalled, current);
    EXPECT_EQ(plan.shapes, (std::map<std::string, AppShape>{{"com.bohemiancoding.sketch3", AppShape::canvas}}));
    EXPECT_TRUE(plan.grids.empty());
}

TEST(OnboardingPlan, StarterProjectsFromTheFirstInstalledOfEachGroup) {
    auto isInstalled = installed({"com.apple.finder", "com.google.Chrome", "com.apple.Safari"});
    auto plan = OnboardingPlan::make({UseCase::teaching, UseCase::design, UseCase::admin}, {}, isInstalled, noShapes());
    ASSERT_EQ(plan.projects.size(), 1u);
    EXPECT_EQ(plan.projects[0].name, "Design (starter)");
    EXPECT_EQ(plan.projects[0].bundleIDs, (std::vector<std::string>{"com.google.Chrome", "com.apple.finder"}));
    EXPECT_TRUE(plan.shapes.empty());

    auto mail = installed({"com.microsoft.Outlook", "com.apple.reminders", "com.apple.mail", "com.microsoft.teams2",
                           "us.zoom.xos", "com.apple.iWork.Keynote"});
    auto both = OnboardingPlan::make({UseCase::admin, UseCase::teaching}, {}, mail, noShapes());
    ASSERT_EQ(both.projects.size(), 2u);
    EXPECT_EQ(both.projects[0],
              (OnboardingPlan::StarterProject{"Admin & email (starter)",
                                              {"com.apple.mail", "com.microsoft.teams2", "com.apple.reminders"}}));
    EXPECT_EQ(both.projects[1], (OnboardingPlan::StarterProject{"Teaching (starter)",
                                                                {"com.apple.iWork.Keynote", "us.zoom.xos"}}));
    // Admin never plans a shape; teaching's installed applications without a shape get theirs.
    EXPECT_EQ(both.shapes, (std::map<std::string, AppShape>{{"us.zoom.xos", AppShape::browser},
                                                            {"com.apple.iWork.Keynote", AppShape::canvas}}));
}

// On a desktop whose applications are none of the presets' own, a group takes the desktop's
// application of its kind, which gets the kind's shape; a group with an installed application
// of its own keeps it and never asks.
TEST(OnboardingPlan, AGroupWithoutAnInstalledApplicationTakesTheDesktopsOwnOfItsKind) {
    std::vector<std::string> asked;
    auto standIn = [&asked](const AppKind& kind) -> std::optional<std::string> {
        asked.push_back(kind.categories.empty() ? "?" : kind.categories.front());
        if (kind.categories == std::vector<std::string>{"IDE", "TextEditor"}) return "org.xfce.mousepad";
        if (kind.categories == std::vector<std::string>{"TerminalEmulator"}) return "debian-xterm";
        if (kind.categories == std::vector<std::string>{"Email"}) return "thunderbird";
        if (kind.categories == std::vector<std::string>{"Chat", "InstantMessaging"}) return "pidgin";
        return std::nullopt;
    };
    const struct Case {
        const char* what;
        UseCase pick;
        std::set<std::string> installed;
        std::vector<std::string> project;  // empty: none
        std::map<std::string, AppShape> shapes;
        std::vector<std::string> asked;
    } cases[] = {
        {"coding with an editor and a terminal of the desktop", UseCase::coding, {}, {"org.xfce.mousepad", "debian-xterm"},
         {{"debian-xterm", AppShape::document}, {"org.xfce.mousepad", AppShape::canvas}},
         {"IDE", "TerminalEmulator", "WebBrowser"}},
        {"coding whose own browser is installed", UseCase::coding, {"com.google.Chrome"},
         {"org.xfce.mousepad", "debian-xterm", "com.google.Chrome"},
         {{"debian-xterm", AppShape::document}, {"org.xfce.mousepad", AppShape::canvas}},
         {"IDE", "TerminalEmulator"}},
        {"admin with mail and chat, never a shape", UseCase::admin, {}, {"thunderbird", "pidgin"}, {},
         {"Email", "Calendar", "Chat", "ProjectManagement"}},
        {"design with none of its kinds", UseCase::design, {}, {}, {}, {"VectorGraphics", "WebBrowser", "FileManager"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        auto plan = OnboardingPlan::make({c.pick}, {}, installed(c.installed), noShapes(), standIn);
        if (c.project.empty()) {
            EXPECT_TRUE(plan.projects.empty());
        } else {
            ASSERT_EQ(plan.projects.size(), 1u);
            EXPECT_EQ(plan.projects[0].bundleIDs, c.project);
        }
        EXPECT_EQ(plan.shapes, c.shapes);
        EXPECT_EQ(asked, c.asked);
    }
    // A shape the stand-in has already is not planned again.
    auto current = [](const std::string& id) {
        return id == "debian-xterm" ? std::optional<AppShape>(AppShape::document) : std::nullopt;
    };
    auto plan = OnboardingPlan::make({UseCase::coding}, {}, installed({}), current, standIn);
    EXPECT_EQ(plan.shapes, (std::map<std::string, AppShape>{{"org.xfce.mousepad", AppShape::canvas}}));
}

TEST(UseCasePreset, EveryGroupSaysWhatKindOfApplicationItStandsFor) {
    for (UseCase useCase : UseCases::allCases()) {
        SCOPED_TRACE(UseCases::rawValue(useCase));
        const auto& preset = UseCasePreset::preset(useCase);
        ASSERT_EQ(preset.kinds.size(), preset.project.size());
        for (const auto& kind : preset.kinds) EXPECT_FALSE(kind.ids.empty());
        if (useCase == UseCase::admin)
            for (const auto& kind : preset.kinds) EXPECT_FALSE(kind.shape);
    }
}

} // namespace
} // namespace qb
