#include "Quorbelle/UI/Menus/QtMenus.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace qb {

QString menuTitleText(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

namespace {

QString actionText(const MenuItem& item) {
    QString text = menuTitleText(item.title);
    if (item.key)
        text += QLatin1Char('\t') + QString::fromStdString(item.keyText.empty() ? item.key->displayText() : item.keyText);
    return text;
}

} // namespace

void fillQMenu(QMenu* menu, const Menu& items) {
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        if (old->parent() == menu) old->deleteLater();
        if (QMenu* sub = old->menu(); sub && sub->parent() == menu) sub->deleteLater();
    }
    for (const MenuItem& item : flattenSections(items)) {
        switch (item.kind) {
        case MenuItem::Kind::separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::submenu: {
            auto* sub = new QMenu(menuTitleText(item.title), menu);
            fillQMenu(sub, item.items);
            sub->setEnabled(item.enabled);
            menu->addMenu(sub);
            break;
        }
        case MenuItem::Kind::section:  // flattened above
            break;
        case MenuItem::Kind::text:
        case MenuItem::Kind::button:
        case MenuItem::Kind::toggle: {
            auto* action = new QAction(actionText(item), menu);
            action->setEnabled(item.kind != MenuItem::Kind::text && item.enabled);
            if (item.kind == MenuItem::Kind::toggle) {
                action->setCheckable(true);
                action->setChecked(item.checked);
            }
            if (item.kind != MenuItem::Kind::text) {
                // The item is copied: the action outlives the menu value it came from.
                QObject::connect(action, &QAction::triggered, action, [item] { item.choose(); });
            }
            menu->addAction(action);
            break;
        }
        }
    }
}

QtMenuPopup::QtMenuPopup(std::function<QPoint()> position) : position_(std::move(position)) {}

void QtMenuPopup::popUpAtPointer(const Menu& items) {
    QMenu menu;
    fillQMenu(&menu, items);
    menu.exec(position_ ? position_() : QCursor::pos());
}

} // namespace qb
