#pragma once
// The menu-bar menu as a QMenu. Its items are computed from the model when the menu opens,
// and again once menu tracking has begun (the focus tracker fixes the menu target then);
// while the menu is open a model change that alters the computed items refills it, and a
// change that leaves them as they are touches nothing (the access poll notifies every few
// seconds).
#include "Quorbelle/Menus/MenuContent.h"
#include "Platform/Subscription.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace qb {

class AppModel;

class MenuBarMenu : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the menu it fills.
    MenuBarMenu(QMenu* menu, std::shared_ptr<AppModel> model, std::function<void()> quit);

    // Computes the items and fills the menu with them, whatever was shown.
    void rebuild();
    // Computes the items and refills the menu only when they differ from those shown.
    void refresh();

    const Menu& shown() const { return shown_; }
    int fillCount() const { return fills_; }

private:
    QPointer<QMenu> menu_;
    std::shared_ptr<AppModel> model_;
    MenuContent content_;
    Menu shown_;
    int fills_ = 0;
    SubscriptionToken changed_;
    SubscriptionToken tracking_;
};

// The program's menu: a QMenu with its MenuBarMenu, filled once at once.
std::unique_ptr<QMenu> makeMenuBarMenu(std::shared_ptr<AppModel> model, std::function<void()> quit);

} // namespace qb
