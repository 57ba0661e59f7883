#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/Feedback/ImageBlur.h"
#include "Quorbelle/UI/Symbols.h"
#include "Support/QtApp.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace qb {
namespace {

constexpr Color kAccent{0, 0.478, 1, 1};

QImage canvas(int w, int h, QColor fill = Qt::transparent) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

TEST(ImageBlurTests, ABlurSpreadsSymmetricallyKeepsTheWeightAndFadesAtTheEdges) {
    QImage image = canvas(61, 61);
    QPainter(&image).fillRect(QRectF(27, 27, 7, 7), Qt::white);
    gaussianBlur(image, 4);
    auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    EXPECT_EQ(alpha(26, 30), alpha(34, 30));
    EXPECT_EQ(alpha(30, 26), alpha(30, 34));
    EXPECT_GT(alpha(30, 30), alpha(33, 30));
    EXPECT_GT(alpha(33, 30), alpha(38, 30));
    EXPECT_EQ(alpha(0, 0), 0);
    // A wide band blurred: the middle stays, the edge halves, far away is clear.
    QImage band = canvas(200, 200);
    QPainter(&band).fillRect(QRectF(100, 50, 100, 100), Qt::white);
    gaussianBlur(band, 6);
    EXPECT_NEAR(qAlpha(band.pixel(150, 100)), 255, 2);
    EXPECT_NEAR(qAlpha(band.pixel(100, 100)), 128, 12);
    EXPECT_EQ(qAlpha(band.pixel(40, 100)), 0);
}

// The blur worked out here from its definition: three boxes (the widths for the deviation),
// each across every row then down every column, zeros beyond the edges, each channel's sum
// over the box divided by its width and rounded down.
TEST(ImageBlurTests, TheBlurIsThreeBoxPassesAcrossThenDown) {
    auto boxPass = [](std::vector<uint32_t> px, int w, int h, int radius, bool down) {
        std::vector<uint32_t> out(px.size());
        const uint32_t width = uint32_t(2 * radius + 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = down ? x : x + k, yy = down ? y + k : y;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    for (int c = 0; c < 4; ++c) sum[c] += (px[size_t(yy * w + xx)] >> (24 - 8 * c)) & 0xFF;
                }
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c) v |= (sum[c] / width) << (24 - 8 * c);
                out[size_t(y * w + x)] = v;
            }
        return out;
    };
    // Sizes the boxes' sums are known for, a picture wider than tall and one taller than wide.
    const struct {
        double sigma;
        int w, h;
        std::vector<int> boxes;
    } cases[] = {{4, 37, 23, {7, 7, 9}}, {2, 11, 40, {3, 3, 5}}, {1.5, 9, 9, {3, 3, 3}}, {8, 61, 50, {15, 15, 17}}};
    for (const auto& c : cases) {
        QImage image = canvas(c.w, c.h);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.fillRect(QRectF(c.w / 3.0, c.h / 4.0, c.w / 3.0, c.h / 2.0), QColor(255, 128, 0, 200));
            p.setPen(QPen(QColor(10, 200, 240), 1.5));
            p.drawLine(QPointF(0, 0), QPointF(c.w, c.h));
        }
        std::vector<uint32_t> expected(size_t(c.w * c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) expected[size_t(y * c.w + x)] = image.pixel(x, y);
        for (int box : c.boxes) {
            expected = boxPass(expected, c.w, c.h, (box - 1) / 2, false);
            expected = boxPass(expected, c.w, c.h, (box - 1) / 2, true);
        }
        gaussianBlur(image, c.sigma);
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) wrong += image.pixel(x, y) != expected[size_t(y * c.w + x)];
        EXPECT_EQ(wrong, 0) << "deviation " << c.sigma << ", " << c.w << "×" << c.h;
    }
}

