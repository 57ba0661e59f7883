// The program's menu opens where it fits whole and never over the icon that opened it.
#include "Quorbelle/Menus/MenuPlacement.h"
#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(MenuPlacement, BelowElseAboveElseBesideNeverOverTheIcon) {
    struct Case {
        const char* where;
        Rect icon;
        Size menu;
        Rect expected;
    };
    const Rect screen(0, 0, 1366, 768);
    const Case cases[] = {
        // Room below: under the icon, the edges on its side of the screen aligned.
        {"below", Rect(100, 0, 24, 24), {300, 500}, Rect(100, 24, 300, 500)},
        {"below at the right edge", Rect(1334, 4, 28, 28), {300, 500}, Rect(1062, 32, 300, 500)},
        {"below, pulled in from the left", Rect(800, 4, 28, 28), {1000, 500}, Rect(0, 32, 1000, 500)},
        // A bottom panel's icon: above it.
        {"above", Rect(1300, 730, 30, 30), {300, 500}, Rect(1030, 230, 300, 500)},
        // Neither: beside it on the side with more room, from as high as it may stand.
        {"beside, left", Rect(1000, 190, 24, 24), {330, 600}, Rect(670, 168, 330, 600)},
        {"beside, right", Rect(440, 190, 24, 24), {330, 600}, Rect(464, 168, 330, 600)},
        // Taller than the screen: beside, as tall as the screen, scrolling.
        {"taller than the screen", Rect(900, 190, 24, 24), {330, 1000}, Rect(570, 0, 330, 768)},
    };
    for (const auto& c : cases) {
        const Rect got = menuplacement::place(c.icon, c.menu, screen);
        EXPECT_EQ(got, c.expected) << c.where;
        EXPECT_FALSE(got.intersects(c.icon)) << c.where;
        EXPECT_GE(got.minY(), screen.minY()) << c.where;
        EXPECT_LE(got.maxY(), screen.maxY()) << c.where;
    }
}

} // namespace
} // namespace qb
