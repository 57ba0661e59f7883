#include "Quorbelle/Settings/SettingsWindow.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(SettingsPanes, OrderTitlesAndSymbols) {
    struct Row {
        Pane pane;
        const char* title;
        const char* symbol;
    };
    const std::vector<Row> rows = {
        {Pane::general, "General", "gearshape"},           {Pane::grids, "Grids", "square.grid.3x2"},
        {Pane::setups, "Monitor Setups", "display.2"},     {Pane::projects, "Projects", "square.stack.3d.up"},
        {Pane::rules, "App Rules", "app.badge.checkmark"}, {Pane::shapes, "App Shapes", "rectangle.3.group"},
        {Pane::shortcuts, "Shortcuts", "keyboard"},
    };
    ASSERT_EQ(panes::allCases().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(panes::allCases()[i], rows[i].pane);
        EXPECT_EQ(panes::title(rows[i].pane), rows[i].title);
        EXPECT_EQ(panes::symbol(rows[i].pane), rows[i].symbol);
        EXPECT_EQ(panes::named(rows[i].title), rows[i].pane);
    }
    // Exactly the title: case and spaces count.
    for (const char* other : {"general", "Monitor setups", "MonitorSetups", " Grids", "Grids ", ""})
        EXPECT_FALSE(panes::named(other)) << other;
}

class SettingsWindowTest : public test::AppModelFixture {
protected:
    void SetUp() override { model = makeModel(); }
    SettingsView& view() { return *model->settings().view(); }
    SimAppWindow& window() { return *windows->latest("Quorbelle Settings"); }
    std::shared_ptr<AppModel> model;
};

TEST_F(SettingsWindowTest, FirstShowBuildsTheWindowCentredOnGrids) {
    model->settings().show();
    ASSERT_EQ(windows->madeCount(), 1u);
    const AppWindowSpec& spec = window().spec;
    EXPECT_EQ(spec.contentSize, (Size{760, 560}));
    EXPECT_TRUE(spec.closable && spec.miniaturizable && spec.resizable && spec.fullSizeContent);
    EXPECT_EQ(spec.level, 0);
    // The kept frame is taken before the window is centred.
    EXPECT_EQ(window().calls, (std::vector<std::string>{"autosave QuorbelleSettings", "center", "front"}));
    EXPECT_EQ(windows->activations, 1);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(view().pane(), Pane::grids);
    EXPECT_EQ(window().contentAs<SettingsView>().get(), &view());
}

TEST_F(SettingsWindowTest, ARequestBeforeTheFirstShowIsTakenWhenTheViewAppears) {
    model->requestedPane = std::string("Monitor Setups");
    model->settings().show();
    EXPECT_EQ(view().pane(), Pane::setups);
    EXPECT_FALSE(model->requestedPane.get());
}

TEST_F(SettingsWindowTest, ARequestOnAHiddenWindowSelectsItsPane) {
    model->settings().show();
    view().select(Pane::general);
    window().userClose();
    EXPECT_FALSE(window().isVisible());
    model->requestedPane = std::string("Projects");
    EXPECT_EQ(view().pane(), Pane::projects);
    EXPECT_FALSE(model->requestedPane.get());
    model->settings().show();
    EXPECT_EQ(windows->madeCount(), 1u);  // the same window, shown again
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(view().pane(), Pane::projects);
    EXPECT_EQ(window().orderFrontCount, 2);
}

TEST_F(SettingsWindowTest, ARequestNamingNoPaneKeepsTheSelectionAndIsCleared) {
    model->settings().show();
    view().select(Pane::shapes);
    for (const char* request : {"projects", "App rules", "Settings", ""}) {
        model->requestedPane = std::string(request);
        EXPECT_EQ(view().pane(), Pane::shapes) << request;
        EXPECT_FALSE(model->requestedPane.get()) << request;
    }
    // Before the first show as well.
    auto other = makeModel();
    other->requestedPane = std::string("grids");
    other->settings().show();
    EXPECT_EQ(other->settings().view()->pane(), Pane::grids);
    EXPECT_FALSE(other->requestedPane.get());
}

TEST_F(SettingsWindowTest, TheSamePaneRequestedTwiceWithASwitchBetweenIsSelectedAgain) {
    model->settings().show();
    int changes = 0;
    auto token = view().changed.subscribe([&] { ++changes; });
    model->requestedPane = std::string("Shortcuts");
    EXPECT_EQ(view().pane(), Pane::shortcuts);
    view().select(Pane::general);
    model->requestedPane = std::string("Shortcuts");
    EXPECT_EQ(view().pane(), Pane::shortcuts);
    EXPECT_EQ(changes, 3);
    // A plain show after the menu cleared the request changes nothing.
    model->requestedPane = std::nullopt;
    model->settings().show();
    EXPECT_EQ(view().pane(), Pane::shortcuts);
}

TEST_F(SettingsWindowTest, ClosingHidesTheWindowAndKeepsThePane) {
    model->settings().show();
    view().select(Pane::rules);
    window().userClose();
    EXPECT_FALSE(window().isVisible());
    model->settings().show();
    EXPECT_EQ(windows->madeCount(), 1u);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(view().pane(), Pane::rules);
    // Built once: the second show only brings it to the front.
    EXPECT_EQ(window().calls, (std::vector<std::string>{"autosave QuorbelleSettings", "center", "front", "front"}));
}

} // namespace
} // namespace qb
