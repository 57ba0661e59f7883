#include "Quorbelle/UI/QuorbelleApp.h"

#include "WindowCore/FileUserDefaults.h"
#include "Platform/Linux/LinuxFileSystem.h"
#include "Platform/Linux/LinuxKeyboardLayout.h"
#include "Platform/Linux/LinuxLogSink.h"
#include "Platform/Linux/LinuxTextServices.h"
#include "Platform/Linux/LinuxUUIDSource.h"
#include "Platform/Qt/QtAlerts.h"
#include "Platform/Qt/QtMenuTracking.h"
#include "Platform/Qt/QtOpener.h"
#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/Qt/QtUIPreferences.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/PanelPainters.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/Logger.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

namespace qb {

namespace {
int gSignalFds[2] = {-1, -1};

void onSignal(int) {
    char c = 1;
    // Only async-signal-safe work here: wake the event loop.
    [[maybe_unused]] auto n = ::write(gSignalFds[0], &c, 1);
}

// SIGINT and SIGTERM end the program the way Quit does, through the event loop.
void quitOnSignals(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalFds) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char c;
        [[maybe_unused]] auto n = ::read(gSignalFds[1], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace

AppEnvironment makeAppEnvironment(const std::vector<std::string>& arguments, std::shared_ptr<RunLoop> runLoop) {
    AppEnvironment env;
    auto& s = env.services;
    if (!runLoop) runLoop = std::make_shared<QtRunLoop>();
    s.runLoop = runLoop;
    s.fileSystem = std::make_shared<LinuxFileSystem>();
    s.uuids = std::make_shared<LinuxUUIDSource>();
    s.text = std::make_shared<LinuxTextServices>();
    s.defaults = std::make_shared<FileUserDefaults>(s.fileSystem, jsonfile::folder(*s.fileSystem) / "defaults.json",
                                                    arguments);
    s.keyboardLayout = std::make_shared<LinuxKeyboardLayout>();
    s.menuTracking = std::make_shared<QtMenuTracking>();
    s.opener = std::make_shared<QtOpener>();
    s.pasteboard = std::make_shared<QtPasteboard>();
    s.alerts = std::make_shared<QtAlerts>();
    s.uiPreferences = std::make_shared<QtUIPreferences>();
    std::error_code error;
    s.bundlePath = std::filesystem::read_symlink("/proc/self/exe", error);
    env.desktop = makeSimulatedDesktop(runLoop);
    // Nothing here reads the simulator's record of calls, and the program runs for as long
    // as the user likes: keep none.
    env.desktop->accessibility->setCallLogCapacity(0);
    env.desktop->fill(s);
    env.panels = std::make_shared<QtPanelHost>(runLoop, s.displays, s.uiPreferences);
    installPanelPainters(*env.panels);
    s.panels = env.panels;
    return env;
}

int runQuorbelle(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorbelle"));
    app.setQuitOnLastWindowClosed(false);  // a menu-bar program: windows come and go
    quitOnSignals(app);

    log::setSink(std::make_shared<LinuxLogSink>(LogLevel::info));
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto env = makeAppEnvironment(arguments);
    setKeyboardLayout(env.services.keyboardLayout);

    int code = 0;
    {
        AppDelegate delegate(env.services);
        // The simulated desktop, shown beside the tray icon; its menu bar holds the
        // program's item too, the way to the menu where there is no tray.
        SimDesktopView view(env.desktop, delegate.menuBarExtra().menu());
        view.followWindowWrites();
        view.showPanels(env.panels);
        if (!delegate.menuBarExtra().trayIcon())
            QObject::connect(&view, &SimDesktopView::closed, &app, &QCoreApplication::quit);
        view.show();
        delegate.scheduleLaunch();
        code = app.exec();
    }
    setKeyboardLayout(nullptr);
    log::setSink(nullptr);
    return code;
}

} // namespace qb
