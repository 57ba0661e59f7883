#include "Quorbelle/Settings/GridsPane.h"
#include "Support/GridEditorFixture.h"
#include "Support/Grids.h"
#include "WindowCore/BuiltinGrids.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qb {
namespace {

TEST(GridPreview, TheAreaIsShortOnlyForDisplaysWiderThanTwoAndAHalf) {
    const struct {
        double aspect, height;
    } cases[] = {{5120.0 / 1440, 110}, {1920.0 / 1080, 190}, {2.5, 190}, {2.5001, 110}, {0.5, 190}};
    for (const auto& c : cases) EXPECT_EQ(GridPreview::heightFor(c.aspect), c.height) << c.aspect;
}

TEST(GridPreview, TheMiniatureFitsTheAreaAndScalesItsSpacing) {
    const struct {
        double aspect;
        Size offered;
        double width, height, x, k;
    } cases[] = {
        // The height limits the miniature, which is centred in the width.
        {5120.0 / 1440, {600, 110}, 391.1, 110, (600 - 391.1) / 2, 0.587},
        {1920.0 / 1080, {600, 190}, 337.8, 190, (600 - 337.8) / 2, 0.507},
        // A narrow area: the width limits it and the height follows the aspect.
        {1920.0 / 1080, {200, 190}, 200, 112.5, 0, 0.3},
        {2.5, {600, 190}, 475, 190, 62.5, 0.7125},
    };
    for (const auto& c : cases) {
        const auto layout = GridPreview{test::equalGrid(2, 1), c.aspect}.layout(c.offered);
        EXPECT_NEAR(layout.bounds.width(), c.width, 0.05) << c.aspect;
        EXPECT_NEAR(layout.bounds.height(), c.height, 0.05) << c.aspect;
        EXPECT_NEAR(layout.bounds.minX(), c.x, 0.05) << c.aspect;
        EXPECT_EQ(layout.bounds.minY(), 0);
        EXPECT_NEAR(layout.scale, c.k, 0.0005) << c.aspect;
    }
}

TEST(GridPreview, GapAndMarginAreScaledOnACopy) {
    const GridSpec spec = test::equalGrid(2, 1, 10, 20);
    // 400 wide: k = 0.6.
    const auto layout = GridPreview{spec, 4}.layout({400, 190});
    ASSERT_NEAR(layout.bounds.width(), 400, 1e-9);
    EXPECT_NEAR(layout.drawn.gap, 6, 1e-9);
    EXPECT_NEAR(layout.drawn.margin, 12, 1e-9);
    EXPECT_EQ(spec.gap, 10);
    EXPECT_EQ(spec.margin, 20);
    // Two tiles of (400 − 2·12 − 6) / 2 = 185 in a 100-high miniature less the margins.
    ASSERT_EQ(layout.tiles.size(), 2u);
    EXPECT_EQ(layout.tiles[0].frame, Rect(12, 12, 185, 76));
    EXPECT_EQ(layout.tiles[1].frame, Rect(203, 12, 185, 76));
}

TEST(GridPreview, CellTilesAreNumberedFromTheTopLeftAndTheFirstIsStronger) {
    // Two rows of unequal height: row 0 (weight 3) is on top, so y is flipped into y-down.
    const GridSpec spec = test::grid({1, 1}, {3, 1});
    const auto layout = GridPreview{spec, 2}.layout({400, 200});
    ASSERT_EQ(layout.tiles.size(), 4u);
    const std::vector<std::string> numbers = {"1", "2", "3", "4"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.tiles[i].number, numbers[i]);
        EXPECT_EQ(layout.tiles[i].name, spec.zones()[i].name);
        EXPECT_EQ(layout.tiles[i].fillOpacity, i == 0 ? 0.18 : 0.08);
    }
    // 400 × 200: columns of 200, rows of 150 (top) and 50.
    EXPECT_EQ(layout.tiles[0].frame, Rect(0, 0, 200, 150));
    EXPECT_EQ(layout.tiles[3].frame, Rect(200, 150, 200, 50));
    EXPECT_EQ(layout.tiles[0].frame.minY(), 0);
}

