#pragma once
// The simulated desktop as one set of services: displays, installed and running
// applications and their windows, accessibility with its observers, the window list, global
// keys, the pointer and the browsers' scripting. The start
// command runs on it, and so do the application's tests.
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimAccessibilityObservers.h"
#include "Platform/Sim/SimDisplayPlugs.h"
#include "Platform/Sim/SimApplicationLocator.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimGlobalHotKeys.h"
#include "Platform/Sim/SimSystemSettings.h"
#include "Platform/Sim/SimSpaces.h"
#include "Platform/Sim/SimSyntheticInput.h"
#include "Platform/Sim/SimWindowServerInput.h"
#include "Platform/Sim/SimInputEvents.h"
#include "Platform/Sim/SimPointer.h"
#include "Platform/Sim/SimScripting.h"
#include "Platform/Sim/SimWorkspace.h"
#include "Quorbelle/AppServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qb {

struct SimulatedDesktopParts {
    std::shared_ptr<SimDisplays> displays;
    std::shared_ptr<SimWorkspace> workspace;
    std::shared_ptr<SimAccessibility> accessibility;
    std::shared_ptr<SimWindowServer> windowServer;
    std::shared_ptr<SimAccessibilityObservers> observers;
    std::shared_ptr<SimGlobalHotKeys> hotKeys;
    std::shared_ptr<SimSystemSettings> systemSettings;
    // The displays' desktops (Spaces) and the system's desktop shortcuts.
    std::shared_ptr<SimSpaces> spaces;
    // The window server's answer to mouse and keys: title-bar drags, desktop switches.
    std::shared_ptr<SimWindowServerInput> input;
    // Events the program posts as the user's, and the waits between them.
    std::shared_ptr<SimSyntheticInput> syntheticInput;
    // Unplugging and plugging in monitors.
    std::shared_ptr<SimDisplayPlugs> plugs;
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
        system,       // one of the window server's own shortcuts (⌃1…⌃9, ⌃← ⌃→ switch desktops)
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
    std::shared_ptr<SimScripting> scripting;

    // Puts the desktop's services into the application's services.
    void fill(AppServices& services) const;

    // The user clicks into a window: the window comes to the front of all others, and its
    // application comes to the front (an activation) or, when it is in front already, its
    // focused window changes (an accessibility notification to the observers of that
    // application).
    void focusWindow(int pid, SimWindowID window);

    // The start command's options for the desktop: "--access=missing" starts without the
    // program's accessibility access, "--access=stale" with access switched on that the
    // system no longer honours (the program must be added to the list again). Other
    // arguments are left alone; answers false for an "--access=" it does not know.
    bool applyStartOptions(const std::vector<std::string>& arguments);
    // A key typed on the desktop (a key-down event with its modifier flags): the window
    // server's own shortcuts that are on take it first, then registered hot keys; else, while this program has a key panel or is in front, it goes
    // to the program's local monitors; else the frontmost application receives it, which
    // the global monitors see.
    KeyRoute typeKey(uint32_t keyCode, uint64_t modifierFlags);
    // A modifier key pressed or released (its own key code, the flags after the change):
    // a flags-changed event for this program's local monitors while it has a key panel or
    // is in front, else for the global monitors. It carries whether the left button is held.
    KeyRoute changeFlags(uint32_t keyCode, uint64_t modifierFlags);
};

// The default desktop of the start command (the displays, applications and windows of
// the simulated desktop's preset); `empty` gives the same services with nothing on them.
std::shared_ptr<SimulatedDesktopParts> makeSimulatedDesktop(std::shared_ptr<RunLoop> runLoop, bool empty = false);

} // namespace qb
