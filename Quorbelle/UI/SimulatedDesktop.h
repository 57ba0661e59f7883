#pragma once
// The simulated desktop as one set of services: displays, running applications and their
// windows, accessibility with its observers, the window list, global keys and the pointer. The start
// command runs on it, and so do the application's tests.
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimAccessibilityObservers.h"
#include "Platform/Sim/SimApplicationLocator.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimGlobalHotKeys.h"
#include "Platform/Sim/SimInputEvents.h"
#include "Platform/Sim/SimPointer.h"
#include "Platform/Sim/SimWorkspace.h"
#include "Quorbelle/AppServices.h"

#include <functional>
#include <memory>
#include <vector>

namespace qb {

struct SimulatedDesktopParts {
    std::shared_ptr<SimDisplays> displays;
    std::shared_ptr<SimWorkspace> workspace;
    std::shared_ptr<SimAccessibility> accessibility;
    std::shared_ptr<SimWindowServer> windowServer;
    std::shared_ptr<SimAccessibilityObservers> observers;
    std::shared_ptr<SimGlobalHotKeys> hotKeys;
    // The installed applications: every application of the preset, by its name.
    std::shared_ptr<SimApplicationLocator> applications;
    std::shared_ptr<SimInputEvents> inputEvents;
    // Whether a panel of this program is key now; the panel host answers. Unset: none is.
    std::function<bool()> hasKeyPanel;
    // Offers a key to the key panel's own content before the local monitors see it; true
    // when the content took it. Unset: no panel content takes keys.
    std::function<bool(uint32_t keyCode, uint64_t modifierFlags)> keyPanelTakes;

    // Where a typed key went.
    enum class KeyRoute {
        hotKey,       // a registered hot key took it
        program,      // this program's local monitors saw it (swallowed or not, it goes no further)
        application,  // the frontmost other application received it
        nowhere,      // no application is in front
    };
    struct ReceivedKey {
        int pid = 0;
        InputEvent event;
        bool operator==(const ReceivedKey&) const = default;
    };
    // Keys the frontmost applications received, oldest first.
    std::vector<ReceivedKey> receivedKeys;
    std::shared_ptr<SimPointer> pointer;

    // Puts the desktop's services into the application's services.
    void fill(AppServices& services) const;

    // The user clicks into a window: the window comes to the front of all others, and its
    // application comes to the front (an activation) or, when it is in front already, its
    // focused window changes (an accessibility notification to the observers of that
    // application).
    void focusWindow(int pid, SimWindowID window);

    // A key typed on the desktop (a key-down event with its modifier flags): registered hot
    // keys take it first; else, while this program has a key panel or is in front, it goes
    // to the program's local monitors; else the frontmost application receives it, which
    // the global monitors see.
    KeyRoute typeKey(uint32_t keyCode, uint64_t modifierFlags);
};

// The default desktop of the start command (the displays, applications and windows of
// the simulated desktop's preset); `empty` gives the same services with nothing on them.
std::shared_ptr<SimulatedDesktopParts> makeSimulatedDesktop(std::shared_ptr<RunLoop> runLoop, bool empty = false);

} // namespace qb
