#include "Quorbelle/Feedback/GlassViews.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb {
namespace {

using Values = HighlightSettings::Values;
using K = EdgeLayer::Kind;
constexpr Color kAccent{0, 0.5, 1, 1};

std::vector<int> rows(const EdgeDrawing& d) {
    std::vector<int> out;
    for (const auto& l : d.layers) out.push_back(l.layer);
    return out;
}
const EdgeLayer& row(const EdgeDrawing& d, int n) {
    for (const auto& l : d.layers)
        if (l.layer == n) return l;
    static EdgeLayer none;
    ADD_FAILURE() << "no layer " << n;
    return none;
}

// The glass look at the defaults, a 40-point glow and fill 0.1 on a 1× display: every
// layer of the table with its colour, opacity, width, blur, clip, blending and offset.
TEST(GlassEdgeTests, TheGlassLookIsTheTenLayersOfTheTableGroupedAsOne) {
    const auto d = GlassEdgeHighlight::layers(Values{}, kAccent, 40, 0.1, false, 1);
    EXPECT_TRUE(d.grouped);
    const Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    auto L = [](int n, K kind, Color c, double opacity, double width, double blur, bool clip, bool plus,
                Point offset = {}) {
        EdgeLayer l;
        l.layer = n, l.kind = kind, l.color = c, l.opacity = opacity, l.width = width, l.blur = blur;
        l.clipped = clip, l.plusLighter = plus, l.offset = offset;
        return l;
    };
    const std::vector<EdgeLayer> expected = {
        L(1, K::fill, kAccent, 0.1 * 0.4, 0, 0, false, false),
        L(2, K::border, kAccent, 0.16, 96, 76, true, false),
        L(3, K::border, kAccent, 0.24, 48, 46, true, false),
        L(4, K::border, kAccent, 0.7, 12.8, 11.2, true, true),
        L(5, K::outline, kAccent, 0.5, 3, 4, false, true),
        L(6, K::border, white, 0.7, 2.5, 1.6, true, true),
        L(7, K::border, Color{0.45, 0.9, 1.0, 1}, 0.85 * 0.7, 1, 0, false, true, {-0.75, -0.55}),
        L(7, K::border, Color{1.0, 0.55, 0.8, 1}, 0.75 * 0.7, 1, 0, false, true, {0.75, 0.55}),
        L(8, K::border, kAccent, 1, 3, 0, false, false),
        L(9, K::border, white, 1, 1, 0, false, false),
        L(10, K::outline, black, 0.22, 1, 0, false, false),
    };
    ASSERT_EQ(d.layers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& a = d.layers[i];
        const auto& e = expected[i];
        EXPECT_EQ(a.layer, e.layer) << i;
        EXPECT_EQ(a.kind, e.kind) << i;
        EXPECT_EQ(a.color, e.color) << i;
        EXPECT_NEAR(a.opacity, e.opacity, 1e-12) << i;
        EXPECT_NEAR(a.width, e.width, 1e-12) << i;
        EXPECT_NEAR(a.blur, e.blur, 1e-12) << i;
        EXPECT_EQ(a.clipped, e.clipped) << i;
        EXPECT_EQ(a.plusLighter, e.plusLighter) << i;
        EXPECT_EQ(a.offset, e.offset) << i;
    }
}

TEST(GlassEdgeTests, BurnCapsTheCoreGlowAndHotLineAtOneAndScalesTheRest) {
    Values v;
    v.burn = 1.5;
    const auto d = GlassEdgeHighlight::layers(v, kAccent, 40, 0.1, false, 1);
    EXPECT_DOUBLE_EQ(row(d, 4).opacity, 1);  // 0.7 × 1.5 = 1.05
    EXPECT_DOUBLE_EQ(row(d, 6).opacity, 1);
    EXPECT_DOUBLE_EQ(row(d, 5).opacity, 0.75);
    EXPECT_NEAR(row(d, 2).opacity, 0.24, 1e-12);
    EXPECT_NEAR(row(d, 3).opacity, 0.36, 1e-12);
    // Depth scales the glows' widths and blurs, not the fixed ones.
    v.depth = 0.5;
    const auto shallow = GlassEdgeHighlight::layers(v, kAccent, 20, 0.1, false, 1);
    EXPECT_DOUBLE_EQ(row(shallow, 2).width, 24);
    EXPECT_DOUBLE_EQ(row(shallow, 3).blur, 11.5);
    EXPECT_DOUBLE_EQ(row(shallow, 6).width, 2.5);
}

TEST(GlassEdgeTests, NoFringeAndNoBloomRemoveOnlyTheirLayers) {
    struct Case {
        double fringe;
        bool bloom;
        std::vector<int> rows;
    };
    for (const Case& c : {Case{0.7, true, {1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10}}, Case{0, true, {1, 2, 3, 4, 5, 6, 8, 9, 10}},
                          Case{0.7, false, {1, 2, 3, 4, 6, 7, 7, 8, 9, 10}}, Case{0, false, {1, 2, 3, 4, 6, 8, 9, 10}}}) {
        Values v;
        v.fringe = c.fringe;
        v.bloom = c.bloom;
        EXPECT_EQ(rows(GlassEdgeHighlight::layers(v, kAccent, 40, 0.1, false, 1)), c.rows)
            << c.fringe << " " << c.bloom;
    }
}

TEST(GlassEdgeTests, LineWidthsAreInDevicePixels) {
    Values v;
    v.linePixels = 3;
    const auto d = GlassEdgeHighlight::layers(v, kAccent, 40, 0.1, false, 2);
    EXPECT_DOUBLE_EQ(row(d, 9).width, 1.5);   // line
    EXPECT_DOUBLE_EQ(row(d, 8).width, 2.5);   // core line: 2 px + line
    EXPECT_DOUBLE_EQ(row(d, 10).width, 0.5);  // hairline: px
    EXPECT_DOUBLE_EQ(d.layers[6].width, 0.5); // a fringe
    const auto quiet = QuietEdge{12, false, 0.55}.drawing(3, 2);
    ASSERT_EQ(quiet.layers.size(), 1u);
    EXPECT_DOUBLE_EQ(quiet.layers[0].width, 1.5);
    // A scale below 1 counts as 1.
    EXPECT_DOUBLE_EQ(row(GlassEdgeHighlight::layers(v, kAccent, 40, 0.1, false, 0), 9).width, 3);
}

// Solid drawing with the solid style, with Reduce Transparency, and both.
TEST(GlassEdgeTests, TheSolidDrawingFillsBordersAndOutlines) {
    struct Case {
        const char* name;
        bool solidStyle, reduceTransparency;
        int64_t linePixels;
        double scale, fill;
        double fillOpacity, borderWidth;
    };
    for (const Case& c : {Case{"solid style", true, false, 1, 1, 0.1, 0.16, 2},
                          Case{"solid style, fill ignored", true, false, 1, 2, 0.5, 0.16, 1},
                          Case{"reduce transparency, fill 0.1", false, true, 1, 1, 0.1, 0.2, 3},
                          Case{"reduce transparency, fill 0.3", false, true, 1, 1, 0.3, 0.3, 3},
                          Case{"both, wide line", true, true, 3, 1, 0.14, 0.2, 4}}) {
        Values v;
        if (c.solidStyle) v = HighlightSettings::preset(HighlightSettings::Style::solid);
        v.linePixels = c.linePixels;
        const auto d = GlassEdgeHighlight::layers(v, kAccent, 40, c.fill, c.reduceTransparency, c.scale);
        EXPECT_FALSE(d.grouped) << c.name;
        ASSERT_EQ(d.layers.size(), 3u) << c.name;
        EXPECT_EQ(d.layers[0].kind, K::fill);
        EXPECT_EQ(d.layers[0].color, kAccent);
        EXPECT_NEAR(d.layers[0].opacity, c.fillOpacity, 1e-12) << c.name;
        EXPECT_EQ(d.layers[1].kind, K::border);
        EXPECT_DOUBLE_EQ(d.layers[1].width, c.borderWidth) << c.name;
        EXPECT_DOUBLE_EQ(d.layers[1].opacity, 1);
        EXPECT_EQ(d.layers[2].kind, K::outline);
        EXPECT_EQ(d.layers[2].color, (Color{0, 0, 0, 1}));
        EXPECT_DOUBLE_EQ(d.layers[2].opacity, 0.22);
        EXPECT_DOUBLE_EQ(d.layers[2].width, 1 / std::max(1.0, c.scale)) << c.name;
    }
}

TEST(GlassEdgeTests, TheQuietEdgeIsAWhiteBorderDashedOnRequestWhateverTheLook) {
    const auto plain = QuietEdge{12, false, 0.55}.drawing(1, 1);
    const auto dashed = QuietEdge{12, true, 0.45}.drawing(1, 1);
    ASSERT_EQ(plain.layers.size(), 1u);
    EXPECT_EQ(plain.layers[0].kind, K::border);
    EXPECT_EQ(plain.layers[0].color, (Color{1, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(plain.layers[0].opacity, 0.55);
    EXPECT_EQ(plain.layers[0].dash, 0);
    EXPECT_DOUBLE_EQ(plain.layers[0].shadowOpacity, 0.4);
    EXPECT_DOUBLE_EQ(plain.layers[0].shadowRadius, 0.5);
    EXPECT_EQ(dashed.layers[0].dash, 5);
    EXPECT_DOUBLE_EQ(dashed.layers[0].opacity, 0.45);
}

TEST(GlassViewsTests, TheGlassTakesTheMaterialPathUnlessTransparencyIsReducedOrSolidGlassIsSet) {
    EXPECT_EQ(LiquidGlass::path(false), LiquidGlass::Path::material);
    EXPECT_EQ(LiquidGlass::path(true), LiquidGlass::Path::plain);
    solidGlass = true;
    EXPECT_EQ(LiquidGlass::path(false), LiquidGlass::Path::plain);
    solidGlass = false;
}

TEST(GlassViewsTests, LabelRowsAndSizes) {
    GlassLabel label{"Notes", "Left half", "Hold ⌘ too", std::nullopt, false};
    EXPECT_EQ(label.rows(), (std::vector<std::string>{"title", "subtitle", "note"}));
    EXPECT_EQ(label.titlePoints(), 22);
    EXPECT_EQ(label.subtitlePoints(), 13);
    label.big = true;
    label.symbol = "arrow.left.arrow.right";
    EXPECT_EQ(label.rows(), (std::vector<std::string>{"symbol", "title", "subtitle", "note"}));
    EXPECT_EQ(label.symbolPoints(), 26);
    EXPECT_EQ(label.titlePoints(), 34);
    EXPECT_EQ(label.subtitlePoints(), 15);

    const RingShape ring{10};
    const auto e = ring.in(Rect(0, 0, 100, 60));
    EXPECT_EQ(e.outer, Rect(0, 0, 100, 60));
    EXPECT_EQ(e.inner, Rect(10, 10, 80, 40));
    EXPECT_EQ(ring.inset(5).thickness, 10);
}

} // namespace
} // namespace qb
