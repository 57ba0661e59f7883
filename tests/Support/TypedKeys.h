#pragma once
// Typing into the program's own Qt windows the way a person does: the widget's window is
// made active and the widget takes the focus, and each key press goes to the focus widget
// through Qt, so that the application's key router (LocalKeyRouter) sees it first.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

namespace qb::test {

// True once the widget has the focus (waits a few seconds at most for the window system).
inline bool focusForTyping(QWidget* widget) {
    QWidget* window = widget->window();
    window->show();
    window->activateWindow();
    widget->setFocus();
    QElapsedTimer t;
    t.start();
    while (QApplication::focusWidget() != widget && t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!window->isActiveWindow()) window->activateWindow();
        widget->setFocus();
    }
    return QApplication::focusWidget() == widget;
}

// One key press sent to the focus widget.
inline void typeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

} // namespace qb::test
