// The "Projects" pane's plain part: its list, selection and actions, and the project hot
// keys it registers.
#include "Platform/GlobalHotKeys.h"
#include "Quorbelle/Settings/ProjectsPane.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

constexpr uint32_t kKeyP = 35;
constexpr uint32_t kControlOption = kControlKey | kOptionKey;

class ProjectsPaneTests : public test::DesktopModelFixture {
protected:
    ProjectsPaneTests() { startModel(); }

    Project stored(const std::string& name, size_t items = 0, std::optional<uint32_t> keyCode = std::nullopt,
                   std::optional<uint32_t> modifiers = std::nullopt) {
        std::vector<ProjectItem> list;
        for (size_t i = 0; i < items; ++i)
            list.push_back(ProjectItem::make(*uuids, ProjectItem::Kind::app, "com.apple.Notes", "Notes", std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, model->defaultPlacement(int(i))));
        Project p = Project::make(*uuids, name, std::move(list));
        p.keyCode = keyCode;
        p.modifiers = modifiers;
        model->projects().upsert(p);
        return p;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& r : ProjectsPane(*model).rows()) out.push_back(r.name);
        return out;
    }
};

TEST_F(ProjectsPaneTests, NewProjectsTakeTheFirstFreeName) {
    struct Case {
        std::vector<std::string> existing;
        std::string made;
    } cases[] = {
        {{}, "Project"},
        {{"Project", "Project 3"}, "Project 2"},
        {{"project"}, "Project"},
        {{"Project", "Project 2"}, "Project 3"},
    };
    for (const auto& c : cases) {
        for (const auto& p : model->projects().projects()) model->projects().remove(p.id);
        for (const auto& name : c.existing) stored(name);
        ProjectsPane pane(*model);
        pane.newProject();
        EXPECT_EQ(pane.selectedProject()->name, c.made);
    }
}

TEST_F(ProjectsPaneTests, ANewProjectIsAppendedSelectedAndEmpty) {
    stored("Writing", 2);
    ProjectsPane pane(*model);
    int notifications = 0;
    auto token = model->changed.subscribe([&] { ++notifications; });
    pane.newProject();
    ASSERT_EQ(pane.rows().size(), 2u);
    EXPECT_EQ(pane.rows()[1], (ProjectsPane::Row{*pane.selection(), "Project", "0 items"}));
    auto detail = pane.detail();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->project().items.empty());
    EXPECT_FALSE(detail->project().hasHotKey());
    EXPECT_GE(notifications, 1);
    EXPECT_EQ(model->projects().projects().back().id, *pane.selection());
}

TEST_F(ProjectsPaneTests, TheCaptionCountsInNumberAndShowsTheHotKeyOnlyWithBothParts) {
    struct Case {
        size_t items;
        std::optional<uint32_t> keyCode, modifiers;
        std::string caption;
    } cases[] = {
        {3, kKeyP, kControlOption, "3 items · ⌃⌥P"},
        {3, kKeyP, std::nullopt, "3 items"},
        {1, std::nullopt, kControlOption, "1 item"},
        {1, kKeyP, kControlOption, "1 item · ⌃⌥P"},
        {0, std::nullopt, std::nullopt, "0 items"},
    };
    for (const auto& c : cases) {
        Project p = Project::make(*uuids, "P", {});
        p.items.resize(c.items);
        p.keyCode = c.keyCode;
        p.modifiers = c.modifiers;
        EXPECT_EQ(ProjectsPane::caption(p, PlatformWords(false)), c.caption);
    }
    // On an X session the key reads as the keyboard labels it.
    Project p = Project::make(*uuids, "P", {});
    p.items.resize(2);
    p.keyCode = kKeyP;
    p.modifiers = kControlOption;
    EXPECT_EQ(ProjectsPane::caption(p, PlatformWords(true)), "2 items · Ctrl+Alt+P");
}

TEST_F(ProjectsPaneTests, DeleteRemovesWithoutAskingAndShowsTheEmptyState) {
    Project a = stored("A"), b = stored("B", 1, kKeyP, kControlOption);
    model->registerHotkeys();
    ProjectsPane pane(*model);
    EXPECT_FALSE(pane.canDelete());
    pane.deleteProject();  // nothing selected: nothing goes
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(desktop->hotKeys->idFor(kKeyP, kControlOption).has_value());

    pane.select(b.id);
    EXPECT_TRUE(pane.canDelete());
    pane.deleteProject();
    EXPECT_EQ(names(), std::vector<std::string>{"A"});
    EXPECT_FALSE(pane.selection());
    EXPECT_FALSE(pane.detail());
    EXPECT_TRUE(alerts->shown.empty());
    // The deleted project's hot key is gone with it.
    EXPECT_FALSE(desktop->hotKeys->idFor(kKeyP, kControlOption).has_value());
}

TEST_F(ProjectsPaneTests, ComingOnScreenSelectsTheFirstProjectOnlyWhenNoneIsSelected) {
    ProjectsPane empty(*model);
    empty.selectFirst();
    EXPECT_FALSE(empty.selection());

    Project a = stored("A"), b = stored("B");
    ProjectsPane pane(*model);
    pane.selectFirst();
    EXPECT_EQ(pane.selection(), a.id);
    pane.select(b.id);
    pane.selectFirst();
    EXPECT_EQ(pane.selection(), b.id);
    // A selection the store no longer holds shows the empty state.
    model->projects().remove(b.id);
    EXPECT_FALSE(pane.detail());
}

TEST_F(ProjectsPaneTests, CaptureSelectsTheLastProjectSavedOrNot) {
    Project a = stored("A"), b = stored("B");
    ProjectsPane pane(*model);
    pane.select(a.id);
    pane.capture();  // the name alert is cancelled
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(pane.selection(), b.id);

    alerts->script(0, "Desk");
    pane.capture();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "Desk"}));
    EXPECT_EQ(pane.selection(), model->projects().projects().back().id);
    EXPECT_FALSE(pane.detail()->project().items.empty());
}

// Projects register before the actions, in store order: of two projects on one hot key
// the first wins, the second's refusal is only logged, and both keep the combination.
TEST_F(ProjectsPaneTests, TheFirstOfTwoProjectsOnOneHotKeyWinsAndTheSecondIsOnlyLogged) {
    Project first = stored("First", 1), second = stored("Second", 1);
    ProjectsPane pane(*model);
    for (const Project& p : {first, second}) {
        pane.select(p.id);
        pane.detail()->setShortcut(KeyCombo{kKeyP, kControlOption});
    }
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"hotkey ⌃⌥P for a project refused"});
    for (const Project& p : {first, second}) {
        pane.select(p.id);
        EXPECT_EQ(pane.detail()->combo(), (KeyCombo{kKeyP, kControlOption}));
    }
    EXPECT_EQ(pane.rows()[1].caption, "1 item · ⌃⌥P");

    std::vector<std::string> opened;
    auto token = model->lastResult.subscribe([&](const std::optional<std::string>& r) { opened.push_back(r.value_or("")); });
    ASSERT_TRUE(desktop->hotKeys->press(kKeyP, kControlOption));
    loop->advance(5);
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(opened.back().find("First"), std::string::npos) << opened.back();
    for (const auto& r : opened) EXPECT_EQ(r.find("Second"), std::string::npos) << r;
}

} // namespace
} // namespace qb
