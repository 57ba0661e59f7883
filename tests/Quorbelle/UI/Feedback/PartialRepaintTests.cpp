// The overlay and the ring kept as pictures at device scale 2: after each change the kept
// picture, where only what changed was drawn again, is pixel for pixel the full paint of the
// same content, and a change repaints only near what changed.
#include "Platform/Qt/RetainedCanvas.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayScene.h"
#include "Quorbelle/Tools/RadialMenuController.h"
#include "Quorbelle/Tools/RadialRing.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/Feedback/OverlayPainter.h"
#include "Quorbelle/UI/Tools/RadialRingPainter.h"
#include "Support/PanelPictures.h"
#include "Support/QtApp.h"
#include "WindowCore/RadialLayout.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The layout's `slots` field, not Qt's keyword.
#undef slots

namespace qb::test {
namespace {

constexpr double kScale = 2;

// How many pixels differ, and by how much at most in any channel.
std::string difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0, most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (la[x] == lb[x]) continue;
            ++count;
            for (int shift : {0, 8, 16, 24}) most = std::max(most, std::abs(int((la[x] >> shift) & 0xff) - int((lb[x] >> shift) & 0xff)));
        }
    }
    return std::to_string(count) + " pixels differ, by up to " + std::to_string(most);
}

int64_t areaOf(const QRegion& region) {
    int64_t area = 0;
    for (const QRect& r : region) area += int64_t(r.width()) * r.height();
    return area;
}

GridSpec cells(int columns, int rows) {
    GridSpec g;
    g.id = "test";
    g.name = "Test";
    g.columns.assign(size_t(columns), 1);
    g.rows.assign(size_t(rows), 1);
    g.gap = 8;
    g.margin = 8;
    return g;
}

struct OverlayStep {
    const char* what;
    std::function<void(ZoneOverlay::Content&)> change;
    // The share of the picture the step may repaint at most.
    double mostRepainted;
};

// The overlay's look as the program has it by default, drawn at the kept scale.
struct OverlayLook {
    OverlayLook() {
        ensureQtApp();
        env.displayScale = kScale;
        env.accent = prefs->accentColor();
    }
    std::shared_ptr<SimUIPreferences> prefs = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight{std::make_shared<SimUserDefaults>(), prefs};
    PanelEnvironment env;
};

class OverlayKeptAtScale : public testing::TestWithParam<double> {};

TEST_P(OverlayKeptAtScale, IsTheFullPaintAfterEveryChange) {
    const double scale = GetParam();
    OverlayLook look;
    auto& [prefs, highlight, env] = look;
    env.displayScale = scale;
    glass::clearEdgeCache();
    const Display display(1, "Studio", Rect(0, 0, 1600, 900), Rect(0, 0, 1600, 875));
    const QSize pixels(int(1600 * scale), int(900 * scale));
    auto content = ZoneOverlay::Content::of(cells(8, 6));
    content.style = ZoneOverlay::Style::dragging;
    content.hint = "Hold ⌘ too to span zones";
    content.target = CellRange{3, 2, 2, 2};

    const std::vector<OverlayStep> steps = {
        {"the first paint", [](auto&) {}, 1},
        {"the target one column on", [](auto& c) { c.target = CellRange{4, 2, 2, 2}; }, 0.35},
        {"a half-pixel move of the target", [](auto& c) { c.targetRect = Rect(100.5, 100.25, 300, 200); c.targetTitle = "Notes"; }, 0.35},
        {"the same content again", [](auto&) {}, 0},
        {"a swap target gone, a single cell", [](auto& c) { c.targetRect.reset(); c.target = CellRange{0, 0, 1, 1}; }, 0.35},
        {"no hint", [](auto& c) { c.hint.reset(); }, 0.2},
        {"the label kept clear of a panel", [](auto& c) { c.target = CellRange{2, 1, 4, 4}; c.labelClearOf = Rect(700, 350, 200, 200); }, 0.7},
        {"the zones of the grid instead", [](auto& c) { c.style = ZoneOverlay::Style::zones; c.highlighted = 3; }, 1},
        {"another zone lit", [](auto& c) { c.highlighted = 9; }, 0.35},
        {"the edited cells of a smaller grid", [](auto& c) {
             c.spec = cells(3, 2);
             c.style = ZoneOverlay::Style::editingZones;
             c.blocks = {Block{0, 0}, Block{1, 1}};
             c.highlighted = 1;
         }, 1},
    };
    RetainedCanvas canvas;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(content);
        const auto scene = OverlayScene::build(content, display, ZoneOverlay::kCornerRadius);
        const auto items = overlaySceneItems(scene, highlight.v.get(), highlight.color(), env);
        // Drawn on a pool thread, as the panel host has it drawn.
        const QRegion repainted = canvas.update(items, pixels, scale, overlayEnvironment(env), true);
        const QImage full = fullPaint(items, pixels, scale);
        EXPECT_TRUE(canvas.image() == full) << difference(canvas.image(), full);
        EXPECT_LE(double(areaOf(repainted)), step.mostRepainted * pixels.width() * pixels.height());
    }
}

