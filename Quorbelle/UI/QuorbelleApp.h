#pragma once
// The program the start command runs: the application on the simulated desktop, with this
// machine's files, log and settings, on Qt's event loop.
#include "Quorbelle/AppServices.h"

#include <memory>
#include <string>
#include <vector>

namespace qb {

struct SimulatedDesktopParts;
class QtPanelHost;

// The services of the start command: Qt's run loop and menus, this machine's files, text
// services and user defaults (with the launch arguments), and the simulated desktop's
// displays, applications, windows and global keys. Every member of the services is set.
// Needs a QApplication. A test may hand in a run loop on a virtual clock in place of Qt's,
// so that timers and restore passes run without waiting; everything else is the program's.
struct AppEnvironment {
    AppServices services;
    std::shared_ptr<SimulatedDesktopParts> desktop;
    // The panels, drawn into the view of the simulated desktop (also in services.panels).
    std::shared_ptr<QtPanelHost> panels;
};
AppEnvironment makeAppEnvironment(const std::vector<std::string>& arguments,
                                  std::shared_ptr<RunLoop> runLoop = nullptr);

// Runs the program until it quits (the menu's Quit, or SIGINT/SIGTERM; closing the view of
// the simulated desktop too where there is no system tray); returns the exit code.
int runQuorbelle(int argc, char** argv);

} // namespace qb