// The enlargement of a coarse glow, worked out here pixel by pixel from its definition
// (bilinear, weights in 256ths, across then down), is what the filter writes, whole or into an
// area of a larger image, where it leaves the rest alone.
TEST(ImageBlurTests, TheEnlargementIsBilinearInTwoPassesWholeOrWrittenIntoAnArea) {
    // Noise, and a soft glow whose middle columns are all alike (rows of one colour there are
    // filled rather than mixed pixel by pixel).
    QImage noise(7, 5, QImage::Format_ARGB32_Premultiplied);
    uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1103515245 + 12345;
            const int a = int(seed >> 24);
            noise.setPixel(x, y, qRgba(a * 3 / 4, a / 2, a, a));  // premultiplied: no channel above alpha
        }
    QImage glow(9, 6, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < glow.height(); ++y)
        for (int x = 0; x < glow.width(); ++x) {
            const int a = 40 + 30 * y + (x == 0 || x == 8 ? 60 : x == 1 || x == 7 ? 25 : 0);
            glow.setPixel(x, y, qRgba(a / 3, a / 2, a, a));
        }
    const std::pair<QImage, QSize> cases[] = {{noise, QSize(41, 29)}, {glow, QSize(230, 37)}};
    for (const auto& [source, size] : cases) {
        SCOPED_TRACE(std::to_string(size.width()) + " pixels wide");
        const double ratio = double(source.width()) / size.width();
        auto tap = [](int i, int inputs, double r) {
            const double at = std::clamp((i + 0.5) * r - 0.5, 0.0, double(inputs - 1));
            const int a = int(at);
            return std::tuple<int, int, int>{a, std::min(a + 1, inputs - 1), int(std::lround((at - a) * 256))};
        };
        auto channelMix = [](int p, int q, int f) { return (p * (256 - f) + q * f) >> 8; };
        auto expected = [&](int x, int y) {
            const auto [x0, x1, fx] = tap(x, source.width(), ratio);
            const auto [y0, y1, fy] = tap(y, source.height(), ratio);
            int out[4];
            for (int shift : {0, 8, 16, 24}) {
                auto c = [&](int px, int py) { return int((source.pixel(px, py) >> shift) & 0xFF); };
                out[shift / 8] = channelMix(channelMix(c(x0, y0), c(x1, y0), fx), channelMix(c(x0, y1), c(x1, y1), fx), fy);
            }
            return uint32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        };
        const QImage whole = upscaleBilinear(source, size, ratio);
        QImage into = canvas(size.width() + 20, size.height() + 20, QColor(10, 20, 30, 255));
        const QRect area(QPoint(9, 13), size);
        upscaleBilinear(source, into, area, ratio);
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                wrong += whole.pixel(x, y) != expected(x, y);
                wrong += into.pixel(area.x() + x, area.y() + y) != expected(x, y);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(into.pixel(area.x() - 1, area.y()), qRgba(10, 20, 30, 255));
        EXPECT_EQ(into.pixel(area.right() + 1, area.bottom()), qRgba(10, 20, 30, 255));
        EXPECT_EQ(into.pixel(area.x(), area.bottom() + 1), qRgba(10, 20, 30, 255));
    }
}

