#include "WindowCore/LayoutEngine.h"

#include "Support/GeometryPrinters.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

Display display(uint32_t id, Rect frame, Rect visible) { return Display(id, "D" + std::to_string(id), frame, visible); }

TEST(WindowActionTest, CasesTitlesAndStringValuesInOrder) {
    struct Row {
        WindowAction action;
        const char* raw;
        const char* title;
    };
    const std::vector<Row> table{
        {WindowAction::leftHalf, "leftHalf", "Left Half"},
        {WindowAction::rightHalf, "rightHalf", "Right Half"},
        {WindowAction::topHalf, "topHalf", "Top Half"},
        {WindowAction::bottomHalf, "bottomHalf", "Bottom Half"},
        {WindowAction::maximize, "maximize", "Maximize"},
        {WindowAction::center, "center", "Center"},
        {WindowAction::nextDisplay, "nextDisplay", "Move to Next Display"},
        {WindowAction::previousDisplay, "previousDisplay", "Move to Previous Display"},
    };
    ASSERT_EQ(allWindowActions().size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].raw);
        EXPECT_EQ(allWindowActions()[i], table[i].action);
        EXPECT_EQ(rawValue(table[i].action), table[i].raw);
        EXPECT_EQ(title(table[i].action), table[i].title);
        EXPECT_EQ(parseWindowAction(table[i].raw), table[i].action);
        EXPECT_EQ(json::encodeValue(table[i].action), json::Json(table[i].raw));
        EXPECT_EQ(json::get<WindowAction>(json::Json(table[i].raw)), table[i].action);
    }
    for (const char* bad : {"", "LeftHalf", "left", "maximise", "Maximize", "leftHalf "})
        EXPECT_FALSE(parseWindowAction(bad).has_value()) << bad;
    EXPECT_THROW(json::get<WindowAction>(json::Json("center ")), json::DecodingError);
}

struct FrameCase {
    const char* label;
    WindowAction action;
    Rect visible;
    Rect window;
    Rect expected;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.label; }

class LayoutEngineFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(LayoutEngineFrameTest, SingleDisplayTargets) {
    const auto& c = GetParam();
    std::vector<Display> displays{display(1, Rect(0, 0, c.visible.maxX(), c.visible.maxY() + 25), c.visible)};
    auto result = LayoutEngine::frame(c.action, displays, c.window);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayoutEngineFrameTest,
    ::testing::Values(
        // Odd widths: the halves meet at 756 without a gap.
        FrameCase{"leftOdd", WindowAction::leftHalf, Rect(0, 0, 1511, 944), Rect(10, 10, 300, 300), Rect(0, 0, 756, 944)},
        FrameCase{"rightOdd", WindowAction::rightHalf, Rect(0, 0, 1511, 944), Rect(10, 10, 300, 300),
                  Rect(756, 0, 755, 944)},
        FrameCase{"topOdd", WindowAction::topHalf, Rect(0, 25, 1440, 875), Rect(10, 30, 300, 300),
                  Rect(0, 463, 1440, 437)},
        FrameCase{"bottomOdd", WindowAction::bottomHalf, Rect(0, 25, 1440, 875), Rect(10, 30, 300, 300),
                  Rect(0, 25, 1440, 438)},
        FrameCase{"maximize", WindowAction::maximize, Rect(0, 0, 1440, 875), Rect(10, 10, 300, 300),
                  Rect(0, 0, 1440, 875)},
        FrameCase{"maximizeRoundsEdges", WindowAction::maximize, Rect(0.4, 24.5, 1439.2, 875.4),
                  Rect(10, 30, 300, 300), Rect(0, 25, 1440, 875)},
        FrameCase{"centerOdd", WindowAction::center, Rect(0, 0, 1440, 875), Rect(5, 5, 801, 601),
                  Rect(320, 137, 801, 601)},
        FrameCase{"centerTooLarge", WindowAction::center, Rect(0, 0, 1440, 875), Rect(-50, -50, 3000, 2000),
                  Rect(0, 0, 1440, 875)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LayoutEngineTest, NoDisplaysGiveNoneForEveryAction) {
    for (auto action : allWindowActions())
        EXPECT_FALSE(LayoutEngine::frame(action, {}, Rect(0, 0, 100, 100)).has_value()) << rawValue(action);
}

TEST(LayoutEngineTest, DisplayActionsNeedTwoDisplays) {
    std::vector<Display> one{display(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875))};
    EXPECT_FALSE(LayoutEngine::frame(WindowAction::nextDisplay, one, Rect(0, 0, 100, 100)));
    EXPECT_FALSE(LayoutEngine::frame(WindowAction::previousDisplay, one, Rect(0, 0, 100, 100)));
}

TEST(LayoutEngineTest, DisplayActionsStepInDisplayOrderAndWrap) {
    // Listed out of order: the engine sorts left to right (A, B, C).
    const Display a = display(1, Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 800));
    const Display b = display(2, Rect(1000, 0, 1000, 800), Rect(1000, 0, 1000, 800));
    const Display c = display(3, Rect(2000, 0, 1000, 800), Rect(2000, 0, 1000, 800));
    const std::vector<Display> displays{c, a, b};
    const Rect onA(100, 100, 200, 200), onC(2100, 100, 200, 200);
    struct Row {
        WindowAction action;
        Rect window;
        Rect expected;
    };
    for (const Row& row : std::vector<Row>{
             {WindowAction::nextDisplay, onA, Rect(1100, 100, 200, 200)},
             {WindowAction::nextDisplay, onC, Rect(100, 100, 200, 200)},      // C wraps to A
             {WindowAction::previousDisplay, onA, Rect(2100, 100, 200, 200)},  // A wraps to C
             {WindowAction::previousDisplay, onC, Rect(1100, 100, 200, 200)},
         }) {
        SCOPED_TRACE(rawValue(row.action));
        EXPECT_EQ(LayoutEngine::frame(row.action, displays, row.window), row.expected);
    }
}

