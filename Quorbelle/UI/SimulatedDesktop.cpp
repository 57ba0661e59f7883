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
    services.spaces = spaces;
    services.syntheticInput = syntheticInput;
    services.gestureSleeper = syntheticInput;
    services.applications = applications;
    services.inputEvents = inputEvents;
    services.pointer = pointer;
    services.scripting = scripting;
}

SimulatedDesktopParts::KeyRoute SimulatedDesktopParts::typeKey(uint32_t keyCode, uint64_t modifierFlags) {
    if (input && input->keyDown(uint16_t(keyCode), modifierFlags)) return KeyRoute::system;
    if (hotKeys->press(keyCode, hotKeyModifiers(modifierFlags))) return KeyRoute::hotKey;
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

SimulatedDesktopParts::KeyRoute SimulatedDesktopParts::changeFlags(uint32_t keyCode, uint64_t modifierFlags) {
    InputEvent event{InputEventType::flagsChanged, keyCode, modifierFlags, pointer->location(),
                     input && input->isLeftButtonDown() ? kLeftMouseButton : 0u};
    auto front = workspace->frontmostApplication();
    if ((hasKeyPanel && hasKeyPanel()) || (front && front->pid == workspace->currentProcessIdentifier())) {
        inputEvents->deliverLocal(event);
        return KeyRoute::program;
    }
    inputEvents->deliverGlobal(event);
    return front ? KeyRoute::application : KeyRoute::nowhere;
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

bool SimulatedDesktopParts::applyStartOptions(const std::vector<std::string>& arguments) {
    static const std::string option = "--access=";
    bool known = true;
    for (const auto& argument : arguments) {
        if (argument.rfind(option, 0) != 0) continue;
        const std::string value = argument.substr(option.size());
        if (value == "missing") {
            accessibility->setTrusted(false);
        } else if (value == "stale") {
            accessibility->setStaleGrant(true);
        } else if (value == "granted") {
            accessibility->setStaleGrant(false);
            accessibility->setTrusted(true);
        } else {
            known = false;
        }
    }
    return known;
}

std::shared_ptr<SimulatedDesktopParts> makeSimulatedDesktop(std::shared_ptr<RunLoop> runLoop, bool empty) {
    auto parts = std::make_shared<SimulatedDesktopParts>();
    parts->displays = std::make_shared<SimDisplays>(empty ? std::vector<SimDisplay>{} : SimDesktopPreset::defaultDisplays());
    parts->workspace = std::make_shared<SimWorkspace>();
    parts->accessibility = std::make_shared<SimAccessibility>(runLoop, parts->workspace->currentProcessIdentifier());
    parts->windowServer = std::make_shared<SimWindowServer>(parts->accessibility);
    parts->observers = std::make_shared<SimAccessibilityObservers>();
    parts->hotKeys = std::make_shared<SimGlobalHotKeys>();
    parts->systemSettings = std::make_shared<SimSystemSettings>(parts->accessibility);
    parts->pointer = std::make_shared<SimPointer>();
    parts->inputEvents = std::make_shared<SimInputEvents>();
    parts->applications = std::make_shared<SimApplicationLocator>();
    parts->spaces = std::make_shared<SimSpaces>();
    // Windows on a desktop not shown now are neither listed nor hit.
    parts->accessibility->setSpaceFilter(
        [spaces = parts->spaces](uint32_t number) { return spaces->isOnCurrentSpace(number); });
    parts->input = std::make_shared<SimWindowServerInput>(parts->displays, parts->accessibility, parts->spaces,
                                                          parts->workspace);
    // The window server takes its desktop shortcuts before any hot key sees them.
    parts->hotKeys->setSystemShortcuts([weakInput = std::weak_ptr<SimWindowServerInput>(parts->input)](
                                           uint32_t keyCode, uint32_t modifiers) {
        auto input = weakInput.lock();
        return input && input->holdsShortcut(uint16_t(keyCode), modifiers);
    });
    // The mouse events the window server handles are what other applications receive:
    // the global monitors see them on the main loop, whichever thread posted them.
    // The pointer follows them, so that a monitor asking where it is finds the event's place.
    parts->input->setMouseEventObserver(
        [weakLoop = std::weak_ptr<RunLoop>(runLoop), weakEvents = std::weak_ptr<SimInputEvents>(parts->inputEvents),
         weakPointer = std::weak_ptr<SimPointer>(parts->pointer)](const InputEvent& event) {
            auto loop = weakLoop.lock();
            if (!loop) return;
            loop->async([weakEvents, weakPointer, event] {
                if (auto pointer = weakPointer.lock()) pointer->setLocation(event.location);
                if (auto events = weakEvents.lock()) events->deliverGlobal(event);
            });
        });
    // A window the program moves onto another display lands on the desktop shown there.
    parts->accessibility->setMoveObserver([weakInput = std::weak_ptr<SimWindowServerInput>(parts->input)](SimWindowID id) {
        if (auto input = weakInput.lock()) input->settleOnDisplay(id);
    });
    // A window opened later (an application started, a page opened) shows on the desktop
    // current on its display, not on all of them.
    // A window that opens takes its application's focus; when that application is in front,
    // its observers hear of it (on the main loop), as they do of every other focus change.
    parts->accessibility->setOpenObserver([weakInput = std::weak_ptr<SimWindowServerInput>(parts->input),
                                           weakLoop = std::weak_ptr<RunLoop>(runLoop),
                                           weakParts = std::weak_ptr<SimulatedDesktopParts>(parts)](SimWindowID id) {
        if (auto input = weakInput.lock()) input->placeOpenedWindow(id);
        auto loop = weakLoop.lock();
        if (!loop) return;
        auto tell = [weakParts, id] {
            auto desktop = weakParts.lock();
            if (!desktop) return;
            int pid = 0;
            for (const auto& listed : desktop->accessibility->listWindows())
                if (listed.id == id) pid = listed.pid;
            auto front = desktop->workspace->frontmostApplication();
            if (!front || front->pid != pid || desktop->accessibility->focusedWindow(pid) != id) return;
            desktop->observers->post(pid, kAXFocusedWindowChangedNotification);
            desktop->observers->post(pid, kAXMainWindowChangedNotification);
        };
        if (loop->isMainThread()) tell();
        else loop->async(tell);
    });
    parts->syntheticInput = std::make_shared<SimSyntheticInput>(parts->input);
    parts->plugs = std::make_shared<SimDisplayPlugs>(parts->displays, parts->accessibility, parts->spaces);
    parts->workspace->connectDesktop(runLoop, parts->accessibility);
    parts->scripting = std::make_shared<SimScripting>(parts->workspace, parts->accessibility);
    if (!empty) {
        SimDesktopPreset::populate(*parts->workspace, *parts->accessibility);
        SimDesktopPreset::populateSpaces(*parts->spaces, *parts->accessibility, parts->displays->displays());
        for (const auto& app : SimDesktopPreset::defaultApplications()) parts->applications->install(app.bundleID, app.name);
        for (const auto& [extension, bundleID] : SimDesktopPreset::defaultDocumentApplications())
            parts->applications->setDefaultApplication(extension, bundleID);
    }
    return parts;
}

} // namespace qb
