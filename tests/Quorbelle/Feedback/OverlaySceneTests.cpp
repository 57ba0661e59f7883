#include "Quorbelle/Feedback/OverlayScene.h"
#include "Support/Grids.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

using Style = ZoneOverlay::Style;
using Edge = OverlayElement::Edge;

// 1000 × 600 with a 24-point menu bar; no gaps or margins, so zones split the visible frame.
const Display kMain{1, "Main", Rect(0, 0, 1000, 600), Rect(0, 0, 1000, 576), std::string("MAIN")};

using test::grid;
using test::leftRightFull;

OverlayScene build(const ZoneOverlay::Content& c, const Display& d = kMain) {
    return OverlayScene::build(c, d, 12);
}

std::vector<std::string> subtitles(const OverlayScene& s) {
    std::vector<std::string> out;
    for (const auto& e : s.elements) out.push_back(e.label ? e.label->subtitle : "-");
    return out;
}

TEST(OverlaySceneTests, NothingWithoutContentOrDisplay) {
    EXPECT_TRUE(OverlayScene::build(std::nullopt, kMain, 12).elements.empty());
    EXPECT_TRUE(OverlayScene::build(ZoneOverlay::Content::of(leftRightFull()), std::nullopt, 12).elements.empty());
}

// Zones lie in the visible frame, placed from the panel's top-left: under a menu bar the
// top row starts that far down; a display away from the origin is measured from its own
// corner.
TEST(OverlaySceneTests, ElementsArePlacedInPanelCoordinatesWithinTheVisibleFrame) {
    const auto two = grid({1, 1}, {1, 1});
    auto scene = build(ZoneOverlay::Content::of(two));
    ASSERT_EQ(scene.elements.size(), 4u);
    EXPECT_EQ(scene.elements[0].frame, Rect(0, 24, 500, 288));    // top left, below the bar
    EXPECT_EQ(scene.elements[3].frame, Rect(500, 312, 500, 288)); // bottom right
    EXPECT_EQ(scene.radius, 12);

    // Above and to the right of the main display, with a Dock of 50 at its bottom.
    const Display side{2, "Side", Rect(1000, 600, 800, 500), Rect(1000, 650, 800, 450), std::string("SIDE")};
    scene = build(ZoneOverlay::Content::of(two), side);
    EXPECT_EQ(scene.elements[0].frame, Rect(0, 0, 400, 225));
    EXPECT_EQ(scene.elements[3].frame, Rect(400, 225, 400, 225));
}

TEST(OverlaySceneTests, ZonesAreLabelledByNumberAndNameAndABigZoneOverSmallOnesOnlyWhileLit) {
    auto content = ZoneOverlay::Content::of(leftRightFull());
    auto scene = build(content);
    ASSERT_EQ(scene.elements.size(), 3u);
    EXPECT_EQ(subtitles(scene), (std::vector<std::string>{"Left", "Right", "-"}));
    EXPECT_EQ(scene.elements[0].label->title, std::optional<std::string>("1"));
    EXPECT_TRUE(scene.elements[0].label->big);
    for (const auto& e : scene.elements) {
        EXPECT_EQ(e.edge, Edge::quiet);
        EXPECT_EQ(e.opacity, 0.55);
        EXPECT_FALSE(e.dashed);
    }
    content.highlighted = 2;
    scene = build(content);
    EXPECT_EQ(subtitles(scene), (std::vector<std::string>{"Left", "Right", "Full"}));
    EXPECT_EQ(scene.elements[2].label->title, std::optional<std::string>("3"));
    EXPECT_EQ(scene.elements[2].edge, Edge::lit);
    EXPECT_EQ(scene.elements[2].glow, 40);
    EXPECT_EQ(scene.elements[2].fill, 0.1);
    EXPECT_EQ(scene.elements[2].frame, Rect(0, 24, 1000, 576));

    // A grid without explicit zones: one labelled zone per cell, named by its position.
    const auto cells = grid({1, 1, 1}, {1});
    scene = build(ZoneOverlay::Content::of(cells));
    ASSERT_EQ(scene.elements.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(scene.elements[i].label);
        EXPECT_EQ(scene.elements[i].label->title, std::to_string(i + 1));
        EXPECT_EQ(scene.elements[i].label->subtitle, cells.zones()[i].name);
    }
}