INSTANTIATE_TEST_SUITE_P(PartialRepaintTests, OverlayKeptAtScale, testing::Values(1.0, 2.0));

// Every item drawn alone leaves ink only where it says it can, and an item that says it is
// one picture draws exactly that picture: the canvas copies those over what it does not clear.
TEST(PartialRepaintTests, AnOverlayItemInksOnlyWhereItSaysAndIsThePictureItGives) {
    OverlayLook look;
    auto& [prefs, highlight, env] = look;
    const Display display(1, "Studio", Rect(0, 0, 1600, 900), Rect(0, 0, 1600, 875));
    auto dragging = ZoneOverlay::Content::of(cells(8, 6));
    dragging.style = ZoneOverlay::Style::dragging;
    dragging.hint = "Hold ⌘ too to span zones";
    dragging.target = CellRange{3, 2, 2, 2};
    auto zones = ZoneOverlay::Content::of(cells(4, 2));
    zones.highlighted = 2;
    auto editing = ZoneOverlay::Content::of(cells(3, 2));
    editing.style = ZoneOverlay::Style::editingZones;
    editing.blocks = {Block{0, 0}};
    auto blocks = ZoneOverlay::Content::of(cells(3, 3));
    blocks.style = ZoneOverlay::Style::blocks;
    blocks.blocks = {Block{1, 1}};
    const std::pair<const char*, ZoneOverlay::Content> contents[] = {
        {"dragging", dragging}, {"zones", zones}, {"editing zones", editing}, {"blocks", blocks}};
    for (const double scale : {1.0, 2.0}) {
        env.displayScale = scale;
        const QSize pixels(int(1600 * scale), int(900 * scale));
        int banded = 0, pictured = 0;
        for (const auto& [what, content] : contents) {
            SCOPED_TRACE(std::string(what) + " at scale " + std::to_string(scale));
            const auto scene = OverlayScene::build(content, display, ZoneOverlay::kCornerRadius);
            for (const auto& item : overlaySceneItems(scene, highlight.v.get(), highlight.color(), env)) {
                SCOPED_TRACE("item " + std::to_string(item.id));
                const QImage alone = fullPaint({item}, pixels, scale);
                if (!item.ink.empty()) {
                    ++banded;
                    QRegion ink;
                    for (const QRectF& r : item.ink)
                        ink += QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale)
                                   .toAlignedRect()
                                   .adjusted(-1, -1, 1, 1);
                    int outside = 0;
                    for (int y = 0; y < alone.height(); ++y) {
                        const auto* row = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
                        for (int x = 0; x < alone.width(); ++x)
                            if (row[x] && !ink.contains(QPoint(x, y))) ++outside;
                    }
                    EXPECT_EQ(outside, 0);
                    // Bands: far less than the bounds.
                    EXPECT_LT(double(areaOf(ink)), 0.5 * item.bounds.width() * item.bounds.height() * scale * scale);
                }
                if (!item.picture) continue;
                const auto picture = item.picture(scale);
                ASSERT_TRUE(picture.has_value());
                ++pictured;
                QImage laid(pixels, QImage::Format_ARGB32_Premultiplied);
                laid.fill(Qt::transparent);
                QPainter p(&laid);
                p.drawImage(picture->at, picture->image);
                p.end();
                EXPECT_TRUE(laid == alone) << difference(laid, alone);
            }
        }
        EXPECT_GT(banded, 20);
        EXPECT_GE(pictured, 2);
    }
}

