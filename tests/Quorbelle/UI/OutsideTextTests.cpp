// Names other programs choose (an application's name, a monitor's, a grid's, a result that
// names them) show as written wherever the program shows them: Qt guesses rich text in
// tooltips and in labels left to guess, and markup there would draw a heading, a link or a
// picture read from a path the other program chose.
#include "Platform/Qt/QtAppWindows.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/Editor/GridEditorWindow.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/Menus/MenuContent.h"
#include "Quorbelle/Onboarding/OnboardingWindow.h"
#include "Quorbelle/Settings/SettingsWindow.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/Menus/QtMenus.h"
#include "Quorbelle/UI/QuorbelleApp.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/QtApp.h"
#include "Support/ShownTexts.h"
#include "Support/TemporaryHome.h"
#include "WindowCore/AppRules.h"
#include "WindowCore/MonitorRegistry.h"
#include "WindowCore/Projects.h"

#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qb {
namespace {

// A name as a hostile client sets it: a heading, a link and a local picture. Drawn as rich
// text, "Loud" would show without the tags around it.
const std::string kMarkup =
    "<h1 style=\"color:red\">Loud</h1><a href=\"https://example.com\">Link</a><img src=\"/usr/share/pixmaps/x.png\">";

// Every place that shows the loud word shows the tag before it too.
::testing::AssertionResult showsMarkupAsWritten(const test::ShownText& shown) {
    for (size_t at = shown.text.find("Loud"); at != std::string::npos; at = shown.text.find("Loud", at + 1))
        if (at < 2 || shown.text.compare(at - 2, 2, "\">") != 0)
            return ::testing::AssertionFailure() << shown.where << " shows markup as rich text: " << shown.text;
    return ::testing::AssertionSuccess();
}

class OutsideTextTests : public ::testing::Test {
protected:
    OutsideTextTests() { test::ensureQtApp(); }
    ~OutsideTextTests() override {
        delegate.reset();
        setKeyboardLayout(nullptr);
    }

    void launch() {
        env = makeAppEnvironment({}, loop);
        setKeyboardLayout(env.services.keyboardLayout);
        delegate = std::make_unique<AppDelegate>(env.services);
        delegate->applicationDidFinishLaunching();
        loop->runPending();
    }
    AppModel& model() { return *delegate->model(); }
    static QWidget* widgetOf(AppWindow* window) {
        auto* qt = dynamic_cast<QtAppWindow*>(window);
        return qt ? qt->widget() : nullptr;
    }

    test::TemporaryHome home{"quorbelle-outside-text"};
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    AppEnvironment env;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(OutsideTextTests, MarkupInNamesFromOtherProgramsShowsAsWrittenInMenusTooltipsAndPanes) {
    launch();
    model().animateMoves = false;
    // An application named with markup, its window in front, on a monitor named so, with a
    // grid of that name; the last result names it too.
    constexpr int kPid = 4242;
    env.desktop->workspace->addApplication(RunningApplication{kPid, "com.example.markup", kMarkup});
    env.desktop->accessibility->addApplication(kPid);
    env.desktop->accessibility->addWindow(kPid, SimWindow{.title = kMarkup, .frame = Rect(100, 100, 600, 400)});
    ASSERT_TRUE(env.desktop->workspace->activate(kPid));
    loop->advance(1);
    const Display display = model().displays->at(0);
    model().watcher().registry().setNickname(kMarkup, display.monitorID);
    GridSpec grid = model().grids().grid(display);
    grid.id = "markup-grid";
    grid.name = kMarkup;
    ASSERT_TRUE(model().grids().saveCustom(grid));
    ASSERT_TRUE(model().grids().assign(grid.id, display.monitorID));
    model().lastResult = "Zone 1 → " + kMarkup;
    // A rule and a project item for that application, under its name.
    AppRule rule;
    rule.id = UUID::make(*env.services.uuids);
    rule.bundleID = "com.example.markup";
    rule.appName = kMarkup;
    rule.monitorID = display.monitorID;
    rule.grid = grid;
    rule.cells = grid.zones().front().cells;
    rule.zoneName = kMarkup;
    model().rules().upsert(rule);
    model().projects().upsert(Project::make(
        *env.services.uuids, "Morning",
        {ProjectItem::make(*env.services.uuids, ProjectItem::Kind::app, "com.example.markup", kMarkup, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, model().defaultPlacement(0))}));
    model().changed.notify();
    loop->advance(1);
    auto entry = model().menuTargetEntry();
    ASSERT_TRUE(entry && entry->app.localizedName == kMarkup) << "the window in front is the markup one";

    std::vector<test::ShownText> texts;
    auto collect = [&](const QWidget* root) {
        auto more = test::shownTexts({root});
        texts.insert(texts.end(), more.begin(), more.end());
    };
    // The menu, as the tray and the menu at the pointer fill it.
    MenuContent content(model());
    QMenu menu;
    fillQMenu(&menu, content.body());
    collect(&menu);
    // Every pane of the settings window.
    model().settings().show();
    QApplication::processEvents();
    QWidget* settings = widgetOf(model().settings().window());
    ASSERT_NE(settings, nullptr);
    auto* panes = settings->findChild<SettingsWindowWidget*>();
    ASSERT_NE(panes, nullptr);
    for (int row = 0; row < panes->sidebar()->count(); ++row) {
        panes->sidebar()->setCurrentRow(row);
        QApplication::processEvents();
        collect(settings);
    }
    // The grid editor of the monitor.
    model().gridEditor().show(display);
    QApplication::processEvents();
    QWidget* editor = widgetOf(model().gridEditor().window());
    ASSERT_NE(editor, nullptr);
    collect(editor);
    // And every other window the program shows (the onboarding's among them).
    model().onboarding().show();
    QApplication::processEvents();
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != settings && window != editor) collect(window);

    size_t whole = 0;
    for (const auto& shown : texts) {
        EXPECT_TRUE(showsMarkupAsWritten(shown));
        if (shown.text.find(kMarkup) != std::string::npos) ++whole;
    }
    // The menu's tooltips among them: the line naming the window's application and monitor,
    // and the last result, each whole.
    auto tooltipWith = [&](const std::string& start) {
        return std::any_of(texts.begin(), texts.end(), [&](const test::ShownText& t) {
            return t.where.find("tooltip") != std::string::npos && t.text.rfind(start, 0) == 0 &&
                   t.text.find(kMarkup) != std::string::npos;
        });
    };
    EXPECT_TRUE(tooltipWith("Arrange "));
    EXPECT_TRUE(tooltipWith("Zone 1 → "));
    EXPECT_GE(whole, 4u) << "the markup shows whole in the menu and the panes";
    // The toast paints its line as plain text: it is handed the result as written.
    loop->runPending();
    EXPECT_EQ(model().toasts().state().text(), "Zone 1 → " + kMarkup);
}

} // namespace
} // namespace qb
