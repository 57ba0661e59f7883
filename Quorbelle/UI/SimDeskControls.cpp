#include "Quorbelle/UI/SimDeskControls.h"

#include "Quorbelle/UI/SimulatedDesktop.h"

#include <algorithm>

namespace qb {

std::optional<std::string> desktopLabel(const SimSpaces& spaces, const SimDisplay& display) {
    if (!display.uuid) return std::nullopt;
    auto entry = spaces.display(*display.uuid);
    if (!entry) return std::nullopt;
    auto desktops = spaces.desktops(*display.uuid);
    auto current = std::find(desktops.begin(), desktops.end(), entry->current);
    if (current == desktops.end()) return std::nullopt;
    return "Desktop " + std::to_string(current - desktops.begin() + 1) + " of " + std::to_string(desktops.size());
}

std::vector<DeskMenuItem> deskMenuItems(const std::shared_ptr<SimulatedDesktopParts>& desktop) {
    std::vector<DeskMenuItem> items;
    std::weak_ptr<SimulatedDesktopParts> weak = desktop;
    for (const auto& d : desktop->displays->displays()) {
        if (d.frame.x() == 0 && d.frame.y() == 0) continue;
        uint32_t id = d.id;
        items.push_back({"Disconnect " + d.name, [weak, id] {
                             if (auto parts = weak.lock()) parts->plugs->unplug(id);
                         }});
    }
    for (const auto& d : desktop->plugs->unplugged()) {
        uint32_t id = d.id;
        items.push_back({"Connect " + d.name, [weak, id] {
                             if (auto parts = weak.lock()) parts->plugs->replug(id);
                         }});
    }
    return items;
}

} // namespace qb
