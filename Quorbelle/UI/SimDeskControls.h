#pragma once
// What the simulated desktop's view adds for desktops and hardware, worked out without
// drawing: the desktop each display shows ("Desktop 2 of 3"), and the desk's menu of
// simulated hardware that unplugs and plugs in monitors, so a person can watch a monitor
// setup connect.
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimSpaces.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct SimulatedDesktopParts;

// "Desktop i of n" for the display's shown desktop; none when the display has no Spaces
// or shows a full-screen app.
std::optional<std::string> desktopLabel(const SimSpaces& spaces, const SimDisplay& display);

struct DeskMenuItem {
    std::string title;
    std::function<void()> action;
};
// "Disconnect NAME" for every connected display but the primary one (the laptop's panel
// cannot be unplugged), then "Connect NAME" for every unplugged one.
std::vector<DeskMenuItem> deskMenuItems(const std::shared_ptr<SimulatedDesktopParts>& desktop);

} // namespace qb