// A kept picture made clear again for the next drag (the same size, so its memory stays)
// holds nothing of what was drawn before: the next paint is the full paint alone.
TEST(PartialRepaintTests, APictureClearedForTheNextDragKeepsNothingOfTheLast) {
    OverlayLook look;
    auto& [prefs, highlight, env] = look;
    const Display display(1, "Studio", Rect(0, 0, 800, 500), Rect(0, 0, 800, 475));
    const QSize pixels(int(800 * kScale), int(500 * kScale));
    auto last = ZoneOverlay::Content::of(cells(4, 2));
    last.highlighted = 2;
    auto next = ZoneOverlay::Content::of(cells(2, 1));
    next.style = ZoneOverlay::Style::dragging;
    next.target = CellRange{1, 0, 1, 1};
    auto itemsOf = [&](const ZoneOverlay::Content& c) {
        return overlaySceneItems(OverlayScene::build(c, display, ZoneOverlay::kCornerRadius), highlight.v.get(),
                                 highlight.color(), env);
    };
    RetainedCanvas canvas;
    canvas.update(itemsOf(last), pixels, kScale, overlayEnvironment(env));
    const uchar* memory = canvas.image().constBits();
    canvas.reset(pixels, kScale);
    EXPECT_EQ(canvas.image().constBits(), memory) << "the same picture, cleared";
    EXPECT_TRUE(canvas.inked().isEmpty());
    const auto items = itemsOf(next);
    canvas.update(items, pixels, kScale, overlayEnvironment(env));
    EXPECT_TRUE(canvas.image() == fullPaint(items, pixels, kScale)) << difference(canvas.image(), fullPaint(items, pixels, kScale));
}

// Display-sized blocks are kept when freed and handed out again: what comes back is blank,
// whatever the last picture in that memory held, at every size it is asked for.
TEST(PartialRepaintTests, ABlankPictureInMemoryFreedByAnEarlierOneHoldsNothingOfIt) {
    const QSize sizes[] = {{2560, 1440}, {2560, 1440}, {3000, 1500}, {2560, 1440}, {3000, 1500}};
    std::vector<const uchar*> seen;
    for (const QSize& size : sizes) {
        QImage picture = blankImage(size);
        ASSERT_EQ(picture.size(), size);
        const auto* words = reinterpret_cast<const uint32_t*>(picture.constBits());
        const size_t count = size_t(picture.bytesPerLine() / 4) * size_t(size.height());
        EXPECT_EQ(std::count(words, words + count, 0u), qsizetype(count)) << "a " << size.width() << "×" << size.height()
                                                                          << " picture after " << seen.size();
        seen.push_back(picture.constBits());
        picture.fill(0xDEADBEEFu);  // what the next one must not show
    }
    // The memory of a freed picture is used again for one of its size.
    EXPECT_EQ(seen[1], seen[0]);
    // One whose inside its maker writes whole is blank around that inside.
    const QRect inside(96, 40, 2000, 1100);
    const QImage framed = blankImage(QSize(2560, 1440), inside);
    EXPECT_EQ(framed.constBits(), seen[0]);
    int marked = 0;
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x)
            if (!inside.contains(x, y) && framed.pixel(x, y) != 0) ++marked;
    EXPECT_EQ(marked, 0);
}

