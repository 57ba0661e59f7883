#pragma once
// Menu tracking for every QMenu of the process: a menu that shows begins tracking, one
// that hides ends it. Submenus count on their own, like nested menus on other systems.
#include "Platform/MenuTracking.h"
#include "Platform/Support/ObserverList.h"

#include <QObject>

#include <map>

namespace qb {

class QtMenuTracking : public QObject, public MenuTracking {
    Q_OBJECT
public:
    // Installs an application-wide event filter; needs a QApplication.
    QtMenuTracking();
    ~QtMenuTracking() override;

    SubscriptionToken observeBegin(std::function<void()> handler) override;
    SubscriptionToken observeEnd(std::function<void()> handler) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ended(QObject* menu);

    // The menus shown now, with the connection that tells of their destruction.
    std::map<QObject*, QMetaObject::Connection> shown_;
    ObserverList<> begin_;
    ObserverList<> end_;
};

} // namespace qb