// Edges whose pieces meet the device pixel to pixel are laid down by hand, not by the
// painter: over a translucent background they give the very pixels the painter gives (a
// clip covering everything makes the painter draw them itself).
TEST(GlassPainterTests, EdgesLaidPixelToPixelGiveThePaintersOwnPixels) {
    test::ensureQtApp();
    HighlightSettings::Values solid = HighlightSettings::preset(HighlightSettings::Style::solid);
    struct Case {
        const char* what;
        double scale;
        EdgeDrawing drawing;
    };
    std::vector<Case> cases;
    for (double scale : {1.0, 2.0}) {
        cases.push_back({"a quiet edge", scale, QuietEdge{12, false, 0.55}.drawing(1, scale)});
        cases.push_back({"a wide quiet edge", scale, QuietEdge{12, false, 0.4}.drawing(3, scale)});
        cases.push_back({"a solid lit edge", scale, GlassEdgeHighlight::layers(solid, kAccent, 40, 0.1, false, scale)});
        cases.push_back({"a lit edge under Reduce Transparency", scale,
                         GlassEdgeHighlight::layers(HighlightSettings::Values{}, kAccent, 20, 0.14, true, scale)});
        // Plus-lighter glows, some drawn coarser than the device and enlarged smoothly: their
        // long sides are added line by line, not by the painter.
        for (const auto style : {HighlightSettings::Style::cinematic, HighlightSettings::Style::soft}) {
            EdgeDrawing glows;
            for (const auto& l : GlassEdgeHighlight::layers(HighlightSettings::preset(style), kAccent, 40, 0.1, false, scale).layers)
                if (l.plusLighter && l.blur > 0) glows.layers.push_back(l);
            cases.push_back({style == HighlightSettings::Style::soft ? "soft plus-lighter glows" : "plus-lighter glows",
                             scale, glows});
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(c.scale));
        ASSERT_FALSE(c.drawing.grouped);
        QImage background = canvas(int(420 * c.scale), int(260 * c.scale));
        {
            QPainter p(&background);
            QLinearGradient g(0, 0, background.width(), background.height());
            g.setColorAt(0, QColor(200, 40, 90, 70));
            g.setColorAt(1, QColor(20, 160, 240, 230));
            p.fillRect(background.rect(), g);
        }
        auto paint = [&](bool clipped) {
            QImage image = background.copy();
            QPainter p(&image);
            if (clipped) p.setClipRect(image.rect());
            p.scale(c.scale, c.scale);
            glass::paintEdge(p, QRectF(20, 16, 300, 180), 12, c.drawing);
            glass::paintEdge(p, QRectF(340, 30, 60, 200), 12, c.drawing);
            return image;
        };
        const QImage direct = paint(false), painted = paint(true);
        EXPECT_TRUE(direct == painted);
        EXPECT_FALSE(direct == background) << "the edges were drawn";
    }
}

// The glass stack is composited as one group: a plus-lighter layer adds only to the layers of
// its own edge, never to what lies below the edge.
TEST(GlassPainterTests, PlusLighterLayersBlendOnlyWithinTheirEdge) {
    test::ensureQtApp();
    EdgeLayer red;
    red.layer = 1;
    red.kind = EdgeLayer::Kind::fill;
    red.color = Color{1, 0, 0, 1};
    red.plusLighter = true;
    EdgeLayer green = red;
    green.color = Color{0, 1, 0, 1};
    for (bool grouped : {true, false}) {
        QImage image = canvas(100, 100, QColor(0, 0, 255));
        {
            QPainter p(&image);
            glass::paintEdge(p, QRectF(10, 10, 80, 80), 0, EdgeDrawing{grouped, {red, green}});
        }
        const QColor middle = image.pixelColor(50, 50);
        if (grouped) EXPECT_EQ(middle, QColor(255, 255, 0));  // red + green, over the blue
        else EXPECT_EQ(middle, QColor(255, 255, 255));        // added to the blue too
    }
}

TEST(GlassPainterTests, TheSolidEdgeIsAFillABorderInTheColourAndAHairline) {
    test::ensureQtApp();
    HighlightSettings::Values solid = HighlightSettings::preset(HighlightSettings::Style::solid);
    const auto drawing = GlassEdgeHighlight::layers(solid, kAccent, 40, 0.1, false, 1);
    QImage image = canvas(200, 200, Qt::black);
    {
        QPainter p(&image);
        glass::paintEdge(p, QRectF(20, 20, 160, 160), 0, drawing);
    }
    // Inside: the colour at 0.16 over black.
    const QColor inside = image.pixelColor(100, 100);
    EXPECT_NEAR(inside.blue(), 0.16 * 255, 2);
    EXPECT_NEAR(inside.green(), 0.16 * 0.478 * 255, 2);
    // The border, 2 points wide inside the edge, in the colour (the hairline darkens its outer half pixel).
    const QColor border = image.pixelColor(21, 100);
    EXPECT_EQ(border, QColor(0, 122, 255));
    EXPECT_EQ(image.pixelColor(10, 100), QColor(Qt::black));
}

