#pragma once
// The on-screen window list of an X session: the window manager's stacking list, front to
// back, with the client windows' ids as window numbers. A window is on screen when it is
// mapped on the current desktop and not minimized; docks sit on a layer above normal
// windows, and the desktop window is left out like the platform's desktop elements.
#include "Platform/WindowServer.h"
#include "Platform/X11/X11Clients.h"

#include <memory>

namespace qb {

inline constexpr int64_t kX11DockLayer = 20;

class X11WindowServer : public WindowServer {
public:
    explicit X11WindowServer(std::shared_ptr<X11Clients> clients) : clients_(std::move(clients)) {}
    std::optional<std::vector<WindowListEntry>> onScreenWindows() override;

private:
    std::shared_ptr<X11Clients> clients_;
};

} // namespace qb
