#pragma once
// The program's own furniture on an X desktop (the grid button standing in for the tray, the
// panels the window manager manages) stands on every desktop and stays out of the taskbar and
// the pager: it is no window to switch to. Nothing happens off X11.
#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QWindow;

namespace qb {

// Marks the widget's window; on every desktop only when `everyDesktop`. Best called as it is
// about to show: a window manager reads these as a window maps, and forgets them when it is
// withdrawn. A window already mapped is asked for through the window manager.
void keepOutOfTaskbar(QWidget& widget, bool everyDesktop);

// Asks the window manager to give the program's shown windows the keys, on the user's behalf
// (they show at the user's hot key), sending each request without waiting for any answer.
class X11KeyRequests {
public:
    // Asks, on Qt's connection, what the requests need, at once: their answers are read at the
    // first request, long after. None off X11, or with several X screens (whose root is whose
    // is Qt's to know).
    static std::shared_ptr<X11KeyRequests> make();
    ~X11KeyRequests();
    // False under no window manager that takes such requests: the caller activates the window
    // its own way.
    bool ask(const QWindow& window);

private:
    struct Asked;
    explicit X11KeyRequests(std::unique_ptr<Asked> asked);
    std::unique_ptr<Asked> asked_;
};

// Keeps Qt from reading the states of windows `ours` names back each time the window manager
// sets them (as it takes such a window in: Qt reads them on the main loop and waits for the
// server, which the window manager holds meanwhile, up to tens of milliseconds of a panel's
// opening). For windows that are never minimised, maximised nor made full screen, whose states
// Qt has nothing to learn from. In effect for as long as it lives.
class X11StateReadsSkipped : public QAbstractNativeEventFilter {
public:
    using Ours = std::function<bool(uint32_t window)>;
    // None off X11.
    static std::unique_ptr<X11StateReadsSkipped> install(Ours ours);
    // With the atoms of the two state properties, not installed: what it takes from Qt.
    X11StateReadsSkipped(Ours ours, uint32_t netWmState, uint32_t wmState);
    ~X11StateReadsSkipped() override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    Ours ours_;
    uint32_t netWmState_, wmState_;
    bool installed_ = false;
};

} // namespace qb
