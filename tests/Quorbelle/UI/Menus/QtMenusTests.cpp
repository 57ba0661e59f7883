// Plain menus as QMenus: header lines, check marks, key equivalents shown but never bound,
// "&" shown as written, and the pop-up at a position returning after the choice acted.
#include "Platform/Sim/SimKeyboardLayout.h"
#include "Quorbelle/UI/Menus/QtMenus.h"
#include "Support/QtApp.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

struct Line {
    QString text;
    bool separator, enabled, checkable, checked, submenu;
    bool operator==(const Line&) const = default;
    friend void PrintTo(const Line& l, std::ostream* os) {
        *os << '"' << l.text.toStdString() << '"' << (l.separator ? " sep" : "") << (l.enabled ? " enabled" : "")
            << (l.checkable ? " checkable" : "") << (l.checked ? " checked" : "") << (l.submenu ? " submenu" : "");
    }
};

std::vector<Line> linesOf(QMenu& menu) {
    std::vector<Line> lines;
    for (QAction* a : menu.actions())
        lines.push_back({a->text(), a->isSeparator(), a->isEnabled(), a->isCheckable(), a->isChecked(), a->menu() != nullptr});
    return lines;
}

TEST(QtMenusTests, ItemsBecomeActionsAsTheyShow) {
    test::ensureQtApp();
    setKeyboardLayout(std::make_shared<SimKeyboardLayout>());
    int chosen = 0;
    std::vector<bool> proposed;
    Menu items{MenuItem::button("Save & Quit", [&] { ++chosen; }, KeyCombo{12, 0x100}),
               MenuItem::section("Zones — Halves", {MenuItem::button("Left", [] {}, KeyCombo{18, 0x1800})}),
               MenuItem::toggle("Focus Mode", true, [&](bool v) { proposed.push_back(v); }),
               MenuItem::submenu("Grid", {MenuItem::text("inner")}), MenuItem::button("Off", [] {}, std::nullopt, false)};
    QMenu menu;
    fillQMenu(&menu, items);
    std::vector<Line> expected{
        {"Save && Quit\t⌘Q", false, true, false, false, false},
        {"", true, true, false, false, false},
        {"Zones — Halves", false, false, false, false, false},
        {"Left\t⌃⌥1", false, true, false, false, false},
        {"", true, true, false, false, false},
        {"Focus Mode", false, true, true, true, false},
        {"Grid", false, true, false, false, true},
        {"Off", false, false, false, false, false},
    };
    EXPECT_EQ(linesOf(menu), expected);
    for (QAction* a : menu.actions()) EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    ASSERT_EQ(linesOf(*menu.actions()[6]->menu()).size(), 1u);

    menu.actions()[0]->trigger();
    menu.actions()[5]->trigger();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(proposed, std::vector<bool>{false});  // the opposite of the shown check mark

    // Filling again replaces everything, and the old actions go once events run.
    QPointer<QAction> old = menu.actions()[0];
    fillQMenu(&menu, {MenuItem::text("Only")});
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "Only");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    setKeyboardLayout(nullptr);
}

// The menu runs on the main loop: popping it up returns while it shows, and its `closed`
// follows the chosen item's action.
TEST(QtMenusTests, PopUpReturnsWhileTheMenuShowsAndClosedFollowsTheChosenItem) {
    test::ensureQtApp();
    std::vector<std::string> events;
    QtMenuPopup popup([] { return QPoint(40, 50); });
    popup.popUpAtPointer({MenuItem::text("Line"), MenuItem::button("Pick", [&] { events.push_back("chosen"); })},
                         [&] { events.push_back("closed"); });
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(shown->pos(), QPoint(40, 50));
    QPointer<QMenu> menu = shown;
    QAction* pick = nullptr;
    for (QAction* a : shown->actions())
        if (a->text() == "Pick") pick = a;
    ASSERT_NE(pick, nullptr);
    // As a click does: the menu hides, then the item acts.
    shown->close();
    pick->trigger();
    for (int i = 0; i < 10 && events.size() < 2; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"chosen", "closed"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

// A menu still open when the next pops up is closed first, with its own `closed`.
TEST(QtMenusTests, TheNextMenuClosesTheOneStillOpen) {
    test::ensureQtApp();
    int firstClosed = 0;
    QtMenuPopup popup([] { return QPoint(40, 50); });
    popup.popUpAtPointer({MenuItem::text("One")}, [&] { ++firstClosed; });
    QPointer<QMenu> first = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_FALSE(first.isNull());
    popup.popUpAtPointer({MenuItem::text("Two")}, nullptr);
    for (int i = 0; i < 10 && firstClosed == 0; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(firstClosed, 1);
    auto* second = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    second->close();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace
} // namespace qb
