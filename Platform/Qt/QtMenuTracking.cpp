#include "Platform/Qt/QtMenuTracking.h"

#include "Platform/Support/ThreadHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace qb {

QtMenuTracking::QtMenuTracking() {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

QtMenuTracking::~QtMenuTracking() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

SubscriptionToken QtMenuTracking::observeBegin(std::function<void()> handler) { return begin_.add(std::move(handler)); }
SubscriptionToken QtMenuTracking::observeEnd(std::function<void()> handler) { return end_.add(std::move(handler)); }

bool QtMenuTracking::eventFilter(QObject* watched, QEvent* event) {
    // Every event passes here first, those posted from other threads too.
    takeOverPosted();
    // Spontaneous and synthetic show/hide both mean the menu appeared or went away. A menu is
    // counted once however often it is shown, and ends once: by hiding, or by going away while
    // shown (a refilled menu deletes its submenus; a widget being destroyed is no QMenu any
    // more by the time it hides, so it is known by its address).
    if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched)) {
        if (shown_.count(watched)) return QObject::eventFilter(watched, event);
        shown_[watched] = connect(watched, &QObject::destroyed, this, [this, watched] { ended(watched); });
        begin_.post();
    } else if (event->type() == QEvent::Hide) {
        ended(watched);
    }
    return QObject::eventFilter(watched, event);
}

void QtMenuTracking::ended(QObject* menu) {
    auto it = shown_.find(menu);
    if (it == shown_.end()) return;
    disconnect(it->second);
    shown_.erase(it);
    end_.post();
}

} // namespace qb
