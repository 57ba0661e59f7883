#include "Platform/X11/X11WindowServer.h"

namespace qb {

std::optional<std::vector<WindowListEntry>> X11WindowServer::onScreenWindows() {
    // No client list at all means no window manager answers.
    if (!clients_->clientList()) return std::nullopt;
    // As the server stacks the frames: IceWM's own list keeps a window it just raised at
    // the bottom, and Arrange would take the windows behind for the front ones.
    auto stacking = clients_->screenStacking();
    std::vector<WindowListEntry> out;
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        X11WindowType type = clients_->type(*it);
        if (type == X11WindowType::desktop || !clients_->isViewable(*it)) continue;
        out.push_back({type == X11WindowType::dock ? kX11DockLayer : 0, uint32_t(*it)});
    }
    return out;
}

} // namespace qb
