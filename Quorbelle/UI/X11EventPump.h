#pragma once
// Reads the X connection's events on Qt's event loop: when its socket is readable, and
// before the loop blocks (a reply may have brought events in that the socket no longer
// shows). A connection that breaks ends the program: there is nothing left to manage.
// Every turn longer than kLongStretch that the loop runs between two polls of its input is
// logged at debug level (a key pressed meanwhile waits as long), where the loop is GLib's,
// whose polls can be seen.
#include <QEvent>
#include <QObject>

#include <chrono>
#include <memory>

class QSocketNotifier;

namespace qb {

class X11Connection;

class X11EventPump : public QObject {
    Q_OBJECT
public:
    explicit X11EventPump(std::shared_ptr<X11Connection> connection, QObject* parent = nullptr);
    ~X11EventPump() override;

    // Hands every waiting event to the connection's handlers now.
    void pump();

    static constexpr std::chrono::milliseconds kLongStretch{5};

protected:
    bool event(QEvent* event) override;
    // Before a window of this program shows, a hot key's keyboard grab is let go of: a menu or
    // panel needs to take the keyboard itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Posted by a thread that read the connection's events off the main thread.
    static QEvent::Type wakeEvent();

    std::shared_ptr<X11Connection> connection_;
    QSocketNotifier* notifier_ = nullptr;
    bool reportedBroken_ = false;
};

} // namespace qb