// Zones that overlap would write their labels over each other: every label lies inside its
// tile and meets no other; where no place is free the label is left out.
TEST(GridPreview, LabelsOfOverlappingZonesMeetNeitherEachOtherNorADivider) {
    const struct {
        const char* grid;
        double aspect;
        Size offered;
        size_t leftOut;  // labels with no free place
    } cases[] = {
        {"two-thirds", 16.0 / 10, {400, 190}, 0},
        {"thirds", 16.0 / 10, {400, 190}, 0},
        {"two-thirds", 16.0 / 10, {120, 40}, 2},
        // Five zones over three columns: "Left Two-Thirds" is centred on the divider
        // between Left and Center, and beside Center's label.
        {"uw-3col", 21.0 / 9, {500, 190}, 0},
        // "Full" over two halves: its middle is the divider.
        {"halves", 16.0 / 10, {400, 190}, 0},
        {"uw-25-50-25", 21.0 / 9, {500, 190}, 0},
        // Eight zones over four quadrants: "Top", "Bottom", "Left" and "Right" each across
        // the line between two of them.
        {"4k-quadrants", 16.0 / 9, {600, 190}, 0},
    };
    for (const auto& c : cases) {
        const GridSpec spec = *GridTemplates::grid(c.grid);
        const auto layout = GridPreview{spec, c.aspect}.layout(c.offered);
        ASSERT_EQ(layout.tiles.size(), spec.zones().size()) << c.grid;
        size_t leftOut = 0;
        for (size_t i = 0; i < layout.tiles.size(); ++i) {
            const auto& tile = layout.tiles[i];
            if (!tile.label) {
                ++leftOut;
                continue;
            }
            const Rect inside = tile.frame.insetBy(GridPreview::kLabelPadding, GridPreview::kLabelPadding);
            EXPECT_GE(tile.label->minX(), inside.minX() - 1e-9) << c.grid << " " << tile.name;
            EXPECT_LE(tile.label->maxX(), inside.maxX() + 1e-9) << c.grid << " " << tile.name;
            EXPECT_GE(tile.label->minY(), inside.minY() - 1e-9) << c.grid << " " << tile.name;
            EXPECT_LE(tile.label->maxY(), inside.maxY() + 1e-9) << c.grid << " " << tile.name;
            for (size_t j = 0; j < layout.tiles.size(); ++j) {
                if (j == i) continue;
                // No other tile's border runs through the label: where one would, it stops
                // short of the label, a gap away.
                const Rect f = layout.tiles[j].frame;
                const double w = GridPreview::kBorderWidth;
                const auto& gaps = layout.tiles[j].borderGaps;
                for (const Rect& edge : {Rect(f.minX(), f.minY(), f.width(), w), Rect(f.minX(), f.maxY() - w, f.width(), w),
                                         Rect(f.minX(), f.minY(), w, f.height()), Rect(f.maxX() - w, f.minY(), w, f.height())}) {
                    const Rect near = tile.label->insetBy(-GridPreview::kLabelGap + 1e-9, -GridPreview::kLabelGap + 1e-9);
                    if (!near.intersects(edge)) continue;
                    const Rect crossing = near.intersection(edge);
                    const bool left = std::any_of(gaps.begin(), gaps.end(), [&](const Rect& g) {
                        return g.intersection(crossing) == crossing;
                    });
                    EXPECT_TRUE(left) << c.grid << ": " << tile.name << " lies on a border of " << layout.tiles[j].name;
                }
                // Two labels keep a gap, so that two names never read as one.
                if (!layout.tiles[j].label) continue;
                const double gap = GridPreview::kLabelGap - 1e-9;
                EXPECT_FALSE(tile.label->insetBy(-gap, -gap).intersects(*layout.tiles[j].label))
                    << c.grid << ": " << tile.name << " meets " << layout.tiles[j].name;
            }
        }
        EXPECT_EQ(leftOut, c.leftOut) << c.grid << " at " << c.offered.width;
    }
}

