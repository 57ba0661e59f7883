#pragma once
// The program the start command runs: the application on the simulated desktop, with this
// machine's files, log and settings, on Qt's event loop.
#include "Platform/LogSink.h"
#include "Quorbelle/AppServices.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct SimulatedDesktopParts;
class QtAppWindowHost;
struct X11Desktop;
class X11EventPump;
class LogindSleep;
class QtPanelHost;
class LocalKeyRouter;

// The start option that makes the program manage the windows of the X display in
// $DISPLAY instead of the simulated desktop's.
inline constexpr const char* kX11Option = "--x11";
bool wantsX11(const std::vector<std::string>& arguments);
// The start option that logs the debug lines too (the main loop's long stretches on X11,
// which the benchmark reads).
inline constexpr const char* kVerboseOption = "--verbose";
// What "--help" (or "-h") prints, before anything needs a display.
inline constexpr const char* kUsage =
    "Usage: quorbelle [--x11] [--verbose] [--access=granted|missing|stale] [-key value ...]\n"
    "  --x11       manage the windows of the X display in $DISPLAY instead of the simulated desktop\n"
    "  --verbose   log the debug lines too\n"
    "  --access=   the simulated desktop's access at start: granted (the default), missing or stale\n"
    "  -key value  a setting for this run only, as stored in defaults.json\n"
    "  --help, -h  print this and end\n";
bool wantsHelp(const std::vector<std::string>& arguments);
// The least level the log shows: info, debug with --verbose.
LogLevel logLevel(const std::vector<std::string>& arguments);

// The services of the start command: Qt's run loop and menus, this machine's files, text
// services, log and user defaults (with the launch arguments), and the displays,
// applications, windows and global keys of the simulated desktop, or with --x11 of the X
// session (its events read on Qt's loop). Every member of the services is set, unless
// `startError` says why not. Needs a QApplication.
struct AppEnvironment {
    AppServices services;
    std::shared_ptr<SimulatedDesktopParts> desktop;  // on the simulated desktop
    std::shared_ptr<X11Desktop> x11;                 // with --x11
    std::shared_ptr<X11EventPump> x11Events;
    // Tells the X session's workspace of sleep and wake (none without a system bus).
    std::shared_ptr<LogindSleep> sleep;
    // The program's own windows, placed over the Simulated Desktop window once it shows
    // (on the X screen with --x11).
    std::shared_ptr<QtAppWindowHost> windows;
    // The panels (also in services.panels), drawn into the view of the simulated desktop.
    std::shared_ptr<QtPanelHost> panels;
    // Hands the keys typed into the program's own windows to the local input monitors (on
    // X11 to the key panel first).
    std::shared_ptr<LocalKeyRouter> localKeys;
    // On X11: holds the keyboard while a key panel shows or a shortcut recorder records.
    SubscriptionToken keyPanelHold;
    // Why the program cannot run (one line for the user); the services are then incomplete.
    std::optional<std::string> startError;
};
// Tests may hand in their own run loop (the simulated clock); the start command's is Qt's.
// The desktop's start options (see SimulatedDesktopParts::applyStartOptions) are taken from
// the arguments too. With `withoutSaving` nothing in the settings folder is written, made or
// removed, and the user is told why once it runs.
AppEnvironment makeAppEnvironment(const std::vector<std::string>& arguments, std::shared_ptr<RunLoop> runLoop = nullptr,
                                  std::optional<std::string> withoutSaving = std::nullopt);

// Runs the program until it quits (the menu's Quit, or SIGINT/SIGTERM; closing the view of
// the simulated desktop too where there is no system tray); returns the exit code.
int runQuorbelle(int argc, char** argv);

} // namespace qb
