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
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QMenu*>(watched)) {
        // Spontaneous and synthetic show/hide both mean the menu appeared or went away.
        if (event->type() == QEvent::Show) begin_.post();
        else end_.post();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qb
