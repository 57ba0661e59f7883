#include "WindowCore/Geometry.h"

#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qb;

namespace {

Display makeDisplay(uint32_t id, Rect frame) {
    return Display(id, "Display " + std::to_string(id), frame, frame);
}

std::vector<uint32_t> ids(const std::vector<Display>& displays) {
    std::vector<uint32_t> out;
    for (const auto& d : displays) out.push_back(d.id);
    return out;
}

} // namespace

TEST(GeometryTest, FlippedConvertsBothWays) {
    Rect screen(100, 0, 500, 400);
    Rect ax = Geometry::flipped(screen, 1080);
    EXPECT_EQ(ax, Rect(100, 680, 500, 400));
    EXPECT_EQ(Geometry::flipped(ax, 1080), screen);
    // A rectangle given with a negative size is normalised first.
    EXPECT_EQ(Geometry::flipped(Rect(600, 400, -500, -400), 1080), Rect(100, 680, 500, 400));
}

struct RoundCase {
    Rect in;
    Rect out;
};

std::ostream& operator<<(std::ostream& os, const RoundCase& c) {
    PrintTo(c.in, &os);
    return os;
}

class GeometryRounded : public ::testing::TestWithParam<RoundCase> {};

TEST_P(GeometryRounded, RoundsEdgesHalfAwayFromZero) {
    EXPECT_EQ(Geometry::rounded(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, GeometryRounded,
                         ::testing::Values(RoundCase{{-0.5, 0.5, 1, 1}, {-1, 1, 2, 1}},
                                           RoundCase{{0.4, 0, 10.2, 10}, {0, 0, 11, 10}},
                                           RoundCase{{2.5, -2.5, 1, 1}, {3, -3, 1, 1}},
                                           RoundCase{{333.333, 0, 333.333, 600}, {333, 0, 334, 600}},
                                           RoundCase{{10, 20, 30, 40}, {10, 20, 30, 40}}));

TEST(GeometryTest, PrimaryHeight) {
    Display left = makeDisplay(1, {-1920, 0, 1920, 1200});
    Display primary = makeDisplay(2, {0, 0, 1440, 900});
    Display above = makeDisplay(3, {0, 900, 2560, 1440});
    EXPECT_EQ(Geometry::primaryHeight({left, above, primary}), 900);
    // Without a display at the origin, the first display stands in.
    EXPECT_EQ(Geometry::primaryHeight({above, left}), 1440);
    EXPECT_EQ(Geometry::primaryHeight({}), 0);
    // The full frame, not the visible frame, gives the height.
    Display withMenuBar(4, "Built-in", {0, 0, 1512, 982}, {0, 0, 1512, 944});
    EXPECT_EQ(Geometry::primaryHeight({withMenuBar}), 982);
}

TEST(GeometryTest, ClampedSize) {
    EXPECT_EQ(Geometry::clampedSize({2000, 500}, Rect(0, 0, 1440, 900)), Size(1440, 500));
    EXPECT_EQ(Geometry::clampedSize({800, 1200}, Rect(0, 0, 1440, 900)), Size(800, 900));
}

TEST(GeometryTest, SortDisplaysLeftToRightThenUpperFirstStable) {
    Display lowerA = makeDisplay(1, {0, 0, 1440, 900});
    Display upper = makeDisplay(2, {0, 900, 1440, 900});
    Display farLeftShort = makeDisplay(3, {-800, 0, 800, 600});
    Display right = makeDisplay(4, {1440, 0, 1920, 1080});
    Display lowerB = makeDisplay(5, {0, 0, 1440, 900});  // equal keys to lowerA

    std::vector<Display> list{right, lowerA, upper, lowerB, farLeftShort};
    EXPECT_EQ(ids(Geometry::sortedDisplays(list)), (std::vector<uint32_t>{3, 2, 1, 5, 4}));
    Geometry::sortDisplays(list);
    EXPECT_EQ(ids(list), (std::vector<uint32_t>{3, 2, 1, 5, 4}));
}

struct PickCase {
    const char* what;
    Rect rect;
    std::vector<Display> displays;
    std::optional<uint32_t> expected;
};

std::ostream& operator<<(std::ostream& os, const PickCase& c) { return os << c.what; }

class GeometryDisplayPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(GeometryDisplayPick, ChoosesTheDisplay) {
    const auto& c = GetParam();
    auto d = Geometry::display(c.rect, c.displays);
    ASSERT_EQ(d.has_value(), c.expected.has_value()) << c.what;
    if (d) {
        EXPECT_EQ(d->id, *c.expected) << c.what;
    }
}

const Display kA = makeDisplay(1, {0, 0, 1000, 1000});
const Display kB = makeDisplay(2, {1000, 0, 1000, 1000});
const Display kFar = makeDisplay(3, {5000, 0, 1000, 1000});

INSTANTIATE_TEST_SUITE_P(
    Cases, GeometryDisplayPick,
    ::testing::Values(
        PickCase{"largest overlap", {900, 100, 400, 400}, {kA, kB}, 2},
        PickCase{"equal overlap goes to the earlier", {900, 100, 200, 400}, {kA, kB}, 1},
        PickCase{"equal overlap goes to the earlier (reversed list)", {900, 100, 200, 400}, {kB, kA}, 2},
        // Touching the wide display's top edge is no overlap, so the nearest centre decides.
        PickCase{"touching an edge is no overlap",
                 {0, 1000, 300, 150},
                 {makeDisplay(10, {0, 0, 4000, 1000}), makeDisplay(11, {0, 1200, 500, 500})},
                 11},
        PickCase{"off every display: nearest centre", {3200, 400, 100, 200}, {kA, kB, kFar}, 2},
        PickCase{"half-way between centres goes to the earlier", {950, 2000, 100, 100}, {kA, kB}, 1},
        PickCase{"half-way between centres (reversed list)", {950, 2000, 100, 100}, {kB, kA}, 2},
        PickCase{"visible frame plays no part",
                 {0, 950, 100, 40},
                 {Display(7, "Menu bar", {0, 0, 1000, 1000}, {0, 0, 1000, 900}), kB},
                 7},
        PickCase{"empty list", {0, 0, 10, 10}, {}, std::nullopt}));