// A zone that holds smaller ones ("Top" over two quadrants) is labelled in its middle, across
// the line between them: beside that line, in one of the quadrants, it would read as that
// quadrant's, squeezed in beside the quadrant's own label.
TEST(GridPreview, AZoneOverSmallerOnesIsLabelledInItsMiddle) {
    const struct {
        const char* grid;
        double aspect;
        Size offered;
    } cases[] = {
        {"4k-quadrants", 16.0 / 9, {600, 190}},
        {"halves", 16.0 / 10, {400, 190}},
        {"uw-center-stacks", 21.0 / 9, {500, 190}},
    };
    for (const auto& c : cases) {
        const auto layout = GridPreview{*GridTemplates::grid(c.grid), c.aspect}.layout(c.offered);
        for (const auto& tile : layout.tiles) {
            ASSERT_TRUE(tile.label) << c.grid << ": " << tile.name;
            EXPECT_NEAR(tile.label->midX(), tile.frame.midX(), 1) << c.grid << ": " << tile.name;
            EXPECT_NEAR(tile.label->midY(), tile.frame.midY(), 1) << c.grid << ": " << tile.name;
        }
    }
}

class GridsPaneTest : public test::GridEditorFixture {
protected:
    std::optional<ZoneOverlay::Content> flashedOn(const Display& d) const { return overlayOn(d); }
    const GridsPane::Section& sectionOf(const std::vector<GridsPane::Section>& all, const Display& d) {
        for (const auto& s : all)
            if (s.display.monitorID == d.monitorID) return s;
        ADD_FAILURE() << "no section for " << d.monitorID;
        return all.front();
    }
};

// The footnote names the keys as they are bound now, in the session's words.
TEST_F(GridsPaneTest, TheFootnoteNamesTheZoneKeysAsBoundNow) {
    EXPECT_EQ(GridsPane(*model).footnote(), "Zone numbers = ⌃⌥1–9 and the ⌃⌥⇥ order.");
    constexpr uint32_t kShiftCmd = 0x300;
    const uint32_t digits[9] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    for (int n = 1; n <= 9; ++n)
        model->shortcuts().set(KeyCombo{digits[n - 1], kShiftCmd}, *shortcutaction::fromRawValue("zone" + std::to_string(n)));
    model->shortcuts().set(std::nullopt, ShortcutAction::zone5);
    EXPECT_EQ(GridsPane(*model).footnote(), "Zone numbers = ⇧⌘1–4, ⇧⌘6–9 and the ⌃⌥⇥ order.");
    for (int n = 1; n <= 9; ++n) model->shortcuts().set(std::nullopt, *shortcutaction::fromRawValue("zone" + std::to_string(n)));
    EXPECT_EQ(GridsPane(*model).footnote(), "Zone numbers = the ⌃⌥⇥ order.");
    model->shortcuts().set(std::nullopt, ShortcutAction::cycleNext);
    EXPECT_EQ(GridsPane(*model).footnote(), "Zone numbers = the Next Zone order.");
}

TEST_F(GridsPaneTest, OneSectionPerDisplayWithItsGridAndFamilies) {
    GridsPane pane(*model);
    const auto sections = pane.sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].title, "Built-in Retina Display");
    EXPECT_EQ(sections[1].title, "Studio 27");
    EXPECT_EQ(sections[0].display.monitorID, laptop.monitorID);
    for (const auto& s : sections) {
        EXPECT_EQ(s.selection, model->grids().grid(s.display).id);
        EXPECT_EQ(s.preview.spec, model->grids().grid(s.display));
        EXPECT_DOUBLE_EQ(s.preview.aspect, s.display.frame.width() / s.display.frame.height());
        // Headers: the screen's own family with its size first, then the built-in ones; no
        // "Custom" while there are no custom grids.
        std::vector<std::string> headers;
        for (const auto& g : s.groups) headers.push_back(g.header);
        const std::string screen = "For This Screen · " + std::to_string(int(s.display.frame.width())) + " × " +
                                   std::to_string(int(s.display.frame.height())) + " pt";
        EXPECT_EQ(headers, (std::vector<std::string>{screen, "Ultrawide", "Large 4K", "Classic", "Portrait"}));
        // Every offered grid is under its family, in the store's order.
        std::vector<GridsPane::Option> flat;
        for (const auto& g : s.groups) flat.insert(flat.end(), g.options.begin(), g.options.end());
        auto offered = model->grids().grids(s.display);
        ASSERT_EQ(flat.size(), offered.size());
        for (const auto& g : s.groups)
            for (const auto& o : g.options) {
                auto it = std::find_if(offered.begin(), offered.end(), [&](auto& x) { return x.id == o.value; });
                ASSERT_NE(it, offered.end());
                EXPECT_EQ(it->name, o.label);
                EXPECT_EQ(s.groups[0].header == g.header ? std::string("For This Screen") : g.header, it->family);
            }
    }
}

