#include "WindowCore/RestorePlanner.h"

#include "Support/MonitorDisplay.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using RestorePlanner::Move;

using test::display;

WindowRecord rec(const std::string& bundle, Rect relative, Size monitor = {1920, 1080},
                 std::optional<uint32_t> number = std::nullopt, const std::string& title = "",
                 const std::string& monitorID = "M") {
    return WindowRecord{bundle, bundle, title, number, monitorID, relative, monitor};
}

WindowDescriptor win(const std::string& bundle, Rect frame = Rect(0, 0, 10, 10),
                     std::optional<uint32_t> number = std::nullopt, const std::string& title = "") {
    return WindowDescriptor{bundle, bundle, title, number, frame, false, false};
}

TEST(RestorePlannerTarget, ScalesEachAxisFromTheRememberedMonitorSize) {
    const std::vector<Display> displays{display("M", Rect(0, 0, 2560, 1440), Rect(0, 0, 2560, 1415))};
    EXPECT_EQ(RestorePlanner::targetFrame(rec("a", Rect(100, 50, 800, 600)), displays), Rect(133, 67, 1067, 800));
}

TEST(RestorePlannerTarget, LimitsAndClampsIntoTheVisibleFrame) {
    const std::vector<Display> primary{display("M", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055))};
    struct Case {
        const char* what;
        WindowRecord record;
        Rect expected;
    } cases[] = {
        {"below the visible frame", rec("a", Rect(0, 1000, 800, 600)), Rect(0, 480, 800, 600)},
        {"wider than the monitor", rec("a", Rect(500, 100, 3000, 400)), Rect(0, 100, 1920, 400)},
        {"above the top edge: the menu bar is left free", rec("a", Rect(10, 0, 800, 600)), Rect(10, 25, 800, 600)},
        {"taller than the visible frame", rec("a", Rect(10, 0, 800, 2000)), Rect(10, 25, 800, 1055)},
        {"zero monitor size: unscaled", rec("a", Rect(100, 50, 800, 600), {0, 0}), Rect(100, 50, 800, 600)},
        {"negative monitor size: unscaled", rec("a", Rect(100, 50, 800, 600), {-1920, -1080}), Rect(100, 50, 800, 600)},
        {"one axis zero: only the other scales", rec("a", Rect(100, 50, 800, 600), {960, 0}), Rect(200, 50, 1600, 600)},
        {"half points round away from zero", rec("a", Rect(100.5, 50.5, 800, 600)), Rect(101, 51, 800, 600)},
        // So small a remembered size gives no usable scale (0 × ∞ would make the frame NaN,
        // and a NaN frame moved to and snapshotted again could never be written to a file).
        {"size too small to scale by: unscaled", rec("a", Rect(0, 0, 800, 600), {1e-320, 1e-320}), Rect(0, 25, 800, 600)},
    };
    for (const auto& c : cases) EXPECT_EQ(RestorePlanner::targetFrame(c.record, primary), c.expected) << c.what;
}

TEST(RestorePlannerTarget, SecondDisplayAndMissingMonitor) {
    const std::vector<Display> displays{display("P", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055)),
                                        display("S", Rect(1920, 200, 2560, 1440), Rect(1920, 200, 2560, 1440), 2)};
    // The second display is (1920, −560, 2560, 1440) in accessibility coordinates.
    EXPECT_EQ(RestorePlanner::targetFrame(rec("a", Rect(80, 60, 1000, 700), {2560, 1440}, {}, "", "S"), displays),
              Rect(2000, -500, 1000, 700));
    EXPECT_EQ(RestorePlanner::targetFrame(rec("a", Rect(80, 60, 1000, 700), {2560, 1440}, {}, "", "X"), displays),
              std::nullopt);
    EXPECT_EQ(RestorePlanner::targetFrame(rec("a", Rect(0, 0, 10, 10)), {}), std::nullopt);
}

TEST(RestorePlannerMatch, ThreePassesInOrder) {
    // Record 0 has number 7; record 1 has no number and title T. Window 0 has number 9 and
    // title T; window 1 has number 7 and another title.
    std::vector<WindowRecord> records{rec("a", {}, {}, 7u, "X"), rec("a", {}, {}, std::nullopt, "T")};
    std::vector<WindowDescriptor> windows{win("a", {}, 9u, "T"), win("a", {}, 7u, "Other")};
    EXPECT_EQ(RestorePlanner::match(records, windows), (std::map<size_t, size_t>{{0, 1}, {1, 0}}));
}

