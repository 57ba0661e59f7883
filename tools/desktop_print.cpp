// The start command's program until the application exists: lists the simulated desktop's
// displays and the zone frames of a 2 × 2 grid on each.
#include "Platform/Linux/LinuxLogSink.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimDisplays.h"
#include "WindowCore/Display.h"
#include "WindowCore/Format.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/Logger.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string text(const qb::Rect& r) {
    return "x " + qb::formatDouble(r.x()) + ", y " + qb::formatDouble(r.y()) + ", " + qb::formatDouble(r.width()) +
           " × " + qb::formatDouble(r.height());
}

qb::GridSpec quarters() {
    qb::GridSpec grid;
    grid.id = "quarters";
    grid.name = "Quarters";
    grid.family = "quarters";
    grid.columns = {1, 1};
    grid.rows = {1, 1};
    grid.gap = 8;
    grid.margin = 8;
    return grid;
}

} // namespace

int main() {
    qb::log::setSink(std::make_shared<qb::LinuxLogSink>(qb::LogLevel::info));

    qb::SimDisplays services(qb::SimDesktopPreset::defaultDisplays());
    auto displays = qb::DisplayProvider::displays(services);
    auto grid = quarters();

    std::printf("Simulated desktop: %zu displays (screen coordinates, origin at the bottom left of the primary "
                "display, y up)\n",
                displays.size());
    for (const auto& d : displays) {
        std::printf("\nDisplay %u: %s\n", d.id, d.name.c_str());
        std::printf("  frame          %s\n", text(d.frame).c_str());
        std::printf("  visible frame  %s\n", text(d.visibleFrame).c_str());
        std::printf("  monitor        %s\n", d.monitorID.c_str());
        std::printf("  grid \"%s\" (%lld × %lld, gap %s, margin %s):\n", grid.name.c_str(),
                    static_cast<long long>(grid.columnCount()), static_cast<long long>(grid.rowCount()),
                    qb::formatDouble(grid.gap).c_str(), qb::formatDouble(grid.margin).c_str());
        for (const auto& zone : grid.zones()) {
            auto frame = qb::GridLayout::frame(zone, grid, d.visibleFrame);
            std::printf("    %-14s %s\n", zone.name.c_str(), text(frame).c_str());
        }
    }
    return 0;
}