TEST_F(GridsPaneTest, CustomIsOfferedOnlyWhileCustomGridsExist) {
    GridSpec custom = test::equalGrid(3, 1);
    custom.id = "custom-abc";
    custom.name = "Three";
    model->grids().saveCustom(custom);
    GridsPane pane(*model);
    auto groups = pane.sections()[1].groups;
    ASSERT_EQ(groups.back().header, "Custom");
    EXPECT_EQ(groups.back().options, (std::vector<GridsPane::Option>{{"Three", "custom-abc"}}));
    model->grids().removeCustom("custom-abc");
    EXPECT_NE(pane.sections()[1].groups.back().header, "Custom");
}

TEST_F(GridsPaneTest, AFamilyWithoutGridsForTheDisplayGivesAnEmptyGroup) {
    // A custom grid of another family: the family "Custom" is offered, but has no grids.
    GridSpec odd = test::equalGrid(2, 2);
    odd.id = "custom-odd";
    odd.family = "Classic";
    model->grids().saveCustom(odd);
    GridsPane pane(*model);
    auto groups = pane.sections()[0].groups;
    ASSERT_EQ(groups.back().header, "Custom");
    EXPECT_TRUE(groups.back().options.empty());
}

TEST_F(GridsPaneTest, AChoiceAssignsNotifiesAndFlashesOnItsOwnDisplayOnly) {
    GridsPane pane(*model);
    const std::string laptopGrid = model->grids().grid(laptop).id;
    int notified = 0;
    auto token = model->changed.subscribe([&] { ++notified; });
    pane.chooseTemplate("thirds", studio);
    loop->runPending();
    EXPECT_GE(notified, 1);
    EXPECT_EQ(model->grids().grid(studio).id, "thirds");
    EXPECT_EQ(model->grids().data().assignments.at(studio.monitorID), "thirds");
    auto written = fs->contents(fs->settingsFolder() / "grids.json");
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("\"thirds\""), std::string::npos);
    auto shown = flashedOn(studio);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, ZoneOverlay::Content::of(model->grids().grid(studio)));
    EXPECT_FALSE(flashedOn(laptop));
    EXPECT_EQ(model->grids().grid(laptop).id, laptopGrid);
    EXPECT_EQ(sectionOf(pane.sections(), studio).selection, "thirds");
    EXPECT_EQ(sectionOf(pane.sections(), laptop).selection, laptopGrid);
    loop->advance(1.19);
    EXPECT_TRUE(flashedOn(studio));
    loop->advance(0.02);
    EXPECT_FALSE(flashedOn(studio));
}

TEST_F(GridsPaneTest, AnUnknownChoiceFlashesTheStoresFallback) {
    GridsPane pane(*model);
    pane.chooseTemplate("no-such-grid", studio);
    auto shown = flashedOn(studio);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->spec.id, "halves");
}

TEST_F(GridsPaneTest, ShowOnScreenFlashesAgainAndStoresNothing) {
    GridsPane pane(*model);
    const auto before = model->grids().data();
    pane.showOnScreen(studio);
    ASSERT_TRUE(flashedOn(studio));
    loop->advance(1.3);
    EXPECT_FALSE(flashedOn(studio));
    pane.showOnScreen(studio);
    auto shown = flashedOn(studio);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, ZoneOverlay::Content::of(model->grids().grid(studio)));
    EXPECT_EQ(model->grids().data(), before);
}

TEST_F(GridsPaneTest, EditGridOpensTheEditorForTheSectionsDisplay) {
    GridsPane pane(*model);
    pane.editGrid(studio);
    ASSERT_TRUE(newestWindow());
    EXPECT_EQ(newestWindow()->spec.title, "Edit Grid — Studio 27");
}

TEST_F(GridsPaneTest, NoDisplayNoSections) {
    model->displays = std::vector<Display>{};
    EXPECT_TRUE(GridsPane(*model).sections().empty());
}

} // namespace
} // namespace qb