TEST(RestorePlannerMatch, WindowNumbersNeverPairDifferentApplications) {
    std::vector<WindowRecord> records{rec("a", {}, {}, 7u)};
    EXPECT_TRUE(RestorePlanner::match(records, {win("b", {}, 7u)}).empty());
    EXPECT_EQ(RestorePlanner::match(records, {win("b", {}, 7u), win("a", {}, 7u)}), (std::map<size_t, size_t>{{0, 1}}));
}

TEST(RestorePlannerMatch, OrderPassNeedsEqualCounts) {
    std::vector<WindowRecord> two{rec("a", {}), rec("a", {})};
    EXPECT_TRUE(RestorePlanner::match(two, {win("a"), win("a"), win("a")}).empty());
    EXPECT_EQ(RestorePlanner::match(two, {win("a"), win("b"), win("a")}), (std::map<size_t, size_t>{{0, 0}, {1, 2}}));
    // Groups are independent: "b" fails on counts, "a" still pairs.
    std::vector<WindowRecord> mixed{rec("b", {}), rec("a", {})};
    EXPECT_EQ(RestorePlanner::match(mixed, {win("b"), win("b"), win("a")}), (std::map<size_t, size_t>{{1, 2}}));
    // An empty title is no title: only the order pass pairs it.
    std::vector<WindowRecord> untitled{rec("a", {}, {}, std::nullopt, "")};
    EXPECT_EQ(RestorePlanner::match(untitled, {win("a", {}, std::nullopt, ""), win("a", {}, std::nullopt, "")}),
              (std::map<size_t, size_t>{}));
    EXPECT_EQ(RestorePlanner::match(untitled, {win("a", {}, 3u, "Doc")}), (std::map<size_t, size_t>{{0, 0}}));
}

TEST(RestorePlannerPlan, TwoPointsIsInPlaceTwoAndAHalfMoves) {
    const std::vector<Display> displays{display("M", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055))};
    WindowSnapshot s{Date{}, "M", "timer", {rec("a", Rect(100, 100, 800, 600))}};
    EXPECT_TRUE(RestorePlanner::plan(s, {win("a", Rect(102, 100, 800, 600))}, displays).empty());
    EXPECT_TRUE(RestorePlanner::plan(s, {win("a", Rect(98, 102, 802, 598))}, displays).empty());
    EXPECT_EQ(RestorePlanner::plan(s, {win("a", Rect(102.5, 100, 800, 600))}, displays),
              (std::vector<Move>{{0, Rect(100, 100, 800, 600)}}));
    EXPECT_EQ(RestorePlanner::plan(s, {win("a", Rect(100, 100, 800, 597.5))}, displays),
              (std::vector<Move>{{0, Rect(100, 100, 800, 600)}}));
}

TEST(RestorePlannerPlan, SkipsMinimisedFullScreenAndDisconnectedAndSortsByWindow) {
    const std::vector<Display> displays{display("M", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080))};
    WindowSnapshot s{Date{},
                     "M",
                     "timer",
                     {rec("c", Rect(300, 0, 100, 100)), rec("gone", Rect(0, 0, 100, 100), {}, {}, "", "X"),
                      rec("b", Rect(200, 0, 100, 100)), rec("min", Rect(0, 0, 100, 100)),
                      rec("full", Rect(0, 0, 100, 100)), rec("a", Rect(100, 0, 100, 100))}};
    std::vector<WindowDescriptor> windows{win("a"), win("b"), win("min"), win("gone"), win("full"), win("c")};
    windows[2].isMinimized = true;
    windows[4].isFullscreen = true;
    EXPECT_EQ(RestorePlanner::plan(s, windows, displays),
              (std::vector<Move>{{0, Rect(100, 0, 100, 100)}, {1, Rect(200, 0, 100, 100)}, {5, Rect(300, 0, 100, 100)}}));

    // The minimised window keeps its record: a second window of that application is not
    // offered the record instead.
    WindowSnapshot one{Date{}, "M", "timer", {rec("min", Rect(0, 0, 100, 100), {}, 4u)}};
    std::vector<WindowDescriptor> two{win("min", Rect(500, 500, 10, 10), 4u), win("min", Rect(500, 500, 10, 10))};
    two[0].isMinimized = true;
    EXPECT_TRUE(RestorePlanner::plan(one, two, displays).empty());
}

} // namespace
} // namespace qb
