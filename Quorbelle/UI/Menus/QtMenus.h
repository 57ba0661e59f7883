#pragma once
// Plain menus shown as QMenus: sections as separators with their header as a disabled line,
// toggles as checkable actions, key equivalents shown after a tab as their display text and
// never bound as Qt shortcuts (the global hot keys do that work), titles shown as written.
#include "Quorbelle/Menus/MenuPopup.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QMenu;

namespace qb {

// The title as Qt shows it verbatim: "&" would otherwise mark a mnemonic.
QString menuTitleText(const std::string& title);

// Replaces the menu's actions and submenus with the items. The old ones are deleted later,
// so that an action may rebuild the menu from its own triggered signal. The menu and its
// submenus scroll where they are taller than the screen rather than break into columns;
// lines that elide are shortened in the middle to `kElidedWidth`, whole in their tooltip.
void fillQMenu(QMenu* menu, const Menu& items);
inline constexpr int kElidedWidth = 320;

// Opens the menu from the icon that opened it (global coordinates): below, above or beside
// the icon, never over it.
void popUpFrom(QMenu* menu, const QRect& icon);

// Pops the menu up at a global position (by default the cursor's), without `exec`: the menu
// runs on the main loop. A menu still open when the next one pops up is closed first.
class QtMenuPopup : public MenuPopup {
public:
    explicit QtMenuPopup(std::function<QPoint()> position = nullptr);
    void popUpAtPointer(const Menu& menu, std::function<void()> closed) override;

private:
    std::function<QPoint()> position_;
    QPointer<QMenu> open_;
};

} // namespace qb
