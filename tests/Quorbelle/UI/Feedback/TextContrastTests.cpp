// Text on glass stays legible over any desktop: the toast's line and the ring's texts keep a
// contrast of at least 4.5 : 1 with the glass behind them, over a white and over a black
// background, read from the pixels drawn at device scale 2.
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/Tools/RadialRing.h"
#include "Quorbelle/Tools/RadialState.h"
#include "WindowCore/RadialLayout.h"
#include "Quorbelle/UI/Feedback/ToastPainter.h"
#include "Quorbelle/UI/Tools/RadialRingPainter.h"
#include "Support/Contrast.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The layout's `slots` field, not Qt's keyword.
#undef slots

namespace qb::test {
namespace {

constexpr double kScale = 2;
constexpr double kLeast = 4.5;

QImage over(QColor background, QSizeF size, const std::function<void(QPainter&)>& paint) {
    QImage image(int(size.width() * kScale), int(size.height() * kScale), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(kScale, kScale);
    paint(p);
    return image;
}

// A box given in points, in the image's pixels.
QRect pixels(const QRectF& points) {
    return QRectF(points.x() * kScale, points.y() * kScale, points.width() * kScale, points.height() * kScale)
        .toAlignedRect();
}

QColor at(const QImage& image, QPointF points) { return image.pixelColor(int(points.x() * kScale), int(points.y() * kScale)); }

struct Background {
    const char* name;
    QColor colour;
};
const Background kBackgrounds[] = {{"white", Qt::white}, {"black", Qt::black}};

TEST(TextContrastTests, TheToastLineOverAWhiteOrABlackWindow) {
    ensureQtApp();
    ToastState state;
    state.setText("Zone 1 → Notes");
    const QSizeF size(Toasts::kWidth, Toasts::kHeight);
    PanelEnvironment env;
    env.displayScale = kScale;
    const ToastLayout layout = toastLayout(state, size);
    for (const auto& background : kBackgrounds) {
        SCOPED_TRACE(background.name);
        const QImage image = over(background.colour, size, [&](QPainter& p) { paintToast(p, state, env, size); });
        // The glass just inside the capsule's end, beside the symbol.
        const QColor glass = at(image, QPointF(layout.capsule.left() + layout.capsule.height() / 2, layout.capsule.top() + 3));
        EXPECT_GE(lightTextContrast(image, pixels(layout.text), glass), kLeast);
    }
}

TEST(TextContrastTests, TheRingsNamesHotKeysAndCaptionOverAWhiteOrABlackDesktop) {
    ensureQtApp();
    // Nothing lit, a zone in the hub; every pill has a hot-key label.
    auto ring = radialring::sample("uw-center-stacks", 0, 0);
    ring->highlighted.reset();
    ring->pointerOut = false;
    const QSizeF size(RadialRing::kView.width, RadialRing::kView.height);
    PanelEnvironment env;
    env.displayScale = kScale;
    env.accent = Color{0.04, 0.52, 1.0, 1};
    const auto items = radialRingItems(*ring, env, size);
    for (const auto& background : kBackgrounds) {
        SCOPED_TRACE(background.name);
        const QImage image = over(background.colour, size, [&](QPainter& p) { paintRadialRing(p, *ring, env, size); });
        int pills = 0;
        for (const auto& item : items) {
            if (item.id < 100) continue;
            ++pills;
            const QRectF pill = item.bounds.adjusted(1, 1, -1, -1);
            SCOPED_TRACE("pill at " + std::to_string(pill.x()) + ", " + std::to_string(pill.y()));
            const QColor plate = at(image, QPointF(pill.left() + 6, pill.center().y()));
            const double text = pill.left() + 13 + 30 + 8;
            const QRectF name(text, pill.top() + 8, pill.right() - 13 - text, 16);
            const QRectF combo(text, pill.top() + 24, pill.right() - 13 - text, 14);
            EXPECT_GE(lightTextContrast(image, pixels(name), plate), kLeast) << "name";
            EXPECT_GE(lightTextContrast(image, pixels(combo), plate), kLeast) << "hot key";
        }
        EXPECT_EQ(pills, int(ring->layout.slots.size()));
        // The caption's last part, "⎋ cancel", is one of its quieter texts.
        const QRectF caption = items.back().bounds.adjusted(1, 1, -1, -1);
        const QColor plate = at(image, QPointF(caption.left() + 6, caption.center().y()));
        EXPECT_GE(lightTextContrast(image, pixels(QRectF(caption.right() - 16 - 40, caption.top(), 40, caption.height())),
                                    plate),
                  kLeast)
            << "caption";
    }
}

TEST(TextContrastTests, TheHubsCancelOverAWhiteOrABlackDesktop) {
    ensureQtApp();
    // Two halves and no middle zone: the hub offers "Cancel".
    auto ring = std::make_shared<RadialState>();
    ring->spec = equalGrid(2, 1);
    ring->layout = RadialLayout::make(*ring->spec, Rect(0, 0, 1500, 900));
    ASSERT_FALSE(ring->layout.hub);
    const QSizeF size(RadialRing::kView.width, RadialRing::kView.height);
    PanelEnvironment env;
    env.displayScale = kScale;
    const QRectF hub(RadialRing::kCanvas.width / 2 - RadialRing::kHub / 2,
                     RadialRing::kCanvas.height / 2 - RadialRing::kHub / 2, RadialRing::kHub, RadialRing::kHub);
    for (const auto& background : kBackgrounds) {
        SCOPED_TRACE(background.name);
        const QImage image = over(background.colour, size, [&](QPainter& p) { paintRadialRing(p, *ring, env, size); });
        const QColor plate = at(image, QPointF(hub.center().x(), hub.top() + 8));
        EXPECT_GE(lightTextContrast(image, pixels(QRectF(hub.left() + 10, hub.top() + 54, hub.width() - 20, 16)), plate),
                  kLeast);
    }
}

} // namespace
} // namespace qb::test
