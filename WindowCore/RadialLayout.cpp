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

// The free positions of the ring, with the nearest free one in either direction found in
// near-constant time: each position points at itself while free and at its neighbour once
// taken, and look-ups shorten the chains they walk. At least one position must stay free.
class FreeRing {
public:
    explicit FreeRing(size_t count) : up_(count), down_(count) {
        for (size_t p = 0; p < count; ++p) up_[p] = down_[p] = p;
    }
    size_t size() const { return up_.size(); }
    size_t freeUp(size_t p) { return find(up_, p); }      // p or the first free after it
    size_t freeDown(size_t p) { return find(down_, p); }  // p or the first free before it
    void take(size_t p) {
        up_[p] = (p + 1) % size();
        down_[p] = (p + size() - 1) % size();
    }

private:
    static size_t find(std::vector<size_t>& next, size_t p) {
        while (next[p] != p) {
            next[p] = next[next[p]];
            p = next[p];
        }
        return p;
    }
    std::vector<size_t> up_, down_;
};

// The free position for a direction: the circularly nearest; positions whose distances
// differ by kTie or less count as tied, and the higher one on screen (larger sine) wins,
// then the smaller angle. Only the free positions within kTie of the nearest can win, and
// they lie next to the direction on either side.
size_t choose(FreeRing& ring, double step, double theta) {
    const size_t count = ring.size();
    const auto below = static_cast<size_t>(std::floor(theta / step)) % count;
    const size_t nearDown = ring.freeDown(below);
    const size_t nearUp = ring.freeUp((below + 1) % count);
    auto distance = [&](size_t p) { return circular(static_cast<double>(p) * step, theta); };
    const double nearest = std::min(distance(nearDown), distance(nearUp));

    std::vector<size_t> candidates;
    auto collect = [&](size_t from, bool up) {
        size_t p = from;
        for (size_t walked = 0; walked < count; ++walked) {
            if (distance(p) > nearest + kTie) return;
            if (std::find(candidates.begin(), candidates.end(), p) != candidates.end()) return;
            candidates.push_back(p);
            p = up ? ring.freeUp((p + 1) % count) : ring.freeDown((p + count - 1) % count);
        }
    };
    collect(nearDown, false);
    collect(nearUp, true);

    size_t best = candidates.front();
    for (size_t p : candidates) {
        const double s = sine(static_cast<double>(p) * step), b = sine(static_cast<double>(best) * step);
        if (s > b || (s == b && p < best)) best = p;
    }
    return best;
}
} // namespace

Layout make(const GridSpec& grid, const Rect& rect) {
    Layout layout;
    const auto zones = grid.zones();
    if (zones.empty()) return layout;

    const auto edges = GridLayout::edges(grid, rect);
    std::vector<Placed> placed;
    placed.reserve(zones.size());
    for (size_t i = 0; i < zones.size(); ++i) {
        const Rect f = GridLayout::frame(zones[i].cells, edges, rect);
        double dx = (f.midX() - rect.midX()) / std::max(1.0, rect.width());
        double dy = (f.midY() - rect.midY()) / std::max(1.0, rect.height());
        // Absurd gaps or margins from a file can leave a frame without a centre: such a zone
        // has no direction, and every comparison below needs numbers.
        if (!std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 0;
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
    FreeRing free(count);
    layout.slots.reserve(ring.size());
    for (const auto& z : ring) {
        const size_t position = choose(free, step, degrees(z.dy, z.dx));
        free.take(position);
        layout.slots.push_back({z.zone, static_cast<double>(position) * step});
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