TEST(OverlaySceneTests, AHighlightOutsideTheZonesLightsNothing) {
    for (int64_t index : {-1, 3, 100}) {
        auto content = ZoneOverlay::Content::of(leftRightFull());
        content.highlighted = index;
        for (const auto& e : build(content).elements) EXPECT_EQ(e.edge, Edge::quiet) << index;
        content.style = Style::editingZones;
        EXPECT_EQ(build(content).elements.size(), 2u) << index;  // the cells, no zone on top
    }
}

TEST(OverlaySceneTests, PiecesWithoutALabelAreEmptyAndDashed) {
    auto content = ZoneOverlay::Content::of(grid({1, 1, 1}, {1}));
    content.style = Style::plan;
    content.pieces = {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}};
    content.labels = {"Safari", ""};
    const auto scene = build(content);
    ASSERT_EQ(scene.elements.size(), 3u);
    const auto& named = scene.elements[0];
    EXPECT_EQ(named.edge, Edge::lit);
    EXPECT_EQ(named.glow, 40);
    EXPECT_EQ(named.fill, 0.08);
    ASSERT_TRUE(named.label);
    EXPECT_EQ(named.label->subtitle, "Safari");
    EXPECT_FALSE(named.label->title);
    EXPECT_FALSE(named.label->big);
    for (size_t i : {1u, 2u}) {
        const auto& empty = scene.elements[i];
        EXPECT_EQ(empty.edge, Edge::quiet) << i;
        EXPECT_TRUE(empty.dashed) << i;
        EXPECT_EQ(empty.opacity, 0.45) << i;
        EXPECT_EQ(empty.text, std::optional<std::string>("empty")) << i;
        EXPECT_FALSE(empty.label) << i;
    }
}

TEST(OverlaySceneTests, DraggingDrawsEveryCellThenTheTargetWithASwapTargetWinning) {
    auto content = ZoneOverlay::Content::of(leftRightFull());
    content.style = Style::dragging;
    content.target = CellRange{0, 0, 2, 1};
    content.hint = "Hold ⌘ too to span zones";
    auto scene = build(content);
    ASSERT_EQ(scene.elements.size(), 3u);  // two cells, then the target
    EXPECT_EQ(scene.elements[0].frame, Rect(0, 24, 500, 576));
    EXPECT_EQ(scene.elements[1].frame, Rect(500, 24, 500, 576));
    const auto& drop = scene.elements[2];
    EXPECT_EQ(drop.edge, Edge::lit);
    EXPECT_EQ(drop.frame, Rect(0, 24, 1000, 576));
    EXPECT_EQ(drop.label->title, std::optional<std::string>("3"));  // the cells of zone 3, Full
    EXPECT_EQ(drop.label->subtitle, "Full");
    EXPECT_EQ(drop.label->note, content.hint);
    EXPECT_TRUE(drop.label->big);

    // Both set: only the swap target, at its screen rectangle.
    content.targetRect = Rect(100, 100, 300, 200);
    content.targetTitle = "Safari";
    scene = build(content);
    ASSERT_EQ(scene.elements.size(), 3u);
    const auto& swap = scene.elements[2];
    EXPECT_EQ(swap.frame, Rect(100, 300, 300, 200));
    EXPECT_FALSE(swap.label->title);
    EXPECT_EQ(swap.label->subtitle, "Safari");
    EXPECT_EQ(swap.label->symbol, std::optional<std::string>("arrow.left.arrow.right"));
    EXPECT_EQ(swap.label->note, content.hint);
    content.targetTitle.reset();
    EXPECT_EQ(build(content).elements[2].label->subtitle, "");

    // Without a target: the cells alone.
    content.targetRect.reset();
    content.target.reset();
    EXPECT_EQ(build(content).elements.size(), 2u);
}

