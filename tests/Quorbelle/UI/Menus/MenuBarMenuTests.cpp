// The menu-bar menu as a QMenu: filled from the model when it opens, refilled while open only
// when the computed items change, and shown from the simulated desktop's menu-bar icon.
#include "Quorbelle/UI/Menus/MenuBarMenu.h"
#include "Quorbelle/UI/Menus/QtMenus.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"
#include "Support/ToolTips.h"

#include <QAction>
#include <QMenu>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QPointer>

#include <QStyle>

#include <gtest/gtest.h>

namespace qb {
namespace {

class MenuBarMenuTests : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
        menu = makeMenuBarMenu(model, [this] { ++quits; });
        adapter = menu->findChild<MenuBarMenu*>();
        ASSERT_NE(adapter, nullptr);
    }
    void TearDown() override {
        if (menu) menu->hide();
        menu.reset();
    }
    QAction* action(const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    QStringList texts() {
        QStringList out;
        for (QAction* a : menu->actions()) out << a->text();
        return out;
    }

    std::unique_ptr<QMenu> menu;
    MenuBarMenu* adapter = nullptr;
    int quits = 0;
};

TEST_F(MenuBarMenuTests, SectionsChecksAndKeysAsTheModelSays) {
    QString arrangeKey = QString::fromStdString(model->shortcuts().effectiveCombo(ShortcutAction::arrange)->displayText());
    QAction* arrange = action("Arrange Windows on This Screen…\t" + arrangeKey);
    ASSERT_NE(arrange, nullptr);
    // A group that opens as a submenu: its header is the submenu's title.
    QAction* rules = action("App Rules");
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->menu(), nullptr);
    EXPECT_TRUE(rules->isEnabled());
    // "&" is shown, not taken as a mnemonic.
    QAction* restore = nullptr;
    ASSERT_NE(action("Restore"), nullptr);
    ASSERT_NE(action("Restore")->menu(), nullptr);
    for (QAction* a : action("Restore")->menu()->actions())
        if (a->text() == "Restore After Sleep && Replug") restore = a;
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(restore->isCheckable());
    EXPECT_TRUE(restore->isChecked());
    // Key equivalents are shown only: the global hot keys do the work.
    for (QAction* a : menu->actions()) EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();

    restore->trigger();
    EXPECT_FALSE(model->autoRestore.get());
    action("Quit Quorbelle\t⌘Q")->trigger();
    EXPECT_EQ(quits, 1);
}

// A long name in the last result does not widen the menu: the line is shortened in the
// middle, keeping its end, and shows whole on hover; the menu scrolls rather than break into
// columns where the screen is short.
TEST_F(MenuBarMenuTests, ALongResultDoesNotWidenTheMenuAndTheMenuStaysInOneColumn) {
    model->lastResult = "Saved project “Desk” · 4 windows";
    adapter->rebuild();
    const int width = menu->sizeHint().width();
    const std::string whole = "Saved project “" + std::string(150, 'L') + "” · 4 windows";
    model->lastResult = whole;
    adapter->rebuild();
    EXPECT_LE(menu->sizeHint().width(), std::max(width, kElidedWidth + 120));
    QAction* line = nullptr;
    for (QAction* a : menu->actions())
        if (test::shownToolTip(a->toolTip()).toStdString() == whole) line = a;
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().contains(QChar(0x2026)));
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("· 4 windows")));
    EXPECT_TRUE(menu->toolTipsVisible());
    EXPECT_EQ(menu->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, menu.get()), 1);
    for (QAction* a : menu->actions())
        if (a->menu()) EXPECT_EQ(a->menu()->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, a->menu()), 1);
}

// Fifty projects and thirty grids with long names: their submenus stay as narrow as the main
// menu's own shortened lines, each name whole on hover, and open beside the menu, not over it.
TEST_F(MenuBarMenuTests, SubmenusOfLongNamesStayNarrowAndBesideTheMenu) {
    auto longName = [](const char* what, int n) {
        return std::string(what) + " " + std::to_string(n) +
               " for the enterprise resource planning rollout across every regional office abroad";
    };
    for (int n = 0; n < 50; ++n) model->projects().upsert(Project::make(*uuids, longName("Project", n), {}));
    for (int n = 0; n < 30; ++n) {
        GridSpec grid;
        grid.id = "long-" + std::to_string(n);
        grid.name = longName("Grid", n);
        grid.family = "Custom";
        grid.columns = {1, 1};
        grid.rows = {1};
        model->grids().saveCustom(grid);
    }
    ASSERT_GE(longName("Project", 0).size(), 85u);
    adapter->rebuild();
    auto submenu = [](QMenu* in, const QString& title) -> QMenu* {
        for (QAction* a : in->actions())
            if (a->menu() && a->text() == title) return a->menu();
        return nullptr;
    };
    QMenu* projects = submenu(menu.get(), "Projects");
    QMenu* grid = submenu(menu.get(), "Grid");
    ASSERT_NE(projects, nullptr);
    ASSERT_NE(grid, nullptr);
    QMenu* custom = submenu(grid, "Custom");
    ASSERT_NE(custom, nullptr);
    struct Case {
        QMenu* shown;
        std::string first;
    };
    for (const Case& c : {Case{projects, longName("Project", 0)}, Case{custom, longName("Grid", 0)}}) {
        SCOPED_TRACE(c.first);
        EXPECT_LE(c.shown->sizeHint().width(), kElidedWidth + 120);
        QAction* line = nullptr;
        for (QAction* a : c.shown->actions())
            if (test::shownToolTip(a->toolTip()).toStdString() == c.first) line = a;
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->text().contains(QChar(0x2026))) << line->text().toStdString();
    }

    // The menu opens at the right edge of the screen, as from the grid button; a submenu opens
    // to its side and leaves the menu's items in view.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    menu->popup(QPoint(screen.right() - menu->sizeHint().width(), screen.top()));
    ASSERT_TRUE(menu->isVisible());
    for (const QString& title : {QStringLiteral("Projects"), QStringLiteral("Grid")}) {
        SCOPED_TRACE(title.toStdString());
        QMenu* shown = submenu(menu.get(), title);  // the menu was filled again as it opened
        ASSERT_NE(shown, nullptr);
        menu->setActiveAction(shown->menuAction());
        QCoreApplication::processEvents();
        ASSERT_TRUE(shown->isVisible());
        EXPECT_FALSE(shown->geometry().intersects(menu->geometry()))
            << shown->geometry().x() << "+" << shown->geometry().width() << " over " << menu->geometry().x();
        shown->hide();
    }
    menu->hide();
}

