#pragma once
// The cables of the simulated monitors. Unplugging a display takes it out of the list
// with its Spaces, and the windows on it move to the first remaining display, onto its
// shown desktop, as the platform gathers windows from a monitor that goes away. Plugging
// it back in brings the display back as it was, with its desktops and the first of them
// shown, and no window on it: putting windows back is the program's business. Each posts
// the screen-parameter change on the calling thread.
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimSpaces.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qb {

class SimDisplayPlugs {
public:
    SimDisplayPlugs(std::shared_ptr<SimDisplays> displays, std::shared_ptr<SimAccessibility> accessibility,
                    std::shared_ptr<SimSpaces> spaces);

    // False when no connected display has the number, or it is the last one.
    bool unplug(uint32_t displayID);
    // False when the display was not unplugged here.
    bool replug(uint32_t displayID);
    // The displays unplugged here and not plugged back, in unplugging order.
    std::vector<SimDisplay> unplugged() const;

private:
    struct Unplugged {
        SimDisplay display;
        std::optional<SimSpaces::DisplayEntry> spaces;
    };

    std::shared_ptr<SimDisplays> displays_;
    std::shared_ptr<SimAccessibility> accessibility_;
    std::shared_ptr<SimSpaces> spaces_;
    mutable std::mutex mutex_;
    std::vector<Unplugged> unplugged_;
};

} // namespace qb
