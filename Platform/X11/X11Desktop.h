#pragma once
// Every X11 service of one session on one connection: what the program uses in place of
// the simulated desktop when it manages the windows of a real X display.
#include "Platform/Result.h"
#include "Platform/X11/X11Accessibility.h"
#include "Platform/X11/X11AccessibilityObservers.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Displays.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11InputEvents.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "Platform/X11/X11Pointer.h"
#include "Platform/X11/X11SyntheticInput.h"
#include "Platform/X11/X11WindowServer.h"
#include "Platform/X11/X11Workspace.h"

#include <memory>
#include <string>

namespace qb {

struct X11Desktop {
    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11Clients> clients;
    std::shared_ptr<X11Displays> displays;
    std::shared_ptr<X11Workspace> workspace;
    std::shared_ptr<X11Accessibility> accessibility;
    std::shared_ptr<X11WindowServer> windowServer;
    std::shared_ptr<X11AccessibilityObservers> observers;
    std::shared_ptr<X11GlobalHotKeys> hotKeys;
    std::shared_ptr<X11KeyboardLayout> keyboardLayout;
    std::shared_ptr<X11InputEvents> inputEvents;
    std::shared_ptr<X11Pointer> pointer;
    std::shared_ptr<X11SyntheticInput> syntheticInput;
    std::string windowManager;  // the window manager's own name, empty when it gives none

    // Connects to the display (empty: $DISPLAY). Without a display, or without a window
    // manager that follows the EWMH (none could move other programs' windows for us), the
    // error is one line for the user.
    static Result<std::shared_ptr<X11Desktop>> open(const std::string& displayName = "");
};

} // namespace qb