// Runs of four clear, four opaque and four mixed source pixels, and a tail, over varied
// destinations: laid source-over by hand they are what the painter makes of them, as a run of
// pixels and as one colour along a run.
TEST(PartialRepaintTests, PixelsBlendedByHandAreThePaintersSourceOver) {
    auto premultiplied = [](uint32_t a, uint32_t seed) {
        auto channel = [&](int shift) { return a == 0 ? 0u : ((seed >> shift) & 0xFF) % (a + 1); };
        return (a << 24) | (channel(0) << 16) | (channel(8) << 8) | channel(16);
    };
    // Groups of four as the fast paths see them, then three odd pixels past the last group.
    const std::vector<uint32_t> alphas = {0,   0,   0,   0,   255, 255, 255, 255, 0,   255, 0,   255, 1,
                                          128, 254, 255, 0,   0,   0,   7,   255, 255, 255, 200, 0,   255, 90};
    const int n = int(alphas.size());
    for (uint32_t round = 0; round < 8; ++round) {
        QImage source(n, 1, QImage::Format_ARGB32_Premultiplied), byPainter(n, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < n; ++x) {
            const uint32_t seed = (uint32_t(x) + 1) * 2654435761u ^ (round * 40503u);
            source.setPixel(x, 0, premultiplied(alphas[size_t(x)], seed));
            byPainter.setPixel(x, 0, premultiplied((seed >> 24) & 0xFF, seed * 31u));
        }
        QImage byHand = byPainter.copy();
        {
            QPainter p(&byPainter);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.drawImage(0, 0, source);
        }
        const QImage under = byHand.copy();
        blendOver(reinterpret_cast<uint32_t*>(byHand.scanLine(0)), reinterpret_cast<const uint32_t*>(source.constScanLine(0)),
                  n);
        for (int x = 0; x < n; ++x)
            EXPECT_EQ(byHand.pixel(x, 0), byPainter.pixel(x, 0)) << "pixel " << x << " of round " << round;
        // Each source pixel alone as one colour along the whole run, and along its shorter
        // starts (no group of four, one, and a tail).
        for (int x = 0; x < n; ++x) {
            const uint32_t colour = reinterpret_cast<const uint32_t*>(source.constScanLine(0))[x];
            QImage colourByPainter = under.copy();
            {
                QImage plain(n, 1, QImage::Format_ARGB32_Premultiplied);
                plain.fill(colour);
                QPainter p(&colourByPainter);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.drawImage(0, 0, plain);
            }
            for (int length : {3, 5, n}) {
                QImage row = under.copy();
                blendColourOver(reinterpret_cast<uint32_t*>(row.scanLine(0)), length, colour);
                for (int at = 0; at < n; ++at)
                    EXPECT_EQ(row.pixel(at, 0), at < length ? colourByPainter.pixel(at, 0) : under.pixel(at, 0))
                        << "colour " << std::hex << colour << std::dec << " over " << length << " pixels, pixel " << at
                        << " of round " << round;
            }
        }
    }
}

TEST(PartialRepaintTests, ANewLookRepaintsEverythingInIt) {
    OverlayLook look;
    auto& [prefs, highlight, env] = look;
    const Display display(1, "Studio", Rect(0, 0, 800, 500), Rect(0, 0, 800, 475));
    const QSize pixels(int(800 * kScale), int(500 * kScale));
    auto content = ZoneOverlay::Content::of(cells(4, 2));
    content.highlighted = 2;
    const auto scene = OverlayScene::build(content, display, ZoneOverlay::kCornerRadius);
    RetainedCanvas canvas;
    canvas.update(overlaySceneItems(scene, highlight.v.get(), highlight.color(), env), pixels, kScale,
                  overlayEnvironment(env));
    // Reduce Transparency draws the labels on their plain glass: a change of environment.
    env.reduceTransparency = true;
    auto values = highlight.v.get();
    values.linePixels = 2;  // every quiet edge's own look
    const auto items = overlaySceneItems(scene, values, highlight.color(), env);
    canvas.update(items, pixels, kScale, overlayEnvironment(env));
    EXPECT_TRUE(canvas.image() == fullPaint(items, pixels, kScale)) << difference(canvas.image(), fullPaint(items, pixels, kScale));
}

TEST(PartialRepaintTests, TheRingKeptAtScale2IsTheFullPaintInEveryFrameOfItsSprings) {
    ensureQtApp();
    constexpr double kRingScale = 1.5;
    auto ring = radialring::sample("uw-center-stacks", 0, 0);
    ring->scale = kRingScale;
    auto loop = std::make_shared<SimRunLoop>();
    ring->animation = std::make_shared<RingAnimation>(loop, std::make_shared<SimUIPreferences>());
    ring->publish();
    const auto& slots = ring->layout.slots;
    ASSERT_GE(slots.size(), 3u);
    PanelEnvironment env;
    env.displayScale = kScale;
    env.accent = SimUIPreferences().accentColor();
    const QSizeF size(RadialRing::kView.width * kRingScale, RadialRing::kView.height * kRingScale);
    const QSize pixels(int(size.width() * kScale), int(size.height() * kScale));
    RetainedCanvas canvas;
    int64_t mostRepainted = 0;
    // The pointer turns to three slots in turn, then rests until every spring has settled.
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame < 3 * 4 && frame % 4 == 0) {
            const double angle = slots[size_t(frame / 4)].angle * M_PI / 180;
            const Point offset{std::cos(angle) * 120, std::sin(angle) * 120};
            ring->pointerAngle = slots[size_t(frame / 4)].angle;
            ring->pointerOut = true;
            ring->highlighted = RadialLayout::slotAt(ring->layout, offset, RadialMenuController::kDeadRadius);
            ring->publish();
        }
        loop->advance(RadialMenuController::kTrackInterval);
        const auto items = radialRingItems(*ring, env, size);
        const QRegion repainted = canvas.update(items, pixels, kScale, radialRingEnvironment(*ring, env, size));
        const QImage full = fullPaint(items, pixels, kScale);
        ASSERT_TRUE(canvas.image() == full) << difference(canvas.image(), full);
        if (frame > 0) mostRepainted = std::max(mostRepainted, areaOf(repainted));
    }
    // Only moving pills, the hub and the arc are drawn again: never the caption or the
    // empty glass around the ring.
    EXPECT_LT(double(mostRepainted), 0.5 * pixels.width() * pixels.height());
    EXPECT_FALSE(ring->animation->isAnimating());
    EXPECT_TRUE(canvas.update(radialRingItems(*ring, env, size), pixels, kScale,
                              radialRingEnvironment(*ring, env, size))
                    .isEmpty());
}

