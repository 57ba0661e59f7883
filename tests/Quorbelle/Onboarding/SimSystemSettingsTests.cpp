// The simulated system's side of access: the desktop's start options, its Accessibility
// switch, and the settings pages that open in the desktop's own window.
#include "Platform/Sim/SimOpener.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimSystemSettings.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimSystemMenu.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/QtApp.h"
#include "WindowCore/AccessibilityPermission.h"

#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace qb {
namespace {

class SimSystemSettingsTests : public ::testing::Test {
protected:
    bool works() { return AccessibilityPermission::probe(*desktop->accessibility, *desktop->workspace); }
    bool trusted() { return AccessibilityPermission::isTrusted(*desktop->accessibility); }

    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimulatedDesktopParts> desktop = makeSimulatedDesktop(loop);
};

TEST_F(SimSystemSettingsTests, TheStartOptionsSetTheProgramsAccess) {
    struct Case {
        std::vector<std::string> arguments;
        bool known, trusted, works;
    };
    const std::vector<Case> cases = {
        {{}, true, true, true},
        {{"--access=missing"}, true, false, false},
        {{"--access=stale"}, true, true, false},  // listed, but not honoured: add it again
        {{"-animateMoves", "<false/>", "--access=granted"}, true, true, true},
        {{"--access=sometimes"}, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments.back());
        desktop = makeSimulatedDesktop(loop);
        EXPECT_EQ(desktop->applyStartOptions(c.arguments), c.known);
        EXPECT_EQ(trusted(), c.trusted);
        EXPECT_EQ(works(), c.works);
    }
}

TEST_F(SimSystemSettingsTests, TheSwitchGrantsAndRemovingTheProgramMendsAStaleGrant) {
    auto& settings = *desktop->systemSettings;
    desktop->applyStartOptions({"--access=missing"});
    EXPECT_FALSE(settings.accessAllowed());
    settings.setAccessAllowed(true);
    EXPECT_TRUE(works());

    desktop->applyStartOptions({"--access=stale"});
    EXPECT_TRUE(settings.accessAllowed());
    EXPECT_FALSE(works());
    settings.setAccessAllowed(true);  // on already: still not honoured
    EXPECT_FALSE(works());
    settings.setAccessAllowed(false);
    EXPECT_FALSE(trusted());
    settings.setAccessAllowed(true);
    EXPECT_TRUE(works());
}

TEST_F(SimSystemSettingsTests, SettingsPagesStayOnTheDesktopAndEverythingElseGoesToTheMachine) {
    auto machine = std::make_shared<SimOpener>();
    SimSystemOpener opener(machine, desktop->systemSettings);
    const std::string page = AccessibilityPermission::settingsURL();
    EXPECT_TRUE(opener.openURL(page));
    EXPECT_TRUE(opener.openURL("https://example.org/"));
    opener.revealInFileManager({"/opt/Quorbelle"});
    EXPECT_EQ(desktop->systemSettings->opened(), std::vector<std::string>{page});
    EXPECT_EQ(machine->openedURLs, std::vector<std::string>{"https://example.org/"});
    EXPECT_EQ(machine->revealed.size(), 1u);
}

class SimSystemMenuTests : public SimSystemSettingsTests {
protected:
    SimSystemMenuTests() {
        view.resize(1280, 560);
        view.show();
    }
    void click(Point p) {
        QPointF local(p.x, p.y);
        QMouseEvent press(QEvent::MouseButtonPress, local, view.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
    }
    QApplication& app = test::ensureQtApp();
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    SimDesktopView view{desktop, menu.get()};
};

TEST_F(SimSystemMenuTests, TheMenuBarsSystemItemHoldsTheAccessSwitch) {
    auto bar = view.scene().menuBar();
    ASSERT_TRUE(bar);
    // Its own item, left of the program's, and clear of it.
    EXPECT_LT(bar->system.maxX(), bar->item.x() + 1);
    EXPECT_FALSE(bar->system.intersects(bar->item));
    click(bar->system.center());
    auto* system = dynamic_cast<SimSystemMenu*>(view.systemMenu());
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isVisible());
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(system->accessSwitch()->isChecked());

    system->accessSwitch()->trigger();  // switched off
    EXPECT_FALSE(trusted());
    system->hide();
    // The switch shows the list as it is whenever the menu opens.
    desktop->systemSettings->setAccessAllowed(true);
    view.openSystemMenu();
    EXPECT_TRUE(system->accessSwitch()->isChecked());
    system->hide();
}

TEST_F(SimSystemMenuTests, OpeningTheAccessibilityPageShowsTheSwitchOnTheDesktop) {
    EXPECT_FALSE(view.systemMenu()->isVisible());
    desktop->systemSettings->open(AccessibilityPermission::settingsURL());
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.systemMenu()->isVisible());
    view.systemMenu()->hide();
}

} // namespace
} // namespace qb
