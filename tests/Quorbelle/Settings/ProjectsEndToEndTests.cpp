// A project made in the "Projects" pane of the program as `main` wires it: Notes and
// Terminal in the first two zones of the laptop's grid, opened by ⌃⌥P typed on the
// simulated desktop.
#include "Platform/Sim/SimRunLoop.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/QuorbelleApp.h"
#include "Quorbelle/UI/Settings/ProjectDetailWidget.h"
#include "Quorbelle/UI/Settings/ProjectsPaneWidget.h"
#include "Quorbelle/UI/Settings/RecorderView.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/LogCapture.h"
#include "Support/QtApp.h"
#include "Support/TemporaryHome.h"
#include "WindowCore/Geometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qb {
namespace {

class ProjectsEndToEndTests : public ::testing::Test {
protected:
    ProjectsEndToEndTests() { test::ensureQtApp(); }
    ~ProjectsEndToEndTests() override {
        setKeyboardLayout(nullptr);
    }

    test::TemporaryHome home_{"quorbelle-projects"};
    test::LogCapture logs;
};

ProjectsPaneWidget* shownProjectsPane() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* pane = top->findChild<ProjectsPaneWidget*>(); pane && pane->isVisible()) return pane;
    return nullptr;
}

TEST_F(ProjectsEndToEndTests, AProjectHotKeyTypedOnTheDesktopPutsItsWindowsInTheirZones) {
    auto loop = std::make_shared<SimRunLoop>();
    auto env = makeAppEnvironment({}, loop);
    setKeyboardLayout(env.services.keyboardLayout);  // as `main` does
    AppDelegate delegate(env.services);
    SimDesktopView view(env.desktop, delegate.menuBarExtra().menu());
    view.followWindowWrites();
    view.show();
    delegate.applicationDidFinishLaunching();
    loop->advance(2);
    QCoreApplication::processEvents();
    AppModel& model = *delegate.model();
    ASSERT_TRUE(model.isTrusted.get());

    // "Projects → Edit Projects…"
    model.requestedPane = std::string("Projects");
    model.settings().show();
    QCoreApplication::processEvents();
    ProjectsPaneWidget* pane = shownProjectsPane();
    ASSERT_NE(pane, nullptr);
    pane->newButton()->click();
    ProjectDetailWidget* detail = pane->detail();
    ASSERT_NE(detail, nullptr);
    for (const QString& app : {QStringLiteral("Notes"), QStringLiteral("Terminal")}) {
        detail->fillAddAppMenu();
        QAction* entry = nullptr;
        for (QAction* a : detail->addAppMenu()->actions())
            if (a->text() == app) entry = a;
        ASSERT_TRUE(entry) << app.toStdString();
        entry->trigger();
    }
    RecorderView* shortcut = detail->shortcutRow();
    shortcut->labelButton()->click();
    QKeyEvent record(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(shortcut->labelButton(), &record);
    loop->runPending();
    ASSERT_EQ(model.projects().projects().size(), 1u);
    const Project project = model.projects().projects().front();
    ASSERT_EQ(project.items.size(), 2u);
    EXPECT_EQ(pane->captionOf(0)->text(), "2 items · ⌃⌥P");

    // Where the two zones lie, in the accessibility's coordinates (top-left origin).
    const auto displays = model.displays.get();
    const double primaryHeight = Geometry::primaryHeight(displays);
    std::map<std::string, Rect> expected;
    for (const auto& item : project.items) {
        auto target = item.placement.frame(displays);
        ASSERT_TRUE(target && target->onOwnMonitor);
        expected[item.appName] = Geometry::flipped(target->frame, primaryHeight);
    }
    ASSERT_NE(expected["Notes"], expected["Terminal"]);
    auto& ax = *env.desktop->accessibility;
    auto frameOf = [&](const std::string& title) {
        for (const auto& w : ax.listWindows())
            if (w.window.title == title) return ax.frame(w.id);
        ADD_FAILURE() << "no window " << title;
        return Rect{};
    };
    ASSERT_NE(frameOf("Shopping List"), expected["Notes"]);

    // ⌃⌥P typed into the Simulated Desktop window is the desktop's global key.
    view.activateWindow();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(&view, &press);
    for (int i = 0; i < 40; ++i) {
        loop->advance(0.25);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(frameOf("Shopping List"), expected["Notes"]);
    EXPECT_EQ(frameOf("zsh — 80×24"), expected["Terminal"]);
}

} // namespace
} // namespace qb
