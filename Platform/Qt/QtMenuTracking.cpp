#include "Platform/Qt/QtMenuTracking.h"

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

SubscriptionToken QtMenuTracking::observeBegin(std::function<void()> handler) { return add(true, std::move(handler)); }
SubscriptionToken QtMenuTracking::observeEnd(std::function<void()> handler) { return add(false, std::move(handler)); }

SubscriptionToken QtMenuTracking::add(bool begin, std::function<void()> handler) {
    int id = state_->next++;
    state_->handlers[id] = {begin, std::move(handler)};
    std::weak_ptr<State> weak = state_;
    return std::make_unique<Subscription>([weak, id] {
        if (auto s = weak.lock()) s->handlers.erase(id);
    });
}

void QtMenuTracking::post(bool begin) {
    auto copy = state_->handlers;
    for (auto& [id, h] : copy)
        if (h.first == begin && state_->handlers.count(id)) h.second();
}

bool QtMenuTracking::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QMenu*>(watched)) {
        // Spontaneous and synthetic show/hide both mean the menu appeared or went away.
        post(event->type() == QEvent::Show);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qb
