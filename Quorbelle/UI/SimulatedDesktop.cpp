#include "Quorbelle/UI/SimulatedDesktop.h"

#include "Platform/Sim/SimDesktopPreset.h"

namespace qb {

void SimulatedDesktopParts::fill(AppServices& services) const {
    services.displays = displays;
    services.workspace = workspace;
    services.accessibilityObservers = observers;
    services.hotKeys = hotKeys;
}

std::shared_ptr<SimulatedDesktopParts> makeSimulatedDesktop(std::shared_ptr<RunLoop> runLoop, bool empty) {
    (void)runLoop;
    auto parts = std::make_shared<SimulatedDesktopParts>();
    parts->displays = std::make_shared<SimDisplays>(empty ? std::vector<SimDisplay>{} : SimDesktopPreset::defaultDisplays());
    parts->workspace = std::make_shared<SimWorkspace>();
    parts->observers = std::make_shared<SimAccessibilityObservers>();
    parts->hotKeys = std::make_shared<SimGlobalHotKeys>();
    return parts;
}

} // namespace qb
