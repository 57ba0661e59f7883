#include "Quorbelle/UI/SimulatedDesktop.h"

#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/UI/QtKeys.h"

namespace qb {

void SimulatedDesktopParts::fill(AppServices& services) const {
    services.displays = displays;
    services.workspace = workspace;
    services.accessibility = accessibility;
    services.windowServer = windowServer;
    services.accessibilityObservers = observers;
    services.hotKeys = hotKeys;
    services.applications = applications;
    services.inputEvents = inputEvents;
    services.pointer = pointer;
}

SimulatedDesktopParts::KeyRoute SimulatedDesktopParts::typeKey(uint32_t keyCode, uint64_t modifierFlags) {
    if (hotKeys->press(keyCode, qtkeys::hotKeyModifiers(modifierFlags))) return KeyRoute::hotKey;
    InputEvent event = InputEvent::keyDown(keyCode, modifierFlags);
    auto front = workspace->frontmostApplication();
    if ((hasKeyPanel && hasKeyPanel()) || (front && front->pid == workspace->currentProcessIdentifier())) {
        if (keyPanelTakes && keyPanelTakes(keyCode, modifierFlags)) return KeyRoute::program;
        inputEvents->deliverLocal(event);
        return KeyRoute::program;
    }
    if (!front) return KeyRoute::nowhere;
    receivedKeys.push_back({front->pid, event});
    inputEvents->deliverGlobal(event);
    return KeyRoute::application;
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
    parts->pointer = std::make_shared<SimPointer>();
    parts->inputEvents = std::make_shared<SimInputEvents>();
    parts->applications = std::make_shared<SimApplicationLocator>();
    if (!empty) {
        SimDesktopPreset::populate(*parts->workspace, *parts->accessibility);
        for (const auto& app : SimDesktopPreset::defaultApplications()) parts->applications->install(app.bundleID, app.name);
    }
    return parts;
}

} // namespace qb
