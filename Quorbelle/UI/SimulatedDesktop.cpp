#include "Quorbelle/UI/SimulatedDesktop.h"

#include "Platform/Sim/SimDesktopPreset.h"

namespace qb {

void SimulatedDesktopParts::fill(AppServices& services) const {
    services.displays = displays;
    services.workspace = workspace;
    services.accessibility = accessibility;
    services.windowServer = windowServer;
    services.accessibilityObservers = observers;
    services.hotKeys = hotKeys;
    services.scripting = scripting;
}

void SimulatedDesktopParts::focusWindow(int pid, SimWindowID window) {
    accessibility->bringToFront(window);
    accessibility->setFocusedWindow(pid, window);
    accessibility->setMainWindow(pid, window);
    auto front = workspace->frontmostApplication();
    if (front && front->pid == pid) {
        observers->post(pid, kAXFocusedWindowChangedNotification);
        observers->post(pid, kAXMainWindowChangedNotification);
    } else {
        workspace->activate(pid);
    }
}

std::shared_ptr<SimulatedDesktopParts> makeSimulatedDesktop(std::shared_ptr<RunLoop> runLoop, bool empty) {
    auto parts = std::make_shared<SimulatedDesktopParts>();
    parts->displays = std::make_shared<SimDisplays>(empty ? std::vector<SimDisplay>{} : SimDesktopPreset::defaultDisplays());
    parts->workspace = std::make_shared<SimWorkspace>();
    parts->accessibility = std::make_shared<SimAccessibility>(runLoop, parts->workspace->currentProcessIdentifier());
    parts->windowServer = std::make_shared<SimWindowServer>(parts->accessibility);
    parts->observers = std::make_shared<SimAccessibilityObservers>();
    parts->hotKeys = std::make_shared<SimGlobalHotKeys>();
    parts->workspace->connectDesktop(runLoop, parts->accessibility);
    parts->scripting = std::make_shared<SimScripting>(parts->workspace, parts->accessibility);
    if (!empty) SimDesktopPreset::populate(*parts->workspace, *parts->accessibility);
    return parts;
}

} // namespace qb
