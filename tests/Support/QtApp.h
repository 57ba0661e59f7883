#pragma once
// One QApplication for every Qt test of a process, on the offscreen platform.
#include <QApplication>

#include <cstdlib>

namespace qb::test {

inline QApplication& ensureQtApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace qb::test
