#include "WindowCore/FocusLayout.h"

#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

Display display(Rect frame, Rect visible, double widthMM = 0) {
    MonitorFingerprint f;
    f.widthMM = widthMM;
    return Display(1, "Test", frame, visible, std::nullopt, f);
}

TEST(FocusLayout, IsUltrawide) {
    struct Case {
        double w, h;
        bool expected;
    } cases[] = {{3440, 1440, true}, {2560, 1440, false}, {5120, 2400, false}, {2200, 1000, true}, {2199, 1000, false},
                 {3, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(FocusLayout::isUltrawide(display({0, 0, c.w, c.h}, {0, 0, c.w, c.h})), c.expected) << c.w << "x" << c.h;
}

TEST(FocusLayout, ReadingFrame) {
    // 4.3 points per millimetre without a physical width: 200 mm is 860 points.
    const Display plain = display({0, 0, 3440, 1440}, {0, 0, 3440, 1415});
    EXPECT_EQ(FocusLayout::readingFrame(plain, 200, 10), Rect(1290, 10, 860, 1395));
    // With a density: 3440 / 800 = 4.3 too, from the physical width this time; odd inset.
    const Display measured = display({0, 0, 3440, 1440}, {0, 0, 3440, 1415}, 800);
    EXPECT_EQ(FocusLayout::readingFrame(measured, 100.5, 0.5), Rect(1504, 1, 432, 1414));
    // Wider than the inset visible frame: the full inset width.
    EXPECT_EQ(FocusLayout::readingFrame(plain, 2000, 20), Rect(20, 20, 3400, 1375));
}

TEST(FocusLayout, HoleRect) {
    const Display d = display({1920, 0, 2560, 1440}, {1920, 0, 2560, 1415});
    // In the display's own coordinates, grown on all sides.
    EXPECT_EQ(FocusLayout::holeRect(d, Rect(2000, 100, 800, 600), 8), Rect(72, 92, 816, 616));
    // Hanging off the display: the whole grown rectangle, partly outside.
    EXPECT_EQ(FocusLayout::holeRect(d, Rect(1800, 100, 400, 600), 4), Rect(-124, 96, 408, 608));
    // Entirely on another display, or reaching only 1 point into this one.
    EXPECT_EQ(FocusLayout::holeRect(d, Rect(0, 0, 800, 600), 8), std::nullopt);
    EXPECT_EQ(FocusLayout::holeRect(d, Rect(1000, 100, 913, 600), 8), std::nullopt);
    EXPECT_TRUE(FocusLayout::holeRect(d, Rect(1000, 100, 913.5, 600), 8));
}

} // namespace
} // namespace qb
