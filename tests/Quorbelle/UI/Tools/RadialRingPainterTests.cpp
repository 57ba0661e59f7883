// The ring drawn with Qt, and the diagnostic image.
#include "Quorbelle/UI/Tools/RadialRingPainter.h"

#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/Tools/RadialRing.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"
#include "Platform/Sim/SimRunLoop.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// The layout's `slots` field, not Qt's keyword.
#undef slots

namespace qb::test {
namespace {

TEST(RadialRingPainterTests, TheArcIsDrawnWhereThePointerPoints) {
    ensureQtApp();
    // The pointer straight up: the white arc lies above the hub, nothing of it below.
    RadialState state;
    state.spec = equalGrid(2, 1);
    state.layout = RadialLayout::make(*state.spec, Rect(0, 0, 1500, 900));
    state.pointerAngle = 90;
    state.pointerOut = true;
    QImage image(700, 420, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    paintRadialRing(p, state, PanelEnvironment{}, QSizeF(700, 420));
    p.end();
    auto whiteAt = [&](int x, int y) { return qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200; };
    const int r = int(RadialRing::kArcDiameter / 2);
    EXPECT_TRUE(whiteAt(350, 180 - r));
    EXPECT_FALSE(whiteAt(350, 180 + r));
}

TEST(RadialRingPainterTests, TheArcIsDrawnWhereItsSpringHasItAndFadesIn) {
    ensureQtApp();
    auto loop = std::make_shared<SimRunLoop>();
    RadialState state;
    state.spec = equalGrid(2, 1);
    state.layout = RadialLayout::make(*state.spec, Rect(0, 0, 1500, 900));
    state.animation = std::make_shared<RingAnimation>(loop);
    state.pointerOut = true;
    state.publish();
    // The pointer turns from the right to straight up.
    state.pointerAngle = 90;
    state.publish();
    const int r = int(RadialRing::kArcDiameter / 2);
    auto arcPixels = [&] {
        QImage image(700, 420, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        paintRadialRing(p, state, PanelEnvironment{}, QSizeF(700, 420));
        p.end();
        return std::pair{qGreen(image.pixel(350 + r, 180)), qGreen(image.pixel(350, 180 - r))};
    };
    auto [right, up] = arcPixels();
    EXPECT_GT(right, 200);  // still pointing right
    EXPECT_LT(up, 60);
    loop->advance(1);
    std::tie(right, up) = arcPixels();
    EXPECT_LT(right, 60);
    EXPECT_GT(up, 200);

    // Leaving the dead zone afresh, the arc is faint part of the way through its fade.
    state.pointerOut = false;
    state.publish();
    loop->advance(1);
    state.pointerOut = true;
    state.publish();
    loop->advance(0.045);
    std::tie(right, up) = arcPixels();
    EXPECT_GT(up, 60);
    EXPECT_LT(up, 200);
}

TEST(RadialRingPainterTests, OnlyTheLitPillGetsTheHighlightEdge) {
    ensureQtApp();
    auto render = [](std::optional<int> lit, bool withEdge) {
        RadialState state;
        state.spec = equalGrid(2, 1);
        state.layout = RadialLayout::make(*state.spec, Rect(0, 0, 1500, 900));
        state.highlighted = lit;
        if (withEdge)
            state.edgeLook = [] { return RadialState::EdgeLook{HighlightSettings::Values{}, Color{1, 0.2, 0.1, 1}}; };
        QImage image(700, 420, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        PanelEnvironment env;
        env.reduceMotion = true;  // no enlarged pill: the two pictures differ only by the edge
        paintRadialRing(p, state, env, QSizeF(700, 420));
        p.end();
        return image;
    };
    // Nothing lit: the look changes nothing.
    EXPECT_EQ(render(std::nullopt, false), render(std::nullopt, true));

    RadialState probe;
    probe.spec = equalGrid(2, 1);
    probe.layout = RadialLayout::make(*probe.spec, Rect(0, 0, 1500, 900));
    ASSERT_FALSE(probe.layout.slots.empty());
    const auto& slot = probe.layout.slots.front();
    const bool right = std::cos(slot.angle * M_PI / 180) > 0;
    const QImage plain = render(slot.zone, false), edged = render(slot.zone, true);
    int changed = 0, wrongSide = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != edged.pixel(x, y)) {
                ++changed;
                wrongSide += right ? x < 350 : x > 350;
            }
    EXPECT_GT(changed, 100);     // the edge is drawn ...
    EXPECT_EQ(wrongSide, 0);     // ... on the lit pill only, clipped to it
}

TEST(RadialRingPainterTests, TheDiagnosticImageHoldsTwoRingsAtScaleTwo) {
    ensureQtApp();
    QTemporaryDir dir;
    const std::string path = dir.filePath("radial.png").toStdString();
    radialring::renderImage(path);
    EXPECT_FALSE(solidGlass.load());
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1400, 1680));
    // The gradient's corners.
    const QColor topLeft = image.pixelColor(0, 0), bottomRight = image.pixelColor(1399, 1679);
    EXPECT_NEAR(topLeft.redF(), 0.12, 0.01);
    EXPECT_NEAR(topLeft.blueF(), 0.24, 0.01);
    EXPECT_NEAR(bottomRight.redF(), 0.30, 0.01);
    // A path in a missing folder writes nothing and does not fail loudly.
    radialring::renderImage(dir.filePath("missing/radial.png").toStdString());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/radial.png")));
    EXPECT_FALSE(solidGlass.load());
}

} // namespace
} // namespace qb::test
