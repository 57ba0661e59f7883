// The program's menu opens where it fits whole and never over the icon that opened it.
#include "Quorbelle/Menus/MenuPlacement.h"
#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

#include <vector>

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

// A submenu of a menu that opened leftwards from the screen's right edge keeps going left
// rather than cover the menus still open; one that covers none stays where it was put.
TEST(MenuPlacement, ASubmenuOpensAwayFromTheMenusStillOpen) {
    const Rect screen(0, 0, 1366, 768);
    const Rect main(979, 36, 383, 428);  // the program's menu, at the right edge
    const Rect grid(722, 286, 257, 198);  // its submenu, opened to the left
    struct Case {
        const char* where;
        Rect proposed, parent;
        std::vector<Rect> open;
        double x;
    };
    const Case cases[] = {
        {"over the menu: goes left of its parent", Rect(979, 108, 371, 660), grid, {grid, main}, 722 - 371},
        {"beside, covering nothing: stays", Rect(351, 108, 371, 660), grid, {grid, main}, 351},
        {"a first submenu beside the menu: stays", Rect(722, 286, 257, 198), main, {main}, 722},
        // No room on the left: on the right of its parent when that covers nothing.
        {"no room left: right of its parent", Rect(200, 0, 300, 100), Rect(100, 0, 200, 200),
         {Rect(100, 0, 200, 200)}, 300},
        // Room on neither side: where it was put.
        {"room nowhere: as put", Rect(300, 108, 900, 600), grid, {grid, main}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(menuplacement::submenuX(c.proposed, c.parent, c.open, screen), c.x);
    }
}

} // namespace
} // namespace qb