TEST(GlassPainterTests, TheGlassEdgeLightsItsRimAndStaysFaintInsideAndIsCachedBySizeAndLook) {
    test::ensureQtApp();
    glass::clearEdgeCache();
    const auto drawing = GlassEdgeHighlight::layers(HighlightSettings::Values{}, kAccent, 40, 0.1, false, 1);
    QImage image = canvas(400, 300);
    {
        QPainter p(&image);
        glass::paintEdge(p, QRectF(50, 50, 300, 200), 12, drawing);
    }
    EXPECT_EQ(glass::cachedEdgeCount(), 1u);
    const QColor rim = image.pixelColor(52, 150);     // on the core and white lines
    const QColor centre = image.pixelColor(200, 150);
    const QColor far = image.pixelColor(5, 5);
    EXPECT_EQ(far.alpha(), 0);
    EXPECT_GT(rim.alpha(), 240);
    EXPECT_GT(rim.blue(), 200);
    EXPECT_LT(centre.alpha(), 120);  // the fill and the inner glows only
    EXPECT_GT(centre.alpha(), 10);
    // Bloom reaches a little outside the edge.
    EXPECT_GT(image.pixelColor(47, 150).alpha(), 20);

    // The same edge elsewhere comes from the cache; another size or look is drawn anew.
    QImage again = canvas(400, 300);
    {
        QPainter p(&again);
        glass::paintEdge(p, QRectF(40, 40, 300, 200), 12, drawing);
    }
    EXPECT_EQ(glass::cachedEdgeCount(), 1u);
    EXPECT_EQ(again.pixelColor(42, 140), rim);
    {
        QPainter p(&again);
        glass::paintEdge(p, QRectF(40, 40, 200, 200), 12, drawing);
        glass::paintEdge(p, QRectF(40, 40, 200, 200), 12,
                         GlassEdgeHighlight::layers(HighlightSettings::Values{}, kAccent, 20, 0.14, false, 1));
    }
    EXPECT_EQ(glass::cachedEdgeCount(), 3u);
}

TEST(GlassPainterTests, AQuietDashedEdgeHasGaps) {
    test::ensureQtApp();
    QImage image = canvas(200, 100, Qt::black);
    {
        QPainter p(&image);
        glass::paintEdge(p, QRectF(0, 0, 200, 100), 0, QuietEdge{0, true, 1}.drawing(2, 1));
    }
    int lit = 0, dark = 0;
    for (int x = 20; x < 180; ++x) (image.pixelColor(x, 1).red() > 128 ? lit : dark)++;
    EXPECT_NEAR(lit, 80, 8);  // 5 on, 5 off
    EXPECT_NEAR(dark, 80, 8);
}

TEST(GlassPainterTests, EverySymbolOfTheCatalogueDrawsInItsColour) {
    test::ensureQtApp();
    for (const auto& name : {"checkmark.circle.fill", "sparkles", "arrow.left.arrow.right", "square.grid.3x2.fill",
                             "circle.lefthalf.filled", "square.stack.3d.up.fill", "exclamationmark.circle"}) {
        ASSERT_TRUE(symbols::known(name)) << name;
        QImage image = canvas(40, 40);
        {
            QPainter p(&image);
            EXPECT_TRUE(symbols::draw(p, name, QRectF(4, 4, 32, 32), QColor(255, 0, 0)));
        }
        int red = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 200) {
                    ++red;
                    EXPECT_EQ(c.green(), 0) << name;
                }
                if (x < 3 || y < 3 || x > 36 || y > 36) {
                    EXPECT_EQ(c.alpha(), 0) << name << " outside its box";
                }
            }
        EXPECT_GT(red, 40) << name;
    }
    QImage image = canvas(10, 10);
    QPainter p(&image);
    EXPECT_FALSE(symbols::draw(p, "apple.logo", QRectF(0, 0, 10, 10), Qt::red));
}

TEST(GlassPainterTests, ALabelIsItsWidestLinePaddedSixteenByNine) {
    test::ensureQtApp();
    GlassLabel label{"3", "Left half", std::nullopt, std::nullopt, true};
    const QFontMetricsF title(glass::font(34, QFont::DemiBold)), subtitle(glass::font(15, QFont::Medium));
    const QSizeF size = glass::labelSize(label);
    EXPECT_NEAR(size.width(), std::max(title.horizontalAdvance("3"), subtitle.horizontalAdvance("Left half")) + 32, 1e-6);
    EXPECT_NEAR(size.height(), title.height() + 3 + subtitle.height() + 18, 1e-6);
}

} // namespace
} // namespace qb
