#include "Quorbelle/UI/X11EventPump.h"

#include "Platform/Support/ThreadHandOff.h"
#include "Platform/X11/X11Connection.h"
#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <glib.h>

namespace qb {

namespace {
using Clock = std::chrono::steady_clock;

GPollFunc loopPoll = nullptr;
Clock::time_point lastPoll = Clock::now();

// The main loop's poll: every turn of the loop ends in one, blocking or not, and there the
// loop sees what came in meanwhile (a key included). The time since the last poll ended is a
// turn the loop ran without looking at its input: work split over several turns (a panel
// shown first, the rest in the next turn) delays a key only by the longest of them.
gint timedPoll(GPollFD* fds, guint count, gint timeout) {
    const auto turn = Clock::now() - lastPoll;
    // At debug level: a busy turn now and then is normal use (an overlay repainting during
    // a drag), and only the benchmark and someone chasing a delay need every one.
    if (turn > X11EventPump::kLongStretch)
        log::debug(format("x11: the main loop ran %.1f ms without polling its input",
                         std::chrono::duration<double, std::milli>(turn).count()));
    gint ready = loopPoll(fds, count, timeout);
    lastPoll = Clock::now();
    return ready;
}
} // namespace

X11EventPump::X11EventPump(std::shared_ptr<X11Connection> connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    notifier_ = new QSocketNotifier(connection_->fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11EventPump::pump);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11EventPump::pump);
    // Posted, so it runs on this loop's thread whichever thread asks. The event is made before
    // it is handed over: whatever the posting allocated after that would reach the main thread
    // unordered for the thread check.
    QPointer<X11EventPump> self(this);
    connection_->setWakeHandler([self] {
        if (!self) return;
        auto* wake = new QEvent(wakeEvent());
        handOverPosted();
        QCoreApplication::postEvent(self.data(), wake);
    });
    connection_->flush();
    // A held key's repeat may have grabbed the keyboard again while a menu asked for it: the
    // menu takes it, and the pointer, once the repeat's grab is let go of.
    connection_->setKeyboardReleasedHandler([] {
        QWidget* popup = QApplication::activePopupWidget();
        QWindow* window = popup ? popup->windowHandle() : nullptr;
        if (window && window->isExposed() && window->setKeyboardGrabEnabled(true)) window->setMouseGrabEnabled(true);
    });
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    if (!loopPoll) {
        loopPoll = g_main_context_get_poll_func(g_main_context_default());
        lastPoll = Clock::now();
        g_main_context_set_poll_func(g_main_context_default(), &timedPoll);
    }
}

X11EventPump::~X11EventPump() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
    connection_->setKeyboardReleasedHandler(nullptr);
    connection_->setWakeHandler(nullptr);
    if (loopPoll) {
        g_main_context_set_poll_func(g_main_context_default(), loopPoll);
        loopPoll = nullptr;
    }
}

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

QEvent::Type X11EventPump::wakeEvent() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool X11EventPump::event(QEvent* event) {
    if (event->type() != wakeEvent()) return QObject::event(event);
    pump();
    return true;
}

bool X11EventPump::eventFilter(QObject* watched, QEvent* event) {
    // Every event passes here first, those posted from other threads too.
    takeOverPosted();
    // Let go of before the window asks for the keyboard on the toolkit's own connection: a
    // grab this connection still held would refuse it.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        connection_->releaseKeyboard(true);
    return QObject::eventFilter(watched, event);
}

} // namespace qb
