#include "WindowCore/RadialLayout.h"

#include "WindowCore/BuiltinGrids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>

namespace qb {
namespace {

using RadialLayout::Layout;
using RadialLayout::Slot;

GridSpec plain(int columns, int rows) {
    GridSpec g;
    g.columns.assign(static_cast<size_t>(columns), 1.0);
    g.rows.assign(static_cast<size_t>(rows), 1.0);
    return g;
}

TEST(RadialLayout, HalvesHaveTheFullZoneAsHub) {
    const Layout layout = RadialLayout::make(*GridTemplates::grid("halves"), Rect(0, 0, 2560, 1415));
    EXPECT_EQ(layout, (Layout{2, {Slot{1, 0}, Slot{0, 180}}}));
    EXPECT_EQ(RadialLayout::slotAt(layout, {-100, 5}, 26), 0);
    EXPECT_EQ(RadialLayout::slotAt(layout, {10, 10}, 26), 2);
    EXPECT_EQ(RadialLayout::slotAt(layout, {26, 0}, 26), 1);  // on the dead radius: outside it
}

TEST(RadialLayout, ThreeByThreeGivesEveryZoneItsOwnDirection) {
    const Layout layout = RadialLayout::make(plain(3, 3), Rect(0, 0, 1800, 1200));
    // Zones in row-major order: 0 1 2 / 3 4 5 / 6 7 8; the centre cell is the hub.
    EXPECT_EQ(layout, (Layout{4, {Slot{5, 0}, Slot{2, 45}, Slot{1, 90}, Slot{0, 135}, Slot{3, 180}, Slot{6, 225},
                                  Slot{7, 270}, Slot{8, 315}}}));
    EXPECT_EQ(RadialLayout::slotAt(layout, {100, 110}, 26), 2);
    EXPECT_EQ(RadialLayout::slotAt(layout, {0, -100}, 26), 7);
    EXPECT_EQ(RadialLayout::slotAt(layout, {100, -1}, 26), 5);  // 359.4°: nearest is 0°, circularly
}

TEST(RadialLayout, FourByThreeHasNoHubAndTwelvePositions) {
    const Layout layout = RadialLayout::make(plain(4, 3), Rect(0, 0, 1600, 900));
    EXPECT_EQ(layout.hub, std::nullopt);
    ASSERT_EQ(layout.slots.size(), 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(layout.slots[i].angle, 30.0 * static_cast<double>(i));
    auto zoneAt = [&](double angle) {
        for (const auto& s : layout.slots)
            if (s.angle == angle) return s.zone;
        return -1;
    };
    // The middle cells choose last: the left one (direction 180) ties between 90 and 270
    // and takes the higher; the right one takes what is left.
    EXPECT_EQ(zoneAt(90), 5);
    EXPECT_EQ(zoneAt(270), 6);
    // Inside the dead radius with no hub: none.
    EXPECT_EQ(RadialLayout::slotAt(layout, {3, 3}, 26), std::nullopt);
}

TEST(RadialLayout, FewZonesStillUseEightPositions) {
    GridSpec g = plain(2, 1);
    const Layout layout = RadialLayout::make(g, Rect(0, 0, 1000, 1000));
    EXPECT_EQ(layout, (Layout{std::nullopt, {Slot{1, 0}, Slot{0, 180}}}));
    // Between the slots, the nearer; exactly between, the earlier (smaller angle).
    EXPECT_EQ(RadialLayout::slotAt(layout, {-10, 100}, 26), 0);
    EXPECT_EQ(RadialLayout::slotAt(layout, {0, 100}, 26), 1);
    g.explicitZones = {{"Only", {0, 0, 1, 1}}};
    const Layout one = RadialLayout::make(g, Rect(0, 0, 1000, 1000));
    EXPECT_EQ(one, (Layout{std::nullopt, {Slot{0, 180}}}));
    EXPECT_EQ(RadialLayout::slotAt(one, {100, 0}, 26), 0);  // one slot: always it
}

TEST(RadialLayout, NoZones) {
    const Layout empty = RadialLayout::make(plain(0, 0), Rect(0, 0, 1000, 1000));
    EXPECT_EQ(empty, Layout{});
    EXPECT_EQ(RadialLayout::slotAt(empty, {100, 100}, 26), std::nullopt);
    EXPECT_EQ(RadialLayout::slotAt(empty, {1, 1}, 26), std::nullopt);
}

// The rule written out plainly: every zone visits every free position (quadratic, fine for
// the small grids below), so the quick search can be checked against it.
Layout plainLayout(const GridSpec& grid, const Rect& rect) {
    auto degrees = [](double y, double x) {
        double a = std::atan2(y, x) * 180 / std::numbers::pi;
        return a < 0 ? a + 360 : a;
    };
    auto circular = [](double a, double b) {
        const double d = std::fmod(std::fabs(a - b), 360);
        return std::min(d, 360 - d);
    };
    auto sine = [](double angle) { return std::sin(angle * std::numbers::pi / 180); };
    struct Z {
        int zone;
        double dx, dy, d;
    };
    Layout layout;
    const auto zones = grid.zones();
    if (zones.empty()) return layout;
    std::vector<Z> all;
    for (size_t i = 0; i < zones.size(); ++i) {
        const Rect f = GridLayout::frame(zones[i].cells, grid, rect);
        const double dx = (f.midX() - rect.midX()) / std::max(1.0, rect.width());
        const double dy = (f.midY() - rect.midY()) / std::max(1.0, rect.height());
        all.push_back({int(i), dx, dy, std::hypot(dx, dy)});
    }
    size_t nearest = 0;
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].d < all[nearest].d) nearest = i;
    if (all[nearest].d < 0.12) layout.hub = all[nearest].zone;
    std::vector<Z> ring;
    for (const auto& z : all)
        if (!layout.hub || z.zone != *layout.hub) ring.push_back(z);
    std::stable_sort(ring.begin(), ring.end(), [](const Z& a, const Z& b) { return a.d > b.d; });
    const size_t count = std::max<size_t>(8, ring.size());
    const double step = 360.0 / double(count);
    std::vector<bool> taken(count);
    for (const auto& z : ring) {
        const double theta = degrees(z.dy, z.dx);
        std::optional<size_t> best;
        for (size_t p = 0; p < count; ++p) {
            if (taken[p]) continue;
            const double d = circular(double(p) * step, theta);
            if (!best) { best = p; continue; }
            const double bd = circular(double(*best) * step, theta);
            if (std::fabs(d - bd) <= 0.01 ? sine(double(p) * step) > sine(double(*best) * step) : d < bd) best = p;
        }
        taken[*best] = true;
        layout.slots.push_back({z.zone, double(*best) * step});
    }
    std::sort(layout.slots.begin(), layout.slots.end(), [](const Slot& a, const Slot& b) { return a.angle < b.angle; });
    return layout;
}

// Uneven weights, explicit zones that overlap or lie outside, and grids of many zones: the
// quick search places every zone where the plain rule does.
TEST(RadialLayout, PlacesEveryZoneWhereThePlainRuleDoes) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> weight(0.2, 3.0);
    std::vector<std::pair<std::string, GridSpec>> grids;
    for (auto [c, r] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 2}, {5, 5}, {8, 6}, {12, 9}, {30, 20}}) {
        grids.push_back({std::to_string(c) + "x" + std::to_string(r), plain(c, r)});
        GridSpec uneven = plain(c, r);
        for (auto& w : uneven.columns) w = weight(random);
        for (auto& w : uneven.rows) w = weight(random);
        grids.push_back({"uneven " + std::to_string(c) + "x" + std::to_string(r), uneven});
    }
    GridSpec zoned = plain(6, 4);
    std::uniform_int_distribution<int64_t> cell(-1, 6), span(0, 4);
    for (int i = 0; i < 40; ++i)
        zoned.explicitZones.push_back({"z" + std::to_string(i), {cell(random), cell(random), span(random), span(random)}});
    grids.push_back({"explicit zones", zoned});
    for (const auto& [name, grid] : grids) {
        for (const Rect& rect : {Rect(0, 0, 1600, 900), Rect(-1080, 200, 1080, 1920), Rect(0, 0, 3440, 1415)}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(RadialLayout::make(grid, rect), plainLayout(grid, rect));
        }
    }
}