// The pointer wanders inside the lit slot with every spring settled: only the arc changes,
// and the hub and pills it passes over are laid from their kept pictures, each drawn once at
// most, while the picture stays the full paint at one and two pixels per point.
TEST(PartialRepaintTests, ThePartsUnderTheMovingArcAreLaidFromKeptPicturesAtScale1And2) {
    ensureQtApp();
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        constexpr double kRingScale = 1.5;
        auto ring = radialring::sample("uw-center-stacks", 0, 0);
        ring->scale = kRingScale;
        auto loop = std::make_shared<SimRunLoop>();
        ring->animation = std::make_shared<RingAnimation>(loop, std::make_shared<SimUIPreferences>());
        ASSERT_FALSE(ring->layout.slots.empty());
        const double slotAngle = ring->layout.slots[0].angle;
        ring->pointerAngle = slotAngle;
        ring->publish();
        for (int i = 0; i < 200 && ring->animation->isAnimating(); ++i) loop->advance(RadialMenuController::kTrackInterval);
        ASSERT_FALSE(ring->animation->isAnimating());
        PanelEnvironment env;
        env.displayScale = scale;
        env.accent = SimUIPreferences().accentColor();
        const QSizeF size(RadialRing::kView.width * kRingScale, RadialRing::kView.height * kRingScale);
        const QSize pixels(int(size.width() * scale), int(size.height() * scale));
        RetainedCanvas canvas;
        std::map<uint64_t, std::string> looks;
        std::map<uint64_t, int> drawnUnchanged;
        int passedOver = 0;  // unchanged items inside a repainted area
        for (int frame = 0; frame < 24; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            if (frame % 3 == 0) {
                ring->pointerAngle = slotAngle + 8 * std::sin(frame * 0.7);
                ring->publish();
            }
            loop->advance(RadialMenuController::kTrackInterval);
            const auto items = radialRingItems(*ring, env, size);
            std::vector<uint64_t> drawn;
            auto counted = items;
            for (auto& item : counted)
                item.draw = [inner = item.draw, id = item.id, &drawn](QPainter& p) {
                    drawn.push_back(id);
                    inner(p);
                };
            const QRegion repainted = canvas.update(counted, pixels, scale, radialRingEnvironment(*ring, env, size));
            const QImage full = fullPaint(items, pixels, scale);
            ASSERT_TRUE(canvas.image() == full) << difference(canvas.image(), full);
            if (frame > 0) {
                for (const auto& item : items) {
                    const bool same = looks.count(item.id) && looks[item.id] == item.look;
                    if (!same) continue;
                    const QRectF b = item.bounds;
                    const QRect device = QRectF(b.x() * scale, b.y() * scale, b.width() * scale, b.height() * scale)
                                             .toAlignedRect();
                    if (repainted.intersects(device)) ++passedOver;
                    if (std::count(drawn.begin(), drawn.end(), item.id)) ++drawnUnchanged[item.id];
                }
            }
            for (const auto& item : items) looks[item.id] = item.look;
        }
        EXPECT_GE(passedOver, 6);
        for (const auto& [id, times] : drawnUnchanged) EXPECT_LE(times, 1) << "item " << id;
    }
}

} // namespace
} // namespace qb::test
