#include "WindowCore/RadialLayout.h"

#include "WindowCore/BuiltinGrids.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace qb