// From a menu at the screen's right edge, Grid opens to the left; its Custom submenu goes on
// to the left rather than open back over the menu.
TEST_F(MenuBarMenuTests, ASubmenuOfASubmenuOpensAwayFromTheMenu) {
    for (int n = 0; n < 3; ++n) {
        GridSpec grid;
        grid.id = "short-" + std::to_string(n);
        grid.name = "G" + std::to_string(n);
        grid.family = "Custom";
        grid.columns = {1, 1};
        grid.rows = {1};
        model->grids().saveCustom(grid);
    }
    adapter->rebuild();
    auto submenu = [](QMenu* in, const QString& title) -> QMenu* {
        for (QAction* a : in->actions())
            if (a->menu() && a->text() == title) return a->menu();
        return nullptr;
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    menu->popup(QPoint(screen.right() - menu->sizeHint().width(), screen.top()));
    ASSERT_TRUE(menu->isVisible());
    QMenu* grid = submenu(menu.get(), "Grid");
    ASSERT_NE(grid, nullptr);
    menu->setActiveAction(grid->menuAction());
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_LT(grid->geometry().right(), menu->geometry().left());  // opened to the left
    QMenu* custom = submenu(grid, "Custom");
    ASSERT_NE(custom, nullptr);
    // Room on both sides of Grid: the toolkit alone would take the right, over the menu.
    ASSERT_GE(grid->geometry().left() - screen.left(), custom->sizeHint().width());
    ASSERT_LE(grid->geometry().right() + custom->sizeHint().width(), screen.right());
    grid->setActiveAction(custom->menuAction());
    QCoreApplication::processEvents();
    ASSERT_TRUE(custom->isVisible());
    EXPECT_FALSE(custom->geometry().intersects(menu->geometry()))
        << custom->geometry().x() << "+" << custom->geometry().width() << " over " << menu->geometry().x();
    EXPECT_FALSE(custom->geometry().intersects(grid->geometry()));
    EXPECT_LE(custom->geometry().right(), grid->geometry().left());
    custom->hide();
    grid->hide();
    menu->hide();
}

TEST_F(MenuBarMenuTests, RebuiltOnOpeningAndOnlyChangedWhileOpen) {
    int fills = adapter->fillCount();
    model->lastResult = "Moved · Halves";  // closed: nothing happens yet
    EXPECT_EQ(adapter->fillCount(), fills);
    EXPECT_FALSE(texts().contains("Moved · Halves"));

    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(adapter->fillCount(), fills + 1);
    EXPECT_TRUE(texts().contains("Moved · Halves"));

    // Menu tracking begins: the content is computed again after the focus tracker's turn; a
    // store changed without notification shows then.
    model->shapes().setShape(AppShape::canvas, "com.apple.Notes");
    menus->beginTracking();
    QCoreApplication::processEvents();
    EXPECT_EQ(adapter->fillCount(), fills + 2);
    EXPECT_NE(action("Shape: Canvas"), nullptr);

    // The access poll's notification changes nothing: the same actions stay.
    QPointer<QAction> first = menu->actions()[0];
    model->isTrusted = true;
    QCoreApplication::processEvents();
    EXPECT_EQ(adapter->fillCount(), fills + 2);
    EXPECT_EQ(menu->actions()[0], first.data());

    model->lastResult = "Centred";
    EXPECT_EQ(adapter->fillCount(), fills + 3);
    EXPECT_TRUE(texts().contains("Centred"));
    EXPECT_FALSE(texts().contains("Moved · Halves"));
    menus->endTracking();
}

TEST_F(MenuBarMenuTests, TheDesktopViewsMenuBarIconShowsIt) {
    SimDesktopView view(desktop, menu.get());
    view.resize(1280, 560);
    view.show();
    auto bar = view.scene().menuBar();
    ASSERT_TRUE(bar);
    QPointF local(bar->icon.center().x, bar->icon.center().y);
    QMouseEvent press(QEvent::MouseButtonPress, local, view.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, view.mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &release);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(texts().contains("Quit Quorbelle\t⌘Q"));
    bool hasGrid = false;
    for (QAction* a : menu->actions()) hasGrid |= a->menu() && a->text() == "Grid";
    EXPECT_TRUE(hasGrid);
    menu->hide();
    view.hide();
}

} // namespace
} // namespace qb