// The ring of a hand-edited grid stays bounded: beyond the cell limit there are no cell
// zones to place, and at the limit each zone still gets a position of its own.
TEST(RadialLayout, HugeGridsStayBounded) {
    EXPECT_EQ(RadialLayout::make(plain(300, 300), Rect(0, 0, 2560, 1415)), Layout{});
    EXPECT_EQ(RadialLayout::make(plain(100000, 100000), Rect(0, 0, 2560, 1415)), Layout{});

    const Layout atLimit = RadialLayout::make(plain(256, 256), Rect(0, 0, 2560, 1415));
    ASSERT_TRUE(atLimit.hub);  // a cell beside the centre
    const size_t ringSize = size_t(CellRange::kMaxBlocks) - 1;
    ASSERT_EQ(atLimit.slots.size(), ringSize);
    std::set<int> zones{*atLimit.hub};
    for (size_t i = 0; i < ringSize; ++i) {
        zones.insert(atLimit.slots[i].zone);
        EXPECT_DOUBLE_EQ(atLimit.slots[i].angle, 360.0 / double(ringSize) * double(i));
    }
    EXPECT_EQ(zones.size(), size_t(CellRange::kMaxBlocks));
}

// Gaps and margins so large that frames lose their centres give zones without a direction,
// never an undefined position.
TEST(RadialLayout, FramesWithoutACentreStillGetPositions) {
    GridSpec g = plain(3, 3);
    g.gap = 1e308;
    g.margin = 1e308;
    const Layout layout = RadialLayout::make(g, Rect(0, 0, 1600, 900));
    std::set<double> angles;
    for (const auto& s : layout.slots) angles.insert(s.angle);
    EXPECT_EQ(angles.size(), layout.slots.size());
    EXPECT_EQ(layout.slots.size() + (layout.hub ? 1 : 0), 9u);
}

} // namespace
} // namespace qb
