#include "WindowCore/RadialLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qb::RadialLayout {

namespace {
constexpr double kHubDistance = 0.12;
constexpr double kTie = 0.01;

double degrees(double y, double x) {
    double a = std::atan2(y, x) * 180 / std::numbers::pi;
    if (a < 0) a += 360;
    return a;
}

double circular(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360);
    return std::min(d, 360 - d);
}

double sine(double angle) { return std::sin(angle * std::numbers::pi / 180); }

struct Placed {
    int zone;
    double dx, dy, d;
};
} // namespace

Layout make(const GridSpec& grid, const Rect& rect) {
    Layout layout;
    const auto zones = grid.zones();
    if (zones.empty()) return layout;

    std::vector<Placed> placed;
    placed.reserve(zones.size());
    for (size_t i = 0; i < zones.size(); ++i) {
        const Rect f = GridLayout::frame(zones[i].cells, grid, rect);
        const double dx = (f.midX() - rect.midX()) / std::max(1.0, rect.width());
        const double dy = (f.midY() - rect.midY()) / std::max(1.0, rect.height());
        placed.push_back({static_cast<int>(i), dx, dy, std::sqrt(dx * dx + dy * dy)});
    }

    size_t nearest = 0;
    for (size_t i = 1; i < placed.size(); ++i)
        if (placed[i].d < placed[nearest].d) nearest = i;
    if (placed[nearest].d < kHubDistance) layout.hub = placed[nearest].zone;

    std::vector<Placed> ring;
    for (const auto& p : placed)
        if (!layout.hub || p.zone != *layout.hub) ring.push_back(p);
    std::stable_sort(ring.begin(), ring.end(), [](const Placed& a, const Placed& b) { return a.d > b.d; });

    const size_t count = std::max<size_t>(8, ring.size());
    const double step = 360.0 / static_cast<double>(count);
    // Free positions are visited in ascending angle, so exact ties resolve the same way every time.
    std::vector<bool> taken(count, false);
    for (const auto& z : ring) {
        const double theta = degrees(z.dy, z.dx);
        std::optional<size_t> best;
        double bestDistance = 0;
        for (size_t p = 0; p < count; ++p) {
            if (taken[p]) continue;
            const double angle = static_cast<double>(p) * step;
            const double distance = circular(angle, theta);
            if (!best) {
                best = p;
                bestDistance = distance;
            } else if (std::fabs(distance - bestDistance) <= kTie) {
                if (sine(angle) > sine(static_cast<double>(*best) * step)) {
                    best = p;
                    bestDistance = distance;
                }
            } else if (distance < bestDistance) {
                best = p;
                bestDistance = distance;
            }
        }
        taken[*best] = true;
        layout.slots.push_back({z.zone, static_cast<double>(*best) * step});
    }
    std::sort(layout.slots.begin(), layout.slots.end(),
              [](const Slot& a, const Slot& b) { return a.angle < b.angle; });
    return layout;
}

std::optional<int> slotAt(const Layout& layout, Point offset, double deadRadius) {
    if (std::sqrt(offset.x * offset.x + offset.y * offset.y) < deadRadius) return layout.hub;
    if (layout.slots.empty()) return std::nullopt;
    if (layout.slots.size() == 1) return layout.slots.front().zone;
    const double theta = degrees(offset.y, offset.x);
    size_t best = 0;
    double bestDistance = circular(layout.slots[0].angle, theta);
    for (size_t i = 1; i < layout.slots.size(); ++i) {
        const double distance = circular(layout.slots[i].angle, theta);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return layout.slots[best].zone;
}

} // namespace qb::RadialLayout
