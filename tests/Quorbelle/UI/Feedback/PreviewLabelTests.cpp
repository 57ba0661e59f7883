// The ring's zone preview on the overlay: its label goes where the ring is not, so the two
// panels never draw over each other (without a compositor each is cut to its opaque parts
// and the label would show through around the hub).
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayScene.h"
#include "Quorbelle/UI/Feedback/OverlayPainter.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace qb::test {
namespace {

// The most opaque pixel inside a rectangle of the picture.
int mostOpaque(const QImage& image, const QRect& box) {
    int most = 0;
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
    return most;
}

struct Case {
    const char* what;
    Rect ring;           // screen coordinates, y up
    bool labelShown;     // room for the label beside the ring
};

TEST(PreviewLabelTests, TheLabelOfTheTargetMissesTheRing) {
    ensureQtApp();
    auto prefs = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight(std::make_shared<SimUserDefaults>(), prefs);
    PanelEnvironment env;
    env.accent = prefs->accentColor();
    const Display display(1, "Laptop", Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 949));
    GridSpec grid = equalGrid(1, 1, 8, 8);  // one zone, "Full" over the whole display
    grid.explicitZones = {Zone{"Full", CellRange{0, 0, 1, 1}}};
    const Case cases[] = {
        {"the ring around the display's centre", Rect(756 - 350, 491 - 210, 700, 420), true},
        {"the ring over the lower half", Rect(400, 100, 700, 400), true},
        {"a ring as large as the display", Rect(0, 0, 1512, 982), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto content = ZoneOverlay::Content::of(grid);
        content.style = ZoneOverlay::Style::dragging;
        content.target = CellRange{0, 0, 1, 1};
        content.labelClearOf = c.ring;
        const auto scene = OverlayScene::build(content, display, ZoneOverlay::kCornerRadius);
        QImage image(1512, 982, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintOverlayScene(p, scene, highlight.v.get(), highlight.color(), env);
        p.end();
        const Rect ring = OverlayScene::toPanel(c.ring, display.frame);
        // The ring's rectangle away from the target's lit edge, which is opaque itself.
        const QRect inside = QRect(int(ring.x()), int(ring.y()), int(ring.width()), int(ring.height()))
                                 .intersected(image.rect().adjusted(60, 60, -60, -60));
        // Under the ring only the target's faint fill and glow; the label's glass and text
        // (opaque enough to be kept without a compositor) lie elsewhere.
        EXPECT_LT(mostOpaque(image, inside), 120);
        QImage outside = image.copy();
        {
            QPainter clear(&outside);
            clear.setCompositionMode(QPainter::CompositionMode_Clear);
            clear.fillRect(QRect(int(ring.x()), int(ring.y()), int(ring.width()), int(ring.height())), Qt::transparent);
            // The target's lit edge is opaque too: only its inside counts.
            QRegion edge = QRegion(outside.rect()).subtracted(QRegion(outside.rect().adjusted(40, 40, -40, -40)));
            for (const QRect& r : edge) clear.fillRect(r, Qt::transparent);
        }
        EXPECT_EQ(mostOpaque(outside, outside.rect()) >= 160, c.labelShown);
    }
}


// The bounding box of the pixels opaque enough to be kept without a compositor, inside a
// rectangle; an empty one without any.
QRect opaqueBox(const QImage& image, const QRect& box) {
    QRect found;
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 160) found |= QRect(x, y, 1, 1);
    return found;
}

// A zone's label is sized in points of the program's interface: where each point takes two
// screen units, it is drawn twice as large about the same centre, while the zone keeps its
// frame on the display.
TEST(PreviewLabelTests, TheLabelIsDrawnAtTheScaleOfTheProgramsInterface) {
    ensureQtApp();
    auto prefs = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight(std::make_shared<SimUserDefaults>(), prefs);
    const Display display(1, "4K", Rect(0, 0, 1600, 1000), Rect(0, 0, 1600, 1000));
    GridSpec grid = equalGrid(1, 1, 8, 8);
    grid.explicitZones = {Zone{"Full", CellRange{0, 0, 1, 1}}};
    auto content = ZoneOverlay::Content::of(grid);
    content.style = ZoneOverlay::Style::dragging;
    content.target = CellRange{0, 0, 1, 1};
    const auto scene = OverlayScene::build(content, display, ZoneOverlay::kCornerRadius);
    struct Drawn {
        QRectF labelBounds;
        QRectF zoneBounds;
        QRect ink;
    };
    auto draw = [&](double scale) {
        PanelEnvironment env;
        env.accent = prefs->accentColor();
        env.interfaceScale = scale;
        Drawn d;
        // The target is the last element: its edge and what lies on it are the last two items.
        const auto target = 2 * (scene.elements.size() - 1);
        for (const auto& item : overlaySceneItems(scene, highlight.v.get(), highlight.color(), env)) {
            if (item.id == target + 1) d.labelBounds = item.bounds;
            if (item.id == target) d.zoneBounds = item.bounds;
        }
        QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintOverlayScene(p, scene, highlight.v.get(), highlight.color(), env);
        p.end();
        d.ink = opaqueBox(image, image.rect().adjusted(60, 60, -60, -60));  // inside the lit edge
        return d;
    };
    const Drawn one = draw(1), two = draw(2);
    ASSERT_FALSE(one.labelBounds.isEmpty());
    ASSERT_FALSE(one.ink.isEmpty());
    EXPECT_EQ(two.zoneBounds, one.zoneBounds) << "the zone stays where it is";
    EXPECT_NEAR(two.labelBounds.width(), 2 * one.labelBounds.width(), 1e-6);
    EXPECT_NEAR(two.labelBounds.height(), 2 * one.labelBounds.height(), 1e-6);
    EXPECT_NEAR(two.labelBounds.center().x(), one.labelBounds.center().x(), 1e-6);
    EXPECT_NEAR(two.labelBounds.center().y(), one.labelBounds.center().y(), 1e-6);
    EXPECT_NEAR(double(two.ink.width()) / one.ink.width(), 2, 0.1) << one.ink.width() << " → " << two.ink.width();
    EXPECT_NEAR(double(two.ink.height()) / one.ink.height(), 2, 0.15) << one.ink.height() << " → " << two.ink.height();
    EXPECT_TRUE(two.labelBounds.contains(QRectF(two.ink))) << "nothing drawn outside the label's bounds";
}

// The arrange panel's plan: a full-height column's label, centred, would lie at the screen's
// middle under the panel (its header); it goes beside the panel, whole, in its own column.
TEST(PreviewLabelTests, ThePlansLabelsMissTheArrangePanel) {
    ensureQtApp();
    auto prefs = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight(std::make_shared<SimUserDefaults>(), prefs);
    PanelEnvironment env;
    env.accent = prefs->accentColor();
    const Display display(1, "Small", Rect(0, 0, 1366, 768), Rect(0, 0, 1366, 740));
    auto content = ZoneOverlay::Content::of(equalGrid(2, 1));
    content.style = ZoneOverlay::Style::plan;
    content.pieces = {CellRange{0, 0, 1, 1}, CellRange{1, 0, 1, 1}};
    content.labels = {"Mousepad", "Terminal"};
    // The panel as the arrange tool places it: centred, its bottom 12 % of the height up.
    content.labelClearOf = Rect(203, 89, 960, 400);
    const auto scene = OverlayScene::build(content, display, ZoneOverlay::kCornerRadius);
    const Rect panel = OverlayScene::toPanel(*content.labelClearOf, display.frame);
    const QRectF avoid(panel.x(), panel.y(), panel.width(), panel.height());
    const auto items = overlaySceneItems(scene, highlight.v.get(), highlight.color(), env);
    ASSERT_EQ(scene.elements.size(), 2u);
    for (size_t i = 0; i < scene.elements.size(); ++i) {
        SCOPED_TRACE(content.labels[i]);
        const auto& e = scene.elements[i];
        // The element's second item is what lies on it: here its label alone.
        const auto label = std::find_if(items.begin(), items.end(), [&](const PaintItem& item) { return item.id == 2 * i + 1; });
        ASSERT_NE(label, items.end()) << "the label is left out";
        EXPECT_FALSE(label->bounds.intersects(avoid)) << "under the panel";
        const QRectF column(e.frame.x(), e.frame.y(), e.frame.width(), e.frame.height());
        EXPECT_TRUE(column.contains(label->bounds)) << "outside its column";
    }
}

} // namespace
} // namespace qb::test