TEST(OverlaySceneTests, ADropTargetThatIsNoZoneCountsItsBlocks) {
    struct Case {
        CellRange target;
        std::optional<std::string> title;
        std::string subtitle;
    };
    const auto spec = grid({1, 1, 1, 1}, {1, 1, 1}, 0, 0, {{"First", {0, 0, 1, 1}}, {"Wide", {0, 0, 3, 2}}});
    for (const Case& c : {Case{{1, 1, 3, 2}, std::nullopt, "6 blocks"}, Case{{3, 2, 1, 1}, std::nullopt, "1 blocks"},
                          Case{{0, 0, 3, 2}, "2", "Wide"}, Case{{0, 0, 1, 1}, "1", "First"}}) {
        auto content = ZoneOverlay::Content::of(spec);
        content.style = Style::dragging;
        content.target = c.target;
        const auto scene = build(content);
        ASSERT_EQ(scene.elements.size(), 13u);
        EXPECT_EQ(scene.elements.back().label->title, c.title) << c.subtitle;
        EXPECT_EQ(scene.elements.back().label->subtitle, c.subtitle);
    }
}

// While it springs, the drop target is drawn where the spring has it.
TEST(OverlaySceneTests, TheDropTargetIsDrawnWhereItsSpringHasIt) {
    auto content = ZoneOverlay::Content::of(leftRightFull());
    content.style = Style::dragging;
    content.target = CellRange{1, 0, 1, 1};
    const auto scene = OverlayScene::build(content, kMain, 12, Rect(250, 0, 500, 576));
    EXPECT_EQ(scene.elements.back().frame, Rect(250, 24, 500, 576));
}

TEST(OverlaySceneTests, BlocksShowEveryCellWithItsSizeAndTheSelectionLit) {
    auto content = ZoneOverlay::Content::of(grid({1, 1}, {1, 2}));
    content.style = Style::blocks;
    content.blocks = {Block{1, 0}};
    auto scene = build(content);
    ASSERT_EQ(scene.elements.size(), 4u);
    EXPECT_EQ(subtitles(scene), (std::vector<std::string>{"50 % × 33 %", "50 % × 33 %", "50 % × 67 %", "50 % × 67 %"}));
    EXPECT_EQ(scene.elements[1].edge, Edge::lit);
    EXPECT_EQ(scene.elements[1].glow, 20);
    EXPECT_EQ(scene.elements[1].fill, 0.14);
    EXPECT_EQ(scene.elements[0].edge, Edge::quiet);
    EXPECT_EQ(scene.elements[0].opacity, 0.6);
    EXPECT_FALSE(scene.elements[0].dashed);
    EXPECT_FALSE(scene.elements[0].label->big);

    // One row: a single percentage.
    content.spec = grid({1, 2, 1}, {1});
    content.blocks.clear();
    EXPECT_EQ(subtitles(build(content)), (std::vector<std::string>{"25 %", "50 %", "25 %"}));
}

TEST(OverlaySceneTests, EditingZonesMarksSelectedCellsAndPutsTheChosenZoneOnTop) {
    auto content = ZoneOverlay::Content::of(leftRightFull());
    content.style = Style::editingZones;
    content.blocks = {Block{0, 0}};
    content.highlighted = 2;
    const auto scene = build(content);
    ASSERT_EQ(scene.elements.size(), 3u);
    EXPECT_EQ(scene.elements[0].edge, Edge::lit);
    EXPECT_EQ(scene.elements[0].symbol, std::optional<std::string>("checkmark.circle.fill"));
    EXPECT_FALSE(scene.elements[0].label);
    EXPECT_EQ(scene.elements[1].edge, Edge::quiet);
    EXPECT_TRUE(scene.elements[1].dashed);
    EXPECT_EQ(scene.elements[1].opacity, 0.4);
    EXPECT_FALSE(scene.elements[1].symbol);
    const auto& zone = scene.elements[2];
    EXPECT_EQ(zone.frame, Rect(0, 24, 1000, 576));
    EXPECT_EQ(zone.label->title, std::optional<std::string>("3"));
    EXPECT_EQ(zone.label->subtitle, "Full");
}

} // namespace
} // namespace qb
