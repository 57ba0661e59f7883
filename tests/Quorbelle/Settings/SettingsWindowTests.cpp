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
    test::RecordingWindow& window() { return *windows->made.at(0); }
    std::shared_ptr<AppModel> model;
};

TEST_F(SettingsWindowTest, FirstShowBuildsTheWindowCentredOnGrids) {
    model->settings().show();
    ASSERT_EQ(windows->made.size(), 1u);
    EXPECT_EQ(window().contentSize, (Size{760, 560}));
    EXPECT_EQ(window().traits, (WindowTraits{true, true, true, true, true}));
    // The kept frame is taken before the window is centred.
    EXPECT_EQ(windows->log, (std::vector<std::string>{"make settings 760x560", "title Quorbelle Settings",
                                                      "autosave QuorbelleSettings", "center", "front"}));
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(view().pane(), Pane::grids);
    EXPECT_EQ(windows->settingsRoot, &view());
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
    window().close();
    EXPECT_FALSE(window().visible);
    model->requestedPane = std::string("Projects");
    EXPECT_EQ(view().pane(), Pane::projects);
    EXPECT_FALSE(model->requestedPane.get());
    model->settings().show();
    EXPECT_EQ(windows->made.size(), 1u);  // the same window, shown again
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(view().pane(), Pane::projects);
    EXPECT_EQ(window().fronted, 2);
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
    window().close();
    model->settings().show();
    EXPECT_EQ(windows->made.size(), 1u);
    EXPECT_EQ(view().pane(), Pane::rules);
    // Built once: the second show only brings it to the front.
    EXPECT_EQ(windows->log.back(), "front");
    EXPECT_EQ(std::count(windows->log.begin(), windows->log.end(), "center"), 1);
}

TEST(FrameAutosaveText, RoundTripsWholeFramesAndRefusesAnythingElse) {
    EXPECT_EQ(frameAutosaveText(Rect(120.4, -30.6, 760, 560)), "120 -31 760 560");
    EXPECT_EQ(parseFrameAutosaveText("120 -31 760 560"), Rect(120, -31, 760, 560));
    for (const char* bad : {"", "1 2 3", "1 2 3 4 5", "1 2 0 4", "1 2 3 -4", "a b c d", "1 2 nan 4", "1 2 inf 4"})
        EXPECT_FALSE(parseFrameAutosaveText(bad)) << bad;
}

} // namespace
} // namespace qb