TEST(LayoutEngineTest, MovesToAnotherDisplayKeepingTheRelativeCentre) {
    const std::vector<Display> displays{display(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875)),
                                        display(2, Rect(1440, 0, 2560, 1440), Rect(1440, 0, 2560, 1415))};
    EXPECT_EQ(LayoutEngine::frame(WindowAction::nextDisplay, displays, Rect(100, 100, 800, 600)),
              Rect(1929, 347, 800, 600));
}

TEST(LayoutEngineTest, WindowMostlyOnTheSecondDisplayUsesThatDisplay) {
    const std::vector<Display> displays{display(1, Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 780)),
                                        display(2, Rect(1000, 0, 1200, 800), Rect(1000, 0, 1200, 780))};
    // Left edge on the first display, most of the area on the second.
    EXPECT_EQ(LayoutEngine::frame(WindowAction::leftHalf, displays, Rect(900, 100, 600, 300)),
              Rect(1000, 0, 600, 780));
    EXPECT_EQ(LayoutEngine::frame(WindowAction::nextDisplay, displays, Rect(900, 100, 600, 300)),
              Rect(0, 100, 600, 300));  // wraps to the first; the left edge is clamped into it
}

TEST(LayoutEngineTest, MapToDisplayShrinksClampsAndDoesNotRound) {
    struct Row {
        const char* label;
        Rect window, source, target, expected;
    };
    const std::vector<Row> table{
        {"shrinkAndClamp", Rect(0, 0, 2000, 1200), Rect(0, 0, 1440, 875), Rect(2560, 0, 1440, 875),
         Rect(2560, 0, 1440, 875)},
        {"relativeCentre", Rect(100, 100, 800, 600), Rect(0, 0, 1000, 1000), Rect(1000, 0, 2000, 500),
         Rect(1600, 0, 800, 500)},  // centre (0.5, 0.4) → (2000, 200); the height shrinks to 500, y clamps to 0
        {"unroundedHalfPoints", Rect(450, 450, 100, 100), Rect(0, 0, 1000, 1000), Rect(0, 0, 333, 333),
         Rect(116.5, 116.5, 100, 100)},
        {"centreOutsideSourceClampsToFarEdge", Rect(1500, 0, 100, 100), Rect(0, 0, 1000, 1000),
         Rect(2000, 0, 1000, 1000), Rect(2900, 0, 100, 100)},
        {"emptySourceUsesMiddle", Rect(0, 0, 100, 50), Rect(0, 0, 0, 0), Rect(0, 0, 301, 201),
         Rect(100.5, 75.5, 100, 50)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(LayoutEngine::mapToDisplay(row.window, row.source, row.target), row.expected);
    }
}

} // namespace
} // namespace qb
