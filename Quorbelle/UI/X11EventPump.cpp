#include "Quorbelle/UI/X11EventPump.h"

#include "Platform/X11/X11Connection.h"
#include "WindowCore/Logger.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

namespace qb {

X11EventPump::X11EventPump(std::shared_ptr<X11Connection> connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    notifier_ = new QSocketNotifier(connection_->fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11EventPump::pump);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11EventPump::pump);
    // Queued, so it runs on this loop's thread whichever thread asks.
    QPointer<X11EventPump> self(this);
    connection_->setWakeHandler([self] {
        if (self) QMetaObject::invokeMethod(self.data(), &X11EventPump::pump, Qt::QueuedConnection);
    });
    connection_->flush();
}

X11EventPump::~X11EventPump() { connection_->setWakeHandler(nullptr); }

void X11EventPump::pump() {
    if (connection_->isBroken()) {
        if (reportedBroken_) return;
        reportedBroken_ = true;
        notifier_->setEnabled(false);
        log::error("x11: the connection to " + connection_->displayName() + " is lost");
        QCoreApplication::exit(1);
        return;
    }
    connection_->dispatchEvents();
    connection_->flush();
}

} // namespace qb
