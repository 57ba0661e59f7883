#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Qt/RetainedCanvas.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Support/ThreadHandOff.h"
#include "Quorbelle/Tools/ArrangeState.h"
#include "Quorbelle/Tools/FocusMode.h"
#include "Quorbelle/UI/PanelPainters.h"
#include "Quorbelle/UI/PanelWindows.h"
#include "Quorbelle/UI/StatusGridButton.h"
#include "Support/PanelPictures.h"
#include "Support/QtApp.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QBackingStore>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace qb {
namespace {

// A translucent wash over the whole panel with an opaque block in it, as an overlay draws.
class WashAndBlock : public PanelContent {
public:
    void moveBlock(QRect to) {
        block = to;
        notifyChanged();
    }
    QRect block{10, 5, 20, 10};
};

TEST(PanelWindowsTests, ScreenFramesMapToDesktopRectanglesAndBack) {
    struct Case {
        Rect frame;
        QRect primary;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {Rect(100, 200, 300, 50), QRect(0, 0, 1920, 1080), QRect(100, 830, 300, 50)},
        {Rect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)},
        // A display left of the primary has negative screen x; one above it y beyond its height.
        {Rect(-1440, 100, 200, 100), QRect(1440, 0, 1920, 1080), QRect(0, 880, 200, 100)},
        {Rect(0, 1080, 100, 100), QRect(0, 300, 1920, 1080), QRect(0, 200, 100, 100)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopRect(c.frame, c.primary), c.expected);
        Point topLeft = screenPointOf(QPointF(c.expected.x(), c.expected.y()), c.primary);
        EXPECT_EQ(topLeft, (Point{c.frame.minX(), c.frame.maxY()}));
    }
}

TEST(PanelWindowsTests, DevicePixelsMapToEachScreensLogicalCoordinatesAndBack) {
    // Two screens at a scale of 2, the second right of the first: each keeps its device top
    // left, and halves what lies beyond it.
    const std::vector<ScreenScale> scaled = {{QRect(0, 0, 683, 384), 2}, {QRect(1366, 0, 960, 540), 2}};
    const std::vector<ScreenScale> plain = {{QRect(0, 0, 1366, 768), 1}};
    EXPECT_EQ(scaled[1].device(), QRect(1366, 0, 1920, 1080));
    struct Case {
        const std::vector<ScreenScale>* screens;
        QRect device;
        QRect logical;
    };
    const std::vector<Case> cases = {
        {&scaled, QRect(0, 0, 1366, 768), QRect(0, 0, 683, 384)},
        {&scaled, QRect(100, 200, 300, 50), QRect(50, 100, 150, 25)},
        {&scaled, QRect(1366 + 200, 100, 400, 300), QRect(1366 + 100, 50, 200, 150)},
        // Odd pixels: the logical window covers every device pixel of the frame.
        {&scaled, QRect(101, 201, 3, 3), QRect(50, 100, 2, 2)},
        {&plain, QRect(100, 200, 300, 50), QRect(100, 200, 300, 50)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logicalRect(c.device, *c.screens), c.logical) << c.device.x() << "," << c.device.y();
        const QPointF topLeft = logicalPoint(QPointF(c.device.topLeft()), *c.screens);
        EXPECT_EQ(devicePoint(topLeft, *c.screens), QPointF(c.device.topLeft())) << "and back";
    }
    EXPECT_EQ(devicePoint(QPointF(1366 + 10.5, 20), scaled), QPointF(1366 + 21, 40));
    EXPECT_EQ(logicalPoint(QPointF(1366 + 21, 40), scaled), QPointF(1366 + 10.5, 20));
}

TEST(PanelWindowsTests, TheMaskKeepsOnlyTheOpaqueParts) {
    test::ensureQtApp();
    QImage picture(5, 1, QImage::Format_ARGB32);
    const int alphas[] = {255, 200, 100, 30, 0};
    for (int x = 0; x < 5; ++x) picture.setPixel(x, 0, qRgba(0, 0, 0, alphas[x]));
    std::vector<bool> kept;
    for (int x = 0; x < 5; ++x) kept.push_back(opaqueRegion(picture).contains(QPoint(x, 0)));
    EXPECT_EQ(kept, (std::vector<bool>{true, true, false, false, false}));

    // An outline over a translucent wash, with a mark inside: exactly its opaque pixels, in
    // premultiplied pixels as a panel's picture has them.
    QImage outline(40, 30, QImage::Format_ARGB32_Premultiplied);
    outline.fill(QColor(0, 0, 255, 60));
    {
        QPainter p(&outline);
        p.setPen(QPen(QColor(255, 255, 255), 1));
        p.drawRect(QRect(5, 5, 20, 10));
        p.fillRect(QRect(10, 20, 3, 2), Qt::red);
        p.fillRect(QRect(30, 20, 4, 2), Qt::red);
    }
    QRegion expected = QRegion(5, 5, 21, 11) - QRegion(6, 6, 19, 9);
    expected += QRegion(10, 20, 3, 2);
    expected += QRegion(30, 20, 4, 2);
    EXPECT_EQ(opaqueRegion(outline), expected);
    QImage clear(8, 8, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_TRUE(opaqueRegion(clear).isEmpty());
}

// Without blending, a curve's cut takes a few rectangles instead of one a row (each costs the
// X server at every change of the cut), keeps every opaque pixel and leaves straight edges
// where they are; each pixel it adds shows its row's edge colour.
TEST(PanelWindowsTests, ACurvesCutTakesFewRectanglesAndShowsWhatItAddsInItsRowsColour) {
    test::ensureQtApp();
    QImage picture(130, 80, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 40));
        p.drawEllipse(QRectF(5, 5, 60, 60));  // a ring's bubble
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(120, 180, 240), 2));
        p.drawRoundedRect(QRectF(75.5, 5.5, 45, 30), 12, 12);  // an outline's corners
        p.fillRect(QRect(80, 50, 30, 20), Qt::red);
    }
    const QRegion exact = opaqueRegion(picture);
    const QRegion coarse = coarseOpaqueRegion(picture, picture.rect(), 3);
    EXPECT_TRUE((exact - coarse).isEmpty()) << "every opaque pixel kept";
    EXPECT_LE(coarse.rectCount() * 2, exact.rectCount()) << coarse.rectCount() << " of " << exact.rectCount();
    EXPECT_EQ(coarse & QRect(75, 45, 55, 35), QRegion(80, 50, 30, 20)) << "a straight edge stays";
    const QImage shown = cutPiece(picture, picture.rect(), 3);
    for (int y = 0; y < picture.height(); ++y) {
        int added = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QPoint at(x, y);
            if (!coarse.contains(at)) continue;
            if (exact.contains(at)) {
                ASSERT_EQ(shown.pixel(at), picture.pixel(at)) << x << ", " << y << ": an opaque pixel keeps its colour";
                continue;
            }
            ++added;
            ASSERT_GE(qAlpha(shown.pixel(at)), 160) << x << ", " << y << ": an added pixel shows opaque";
            // Its colour is its row's own, from the nearest opaque pixel.
            int nearest = -1;
            for (int d = 1; nearest < 0 && d <= 3; ++d)
                for (int n : {x - d, x + d})
                    if (nearest < 0 && exact.contains(QPoint(n, y))) nearest = n;
            ASSERT_GE(nearest, 0) << x << ", " << y << ": no more than 3 pixels from the row's own";
            EXPECT_EQ(shown.pixel(at), picture.pixel(nearest, y)) << x << ", " << y;
        }
        EXPECT_LE(added, 4 * 3) << "row " << y << ": at most the slack at each end of its runs";
    }
}

TEST(PanelWindowsTests, ACutJoinsRowsOnlyWithinItsSlack) {
    test::ensureQtApp();
    // Rows of runs (from, to) of opaque pixels, and the cut.
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<int, int>>> rows;
        int slack;
        QRegion cut;
    };
    const std::vector<Case> cases = {
        {"ends one apart join", {{{2, 6}}, {{3, 7}}}, 1, QRegion(2, 0, 5, 2)},
        {"ends two apart do not", {{{2, 6}}, {{4, 8}}}, 1, QRegion(2, 0, 4, 1) + QRegion(4, 1, 4, 1)},
        {"a second run starts anew", {{{2, 6}}, {{2, 6}, {8, 9}}}, 3, QRegion(2, 0, 4, 2) + QRegion(8, 1, 1, 1)},
        {"a row of nothing between", {{{2, 6}}, {}, {{3, 6}}}, 3, QRegion(2, 0, 4, 1) + QRegion(3, 2, 3, 1)},
        {"runs that would meet stay apart", {{{0, 3}, {5, 8}}, {{0, 5}, {6, 8}}}, 3,
         QRegion(0, 0, 3, 1) + QRegion(5, 0, 3, 1) + QRegion(0, 1, 5, 1) + QRegion(6, 1, 2, 1)},
        {"no slack: exactly the opaque pixels", {{{2, 6}}, {{3, 7}}}, 0, QRegion(2, 0, 4, 1) + QRegion(3, 1, 4, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture(10, int(c.rows.size()), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        for (int y = 0; y < int(c.rows.size()); ++y)
            for (const auto& [from, to] : c.rows[size_t(y)])
                for (int x = from; x < to; ++x) picture.setPixel(x, y, qRgba(10 * x, 20 * y + 5, 200, 255));
        EXPECT_EQ(coarseOpaqueRegion(picture, picture.rect(), c.slack), c.cut);
    }
    // An area of the picture: cut within it.
    QImage wide(10, 2, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::transparent);
    for (int x = 0; x < 10; ++x) wide.setPixel(x, 0, qRgba(0, 200, 0, 255));
    for (int x = 1; x < 9; ++x) wide.setPixel(x, 1, qRgba(0, 200, 0, 255));
    EXPECT_EQ(coarseOpaqueRegion(wide, QRect(0, 0, 5, 2), 1), QRegion(0, 0, 5, 2));
}

TEST(PanelWindowsTests, ACutsPieceShowsEachClearPixelInItsRowsNearestOpaqueColour) {
    test::ensureQtApp();
    QImage picture(10, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (int x = 2; x < 6; ++x) picture.setPixel(x, 0, qRgba(0, 0, 10 * x, 255));
    for (int x = 3; x < 7; ++x) picture.setPixel(x, 1, qRgba(10 * x, 0, 0, 255));
    picture.setPixel(8, 1, qRgba(0, 100, 0, 120));  // short of opaque: no source
    const QImage piece = cutPiece(picture, picture.rect(), 1);
    EXPECT_EQ(piece.pixel(6, 0), qRgba(0, 0, 50, 255)) << "row 0's right end";
    EXPECT_EQ(piece.pixel(2, 1), qRgba(30, 0, 0, 255)) << "row 1's left end";
    EXPECT_EQ(piece.pixel(3, 0), picture.pixel(3, 0)) << "an opaque pixel as it is";
    EXPECT_EQ(piece.pixel(8, 0), picture.pixel(8, 0)) << "none within the slack: as it is";
    EXPECT_EQ(piece.pixel(8, 1), picture.pixel(8, 1));
    EXPECT_EQ(cutPiece(picture, picture.rect(), 0), picture) << "no slack: the picture";
    // A piece reads its rows beyond its own rectangle.
    const QImage part = cutPiece(picture, QRect(6, 0, 2, 2), 1);
    EXPECT_EQ(part.size(), QSize(2, 2));
    EXPECT_EQ(part.pixel(0, 0), qRgba(0, 0, 50, 255));
    EXPECT_EQ(part.pixel(1, 1), qRgba(60, 0, 0, 255));
}

// A window's paint lays the bands of rows that are wholly opaque straight from its picture
// and cuts only the others: the pixels are those of the cut piece, whichever rectangle.
TEST(PanelWindowsTests, PaintingACutGivesTheCutPiecesPixelsWhereverItLies) {
    test::ensureQtApp();
    QImage picture(24, 12, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (int y = 2; y < 10; ++y)
        for (int x = 3; x < 21; ++x) picture.setPixel(x, y, qRgba(10 * y, 5 * x, 100, 255));
    // A rounded corner's anti-aliased pixels, and one short of opaque inside the solid part.
    picture.setPixel(3, 2, qRgba(20, 0, 40, 120));
    picture.setPixel(20, 9, qRgba(0, 20, 40, 90));
    picture.setPixel(11, 6, qRgba(0, 0, 0, 0));
    const QRect rects[] = {picture.rect(), QRect(3, 2, 18, 8), QRect(4, 3, 10, 2), QRect(0, 5, 24, 3),
                           QRect(18, 8, 10, 10), QRect(30, 30, 4, 4)};
    for (const QRect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.x() << "," << r.y() << " " << r.width() << "x" << r.height());
        for (const int slack : {0, 2}) {
            QImage expected(picture.size(), picture.format()), painted(picture.size(), picture.format());
            expected.fill(qRgba(1, 2, 3, 255));
            painted.fill(qRgba(1, 2, 3, 255));
            {
                QPainter p(&expected);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                const QRect within = r & picture.rect();
                if (!within.isEmpty()) p.drawImage(within.topLeft(), cutPiece(picture, within, slack));
            }
            {
                QPainter p(&painted);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                paintCut(p, picture, r, slack);
            }
            EXPECT_EQ(painted, expected) << "slack " << slack;
        }
    }
}

TEST(PanelWindowsTests, APanelsPartsAreCoveredByTheirBoundingBoxes) {
    // A rounded card: one rectangle a row along its corners, a few pixels of glow beside it.
    QRegion card;
    for (int y = 0; y < 6; ++y) card += QRect(10 + 6 - y, 10 + y, 40 - 2 * (6 - y), 1);
    card += QRect(10, 16, 40, 20);
    QRegion glow = QRect(52, 20, 1, 1);
    struct Case {
        const char* what;
        QRegion region;
        QRegion cover;
    };
    const std::vector<Case> cases = {
        {"nothing", QRegion(), QRegion()},
        {"a rounded card is its box", card, QRegion(10, 10, 40, 26)},
        {"glow within reach joins it", card + glow, QRegion(10, 10, 43, 26)},
        {"two cards apart stay two", card + card.translated(60, 0), QRegion(10, 10, 40, 26) + QRegion(70, 10, 40, 26)},
        {"pieces 3 apart are one", QRegion(0, 0, 5, 5) + QRegion(8, 7, 5, 5), QRegion(0, 0, 13, 12)},
        {"pieces 4 apart are two", QRegion(0, 0, 5, 5) + QRegion(9, 0, 5, 5), QRegion(0, 0, 5, 5) + QRegion(9, 0, 5, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRegion cover = partsCover(c.region, 4);
        EXPECT_EQ(cover, c.cover);
        EXPECT_TRUE((c.region - cover).isEmpty());
    }
    EXPECT_LT(partsCover(card, 4).rectCount(), card.rectCount());
}

class TwoSquares;

class PanelWindowsHostTests : public ::testing::Test {
protected:
    PanelWindowsHostTests() {
        test::ensureQtApp();
        host->setPainter<WashAndBlock>([](QPainter& p, const WashAndBlock& c, const PanelEnvironment&, QSizeF size) {
            p.fillRect(QRectF(QPointF(0, 0), size), QColor(0, 0, 255, 60));
            p.fillRect(c.block, QColor(255, 0, 0));
        });
    }
    std::shared_ptr<Panel> show(PanelSpec spec, Rect frame, std::shared_ptr<PanelContent> content) {
        auto panel = host->makePanel(spec);
        panel->setContent(std::move(content));
        panel->setFrame(frame);
        panel->orderFrontRegardless();
        return panel;
    }
    const BasicPanel& basic(const std::shared_ptr<Panel>& p) { return static_cast<const BasicPanel&>(*p); }
    // Two squares shown as a display-sized panel whose picture is drawn aside, the drawing
    // held until the test lets it go on: the content, the panel and its window.
    struct HeldSquares {
        std::shared_ptr<TwoSquares> content;
        std::shared_ptr<Panel> panel;
        QWidget* window;
    };
    HeldSquares showHeldSquares(PanelWindows& windows);
    // A focus dim's panel over `frame`, not shown yet.
    std::shared_ptr<Panel> makeDimPanel(std::shared_ptr<FocusDim> dim, Rect frame) {
        auto panel = host->makePanel(FocusMode::panelSpec());
        panel->setContent(std::move(dim));
        panel->setFrame(frame);
        return panel;
    }

    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<QtPanelHost> host = std::make_shared<QtPanelHost>(loop, nullptr, nullptr);
};

TEST_F(PanelWindowsHostTests, EachVisiblePanelIsAnOnTopWindowAtItsFrameCutToItsOpaquePartsWithoutCompositing) {
    PanelWindows windows(host, false, loop);
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    auto content = std::make_shared<WashAndBlock>();
    auto overlay = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40), content);
    auto keyable = show(PanelSpec::keyable(), Rect(300, 300, 50, 50), std::make_shared<WashAndBlock>());

    QWidget* w = windows.windowOf(basic(overlay));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), desktopRect(Rect(100, 200, 60, 40), primary));
    const auto flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput) << "the overlay ignores the mouse";
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    // Only the opaque block stays: the translucent wash is cut away.
    EXPECT_EQ(w->mask(), QRegion(10, 5, 20, 10));
    content->moveBlock(QRect(0, 0, 5, 5));
    EXPECT_EQ(w->mask(), QRegion(0, 0, 5, 5)) << "a changed content is cut anew";

    QWidget* k = windows.windowOf(basic(keyable));
    ASSERT_TRUE(k);
    EXPECT_FALSE(k->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_FALSE(k->windowFlags() & Qt::WindowDoesNotAcceptFocus) << "a key-capable panel takes the keyboard";

    // Moved, it follows; hidden or faded out, its window goes.
    overlay->setFrame(Rect(0, 0, 60, 40));
    EXPECT_EQ(w->geometry(), desktopRect(Rect(0, 0, 60, 40), primary));
    overlay->setAlpha(0);
    EXPECT_EQ(windows.windowOf(basic(overlay)), w) << "kept while the panel shows";
    EXPECT_FALSE(w->isVisible()) << "no fade without compositing: out at nothing";
    overlay->setAlpha(1);
    EXPECT_TRUE(w->isVisible());
    overlay->orderOut();
    EXPECT_FALSE(windows.windowOf(basic(overlay)));
    keyable.reset();
    EXPECT_FALSE(windows.windowOf(*host->panels().front())) << "the released panel's window is gone";
}

// A panel that takes the keys is stacked by the window manager, which may keep it under the
// overlays it does not manage: an overlay behind it leaves out what it shows, blended or not,
// and takes that part back once it goes.
TEST_F(PanelWindowsHostTests, AnOverlayLeavesOutWhatAKeyTakingPanelInFrontOfItShows) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with compositing" : "without compositing");
        PanelWindows windows(host, composited, loop);
        auto overlay = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40),
                            std::make_shared<WashAndBlock>());
        QWidget* w = windows.windowOf(basic(overlay));
        ASSERT_TRUE(w);
        const QRegion alone = composited ? QRegion() : QRegion(10, 5, 20, 10);
        EXPECT_EQ(w->mask(), alone);
        // In front (frames count up from the bottom); its opaque block lies at (15, 0) of the
        // overlay's window, 20 × 10.
        auto keyable = show(PanelSpec::keyable(), Rect(105, 165, 80, 80), std::make_shared<WashAndBlock>());
        const QRegion block(15, 0, 20, 10);
        EXPECT_EQ(w->mask(), (composited ? QRegion(0, 0, 60, 40) : QRegion(10, 5, 20, 10)) - block);
        EXPECT_TRUE(w->isVisible());
        ASSERT_TRUE(windows.windowOf(basic(keyable)));
        EXPECT_EQ(windows.windowOf(basic(keyable))->mask(), alone) << "the panel in front is not cut";
        keyable->orderOut();
        EXPECT_EQ(w->mask(), alone) << "the overlay whole again";
        overlay->orderOut();
    }
}

// The program's own window made to float above the overlays (the grid editor over its live
// preview) is stacked by the window manager under them all the same: each panel below its
// level leaves out its frame, blended or not, and takes it back once it goes; a panel at or
// above its level and a normal window change nothing.
TEST_F(PanelWindowsHostTests, APanelLeavesOutTheFrameOfAProgramWindowAboveItsLevel) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with compositing" : "without compositing");
        PanelWindows windows(host, composited, loop);
        auto overlay = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40),
                            std::make_shared<WashAndBlock>());
        auto menu = show(PanelSpec::clickThrough(PanelLevel::popUpMenu, 0), Rect(300, 200, 60, 40),
                         std::make_shared<WashAndBlock>());
        QWidget* w = windows.windowOf(basic(overlay));
        QWidget* m = windows.windowOf(basic(menu));
        ASSERT_TRUE(w && m);
        const QRegion alone = composited ? QRegion() : QRegion(10, 5, 20, 10);
        const QRegion whole = composited ? QRegion(0, 0, 60, 40) : QRegion(10, 5, 20, 10);
        // The editor's frame over the overlay's block's right half, and over the menu's.
        const QRect overlayWindow = w->geometry(), menuWindow = m->geometry();
        const QRect editor(overlayWindow.x() + 20, overlayWindow.y(), menuWindow.right() - overlayWindow.x(), 30);
        windows.setRaisedWindows({{0, editor}});
        EXPECT_EQ(w->mask(), alone) << "a normal window stays under the panels";
        windows.setRaisedWindows({{26, editor}});
        EXPECT_EQ(w->mask(), whole - QRegion(20, 0, 40, 30));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(m->mask(), alone) << "a menu above the window's level is not cut";
        // Moved off the block's part, then gone.
        windows.setRaisedWindows({{26, editor.translated(0, 35)}});
        EXPECT_EQ(w->mask(), whole - QRegion(20, 35, 40, 5));
        windows.setRaisedWindows({});
        EXPECT_EQ(w->mask(), alone) << "the overlay whole again";
        overlay->orderOut();
        menu->orderOut();
    }
}

// An opaque disc, as a ring's bubble draws.
class Disc : public PanelContent {
public:
    QRectF disc{5, 5, 40, 40};
};

// Without blending, a round panel is cut in a few rectangles (the X server pays for each
// whenever a cut changes or its window maps or goes) and an overlay behind a round key-taking
// panel leaves out its box; with blending both stay exact.
TEST_F(PanelWindowsHostTests, WithoutCompositingARoundPanelsCutTakesFewRectanglesAndOverlaysLeaveOutItsBox) {
    const auto drawDisc = [](QPainter& p, const QRectF& disc) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 40));
        p.drawEllipse(disc);
    };
    host->setPainter<Disc>([drawDisc](QPainter& p, const Disc& c, const PanelEnvironment&, QSizeF) { drawDisc(p, c.disc); });
    QImage alone(80, 80, QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::transparent);
    {
        QPainter p(&alone);
        drawDisc(p, Disc().disc);
    }
    const QRegion exact = opaqueRegion(alone);
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with compositing" : "without compositing");
        PanelWindows windows(host, composited, loop);
        auto wash = std::make_shared<WashAndBlock>();
        wash->block = QRect(0, 0, 60, 40);
        auto overlay = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40), wash);
        // In front: its disc lies at (10, 0) of the overlay's window, 40 across.
        auto round = show(PanelSpec::keyable(), Rect(105, 165, 80, 80), std::make_shared<Disc>());
        QWidget* w = windows.windowOf(basic(overlay));
        QWidget* r = windows.windowOf(basic(round));
        ASSERT_TRUE(w && r);
        if (composited) {
            EXPECT_TRUE(r->mask().isEmpty()) << "blended, the whole window shows";
            EXPECT_EQ(w->mask(), QRegion(0, 0, 60, 40) - exact.translated(5, -5)) << "the disc itself left out";
        } else {
            EXPECT_TRUE((exact - r->mask()).isEmpty()) << "every opaque pixel shows";
            EXPECT_LE(r->mask().rectCount() * 2, exact.rectCount()) << r->mask().rectCount() << " of " << exact.rectCount();
            EXPECT_EQ(w->mask(), QRegion(0, 0, 60, 40) - QRegion(10, 0, 40, 40)) << "the disc's box left out";
        }
    }
}

// The core's frames are the X screen's device pixels; Qt places windows in its logical ones.
// ctest runs this at Qt's scale factor 2 as well.
using PanelWindowsScaleTests = PanelWindowsHostTests;

TEST_F(PanelWindowsScaleTests, APanelsWindowCoversItsFrameInDevicePixelsWithItsCutScaledAlike) {
    PanelWindows windows(host, false, loop);
    QScreen* screen = QGuiApplication::primaryScreen();
    const double r = screen->devicePixelRatio();
    const double deviceHeight = screen->geometry().height() * r;
    auto overlay = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40), std::make_shared<WashAndBlock>());
    QWidget* w = windows.windowOf(basic(overlay));
    ASSERT_TRUE(w);
    // 240 device pixels up from the bottom is the frame's top.
    EXPECT_EQ(w->geometry(), QRectF(100 / r, (deviceHeight - 240) / r, 60 / r, 40 / r).toAlignedRect());
    EXPECT_EQ(w->mask(), QRegion(QRectF(10 / r, 5 / r, 20 / r, 10 / r).toAlignedRect())) << "the block, at the window's scale";

    // A click in the window reaches the panel at the device point under it.
    struct Clicks : WashAndBlock {
        std::vector<Point> downs;
        void mouseDown(Point at) override { downs.push_back(at); }
    };
    auto clicks = std::make_shared<Clicks>();
    auto keyable = show(PanelSpec::keyable(), Rect(300, 300, 50, 50), clicks);
    QWidget* k = windows.windowOf(basic(keyable));
    ASSERT_TRUE(k);
    const QPointF local(10, 6);
    QMouseEvent press(QEvent::MouseButtonPress, local, k->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(k, &press);
    ASSERT_EQ(clicks->downs.size(), 1u);
    EXPECT_NEAR(clicks->downs[0].x, 10 * r, r);
    EXPECT_NEAR(clicks->downs[0].y, 6 * r, r);
}

// Without blending, the dim's line screen survives Qt's scale: Qt cuts a window in its own
// pixels, so the screen's rows are whole ones of those, at the dim's density, with the other
// windows seen between them (rows of one device pixel would each grow to a whole Qt pixel at
// a scale of 2 and merge into solid black).
TEST_F(PanelWindowsScaleTests, TheDimsLineScreenKeepsItsClearRowsAtTheWindowsScale) {
    installPanelPainters(*host);
    PanelWindows windows(host, false, loop);
    auto dim = std::make_shared<FocusDim>();
    auto panel = makeDimPanel(dim, Rect(0, 0, 400, 192));
    dim->draw(Size{400, 192}, std::nullopt, 0.55);
    panel->orderFrontRegardless();
    QWindow* w = windows.surfaceOf(basic(panel));
    ASSERT_TRUE(w);
    const QRegion mask = w->mask();
    ASSERT_FALSE(mask.isEmpty());
    // Qt's rows of the window, 8 at a time: as many black as the dim's density asks.
    const int rows = w->height();
    ASSERT_GE(rows, 16);
    for (int from = 0; from + 8 <= rows; from += 8) {
        int black = 0;
        for (int y = from; y < from + 8; ++y) black += mask.contains(QPoint(w->width() / 2, y)) ? 1 : 0;
        EXPECT_EQ(black, 4) << "rows " << from << " to " << from + 7 << " at a scale of " << w->devicePixelRatio();
    }
}

// A panel takes the scale Qt draws the program's windows at on the screen under it: the
// device pixel ratio of that screen, whichever screen that is.
TEST(PanelWindowsScaleSourceTests, APanelsScaleIsTheRatioOfTheScreenUnderItsCentre) {
    test::ensureQtApp();
    // A 1366 × 768 screen at 1 and a 3840 × 2160 one at 2 right of it, in Qt's logical
    // pixels; screen coordinates are device pixels from the first one's bottom left, y up.
    const std::vector<ScreenScale> screens = {{QRect(0, 0, 1366, 768), 1}, {QRect(1366, 0, 1920, 1080), 2}};
    struct Case {
        const char* name;
        Rect frame;
        double scale;
    };
    const Case cases[] = {
        {"on the small screen", Rect(363, 28, 640, 64), 1},
        {"on the 4K screen", Rect(1366 + 1280, 2160 - 768 - 1000, 1280, 128), 2},
        {"mostly on the 4K screen's side of the seam", Rect(1000, 100, 1000, 100), 2},
        {"off every screen: the primary's", Rect(-5000, 100, 100, 100), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(interfaceScaleAt(c.frame, screens), c.scale) << c.name;
    EXPECT_EQ(interfaceScaleAt(Rect(0, 0, 10, 10), {}), 1) << "no screen";
    // Qt's own screens: the primary's ratio over the primary (2 under QT_SCALE_FACTOR=2).
    const QRect primary = devicePrimaryRect();
    EXPECT_EQ(interfaceScaleAt(Rect(0, 0, primary.width(), primary.height())),
              QGuiApplication::primaryScreen()->devicePixelRatio());
}

// The grid button is as large as the program's other windows draw their points: 28 of Qt's
// logical pixels whatever the scale, its strip reserved in device pixels as large.
TEST_F(PanelWindowsScaleTests, TheGridButtonIsAsLargeAsTheProgramsPointsOnThePrimaryScreen) {
    const double r = QGuiApplication::primaryScreen()->devicePixelRatio();
    using Placement = StatusGridButton::Placement;
    std::vector<ScreenInfo> screens(1);
    screens[0].screenNumber = 1;
    screens[0].frame = Rect(0, 0, 3840, 2160);
    screens[0].visibleFrame = Rect(0, 0, 3840, 2100);  // a panel of 60 above
    EXPECT_EQ(StatusGridButton::placementIn(screens, std::nullopt, std::nullopt, 2),
              (Placement{Rect(3840 - 64, 2100 - 64, 56, 56), 60}));
    // Its own strip, 72 device pixels at 2, is the button's doing: the button stays.
    screens[0].visibleFrame = Rect(0, 0, 3840, 2160 - 60 - 72);
    EXPECT_EQ(StatusGridButton::placementIn(screens, 60 + 72, Placement{Rect(3840 - 64, 2100 - 64, 56, 56), 60}, 2),
              (Placement{Rect(3840 - 64, 2100 - 64, 56, 56), 60}));

    SimDisplay primary;
    primary.id = 1;
    primary.frame = Rect(0, 0, 1920, 1080);
    primary.visibleFrame = Rect(0, 0, 1920, 1050);
    auto displays = std::make_shared<SimDisplays>(std::vector<SimDisplay>{primary});
    QMenu menu;
    StatusGridButton button(displays, &menu);
    EXPECT_EQ(button.size(), QSize(StatusGridButton::kSize, StatusGridButton::kSize)) << "at ratio " << r;
    const double side = StatusGridButton::kSize * r, margin = StatusGridButton::kMargin * r;
    EXPECT_EQ(button.geometry(),
              logicalRect(desktopRect(Rect(1920 - side - margin, 1050 - side - margin, side, side), devicePrimaryRect())));
    EXPECT_EQ(button.iconSize(), QSize(StatusGridButton::kSize - 10, StatusGridButton::kSize - 10));
}

TEST_F(PanelWindowsHostTests, WithoutCompositingTheFocusDimIsALineScreenAtItsLevelWithTheHoleCutOut) {
    installPanelPainters(*host);
    PanelWindows windows(host, false, loop);
    auto dim = std::make_shared<FocusDim>();
    auto panel = makeDimPanel(dim, Rect(0, 0, 200, 96));
    // The hole in the display's own coordinates (y up): rows 20 to 59 from the top.
    const Rect hole(40, 36, 100, 40);
    struct Case {
        double alpha;
        int blackRowsOf8;
    };
    for (const Case& c : {Case{0.55, 4}, Case{0.2, 2}, Case{0.85, 7}}) {
        SCOPED_TRACE(c.alpha);
        dim->draw(Size{200, 96}, hole, c.alpha);
        panel->orderFrontRegardless();
        QWindow* w = windows.surfaceOf(basic(panel));
        ASSERT_TRUE(w);
        EXPECT_FALSE(windows.windowOf(basic(panel))) << "a plain window: nothing is painted";
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->flags() & Qt::WindowTransparentForInput);
        const QRegion mask = w->mask();
        ASSERT_FALSE(mask.isEmpty()) << "an empty mask would paint the whole screen black";
        // Far from the hole each row is black across or not at all, at the dim's density.
        int black = 0;
        for (int y = 64; y < 80; ++y) {
            const bool left = mask.contains(QPoint(5, y)), right = mask.contains(QPoint(195, y));
            EXPECT_EQ(left, right) << "row " << y;
            black += left ? 1 : 0;
        }
        EXPECT_EQ(black, 2 * c.blackRowsOf8);
        // The other windows show between the rows; the hole is clear, its corners rounded:
        // row 20, a black one at every level here, stays dimmed at the hole's corner.
        for (int y = 20; y < 60; ++y) EXPECT_FALSE(mask.contains(QPoint(90, y))) << "hole row " << y;
        EXPECT_TRUE(mask.contains(QPoint(41, 20)));
        EXPECT_TRUE(mask.contains(QPoint(5, 20)));
    }
    // Nothing opaque to keep: no window rather than a black one.
    dim->draw(Size{200, 96}, hole, 0.01);
    EXPECT_FALSE(windows.surfaceOf(basic(panel)) && windows.surfaceOf(basic(panel))->isVisible());
}

// With blending the dim is the display in black at the dim's opacity times the fade's, the
// hole cut out; a compositing manager coming or going switches the shown dim between that
// and the line screen at once.
TEST_F(PanelWindowsHostTests, WithCompositingTheFocusDimIsATranslucentBlackWindowAndFollowsTheCompositorComingAndGoing) {
    installPanelPainters(*host);
    PanelWindows windows(host, true, loop);
    auto dim = std::make_shared<FocusDim>();
    auto panel = makeDimPanel(dim, Rect(0, 0, 200, 96));
    dim->draw(Size{200, 96}, Rect(40, 36, 100, 40), 0.55);
    panel->setAlpha(0.5);
    panel->orderFrontRegardless();
    QWindow* w = windows.surfaceOf(basic(panel));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NEAR(w->opacity(), 0.55 * 0.5, 0.01);
    EXPECT_TRUE(w->mask().contains(QPoint(5, 5)) && w->mask().contains(QPoint(5, 6))) << "every row is dimmed";
    EXPECT_FALSE(w->mask().contains(QPoint(90, 40))) << "the hole is clear";

    windows.setComposited(false);
    w = windows.surfaceOf(basic(panel));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->mask().contains(QPoint(5, 5)), w->mask().contains(QPoint(5, 6))) << "a line screen";
    EXPECT_FALSE(w->mask().contains(QPoint(90, 40)));

    windows.setComposited(true);
    w = windows.surfaceOf(basic(panel));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->mask().contains(QPoint(5, 5)) && w->mask().contains(QPoint(5, 6)));
    EXPECT_NEAR(w->opacity(), 0.55 * 0.5, 0.01);
}

// A painted panel no window manager handles (a toast, an overlay) is shown by Qt the first
// time; hidden and shown again while its window is kept, it is unmapped and mapped by its own
// request, without Qt's show and its waits for the server, Qt keeping it for shown (so that it
// paints it as it is exposed again). A panel the window manager handles is always Qt's to show.
TEST_F(PanelWindowsHostTests, AKeptPanelWindowNoWindowManagerHandlesIsMappedAgainByItsOwnRequest) {
    struct Request {
        QWindow* window;
        bool mapped;
    };
    std::vector<Request> requests;
    PanelWindows windows(host, true, loop);
    windows.setNativeMapping([&](QWindow& w, bool mapped) {
        requests.push_back({&w, mapped});
        return true;
    });
    // Qt's show sends the widget a show event: counted while the window lives.
    struct ShowCount : QObject {
        int shows = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show) ++shows;
            return false;
        }
    } count;
    auto content = std::make_shared<WashAndBlock>();
    auto toast = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40), content);
    QWidget* w = windows.windowOf(basic(toast));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(requests.empty()) << "the first showing is Qt's, which makes and paints the window";
    w->installEventFilter(&count);

    struct Step {
        bool shown;
        size_t requests;
    };
    for (const Step& step : {Step{false, 1}, Step{true, 2}, Step{false, 3}, Step{true, 4}}) {
        SCOPED_TRACE(step.requests);
        if (step.shown) toast->orderFrontRegardless();
        else toast->orderOut();
        ASSERT_EQ(requests.size(), step.requests);
        EXPECT_EQ(requests.back().window, w->windowHandle());
        EXPECT_EQ(requests.back().mapped, step.shown);
        EXPECT_EQ(windows.windowOf(basic(toast)), step.shown ? w : nullptr) << "the same window, kept";
        EXPECT_TRUE(w->isVisible()) << "Qt's own hide or show ran";
    }
    EXPECT_EQ(count.shows, 0) << "Qt's show ran again";
    // Drawn anew while shown: painted as before, no request.
    content->moveBlock(QRect(0, 0, 5, 5));
    EXPECT_EQ(requests.size(), 4u);

    // A panel that takes the keys is a window the window manager handles: Qt shows and hides it.
    auto keyable = show(PanelSpec::keyable(), Rect(300, 300, 50, 50), std::make_shared<WashAndBlock>());
    QWidget* k = windows.windowOf(basic(keyable));
    ASSERT_TRUE(k);
    keyable->orderOut();
    EXPECT_FALSE(k->isVisible());
    keyable->orderFrontRegardless();
    EXPECT_TRUE(k->isVisible());
    EXPECT_EQ(requests.size(), 4u);
}

// The dim's plain windows are never Qt's to show: each is mapped and unmapped by its own
// request from its first showing on, also once made anew for a cut changed while hidden; where
// the platform has no such way, Qt shows them.
TEST_F(PanelWindowsHostTests, TheDimsPlainWindowIsMappedByItsOwnRequestFromItsFirstShowing) {
    installPanelPainters(*host);
    struct Request {
        WId window;
        bool mapped;
    };
    std::vector<Request> requests;
    bool platformMaps = true;
    PanelWindows windows(host, true, loop);
    windows.setNativeMapping([&](QWindow& w, bool mapped) {
        if (platformMaps) requests.push_back({w.winId(), mapped});
        return platformMaps;
    });
    auto dim = std::make_shared<FocusDim>();
    auto panel = makeDimPanel(dim, Rect(0, 0, 200, 96));
    dim->draw(Size{200, 96}, Rect(40, 36, 100, 40), 0.55);
    panel->orderFrontRegardless();
    QWindow* w = windows.surfaceOf(basic(panel));
    ASSERT_TRUE(w);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, w->winId());
    EXPECT_TRUE(requests[0].mapped);
    EXPECT_FALSE(w->isVisible()) << "Qt's show ran";

    panel->orderOut();
    panel->orderFrontRegardless();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[1].mapped);
    EXPECT_TRUE(requests[2].mapped);
    EXPECT_EQ(requests[2].window, w->winId()) << "the same window, kept";
    panel->orderFrontRegardless();
    EXPECT_EQ(requests.size(), 3u) << "mapped already";

    // Cut anew while hidden: a new native window, mapped by request too.
    panel->orderOut();
    const WId before = w->winId();
    dim->draw(Size{200, 96}, Rect(100, 20, 60, 30), 0.55);
    panel->orderFrontRegardless();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_NE(requests[4].window, before);
    EXPECT_EQ(requests[4].window, windows.surfaceOf(basic(panel))->winId());
    EXPECT_TRUE(requests[4].mapped);
    EXPECT_FALSE(windows.surfaceOf(basic(panel))->isVisible());

    // A platform without the way: Qt's show and hide.
    platformMaps = false;
    auto otherDim = std::make_shared<FocusDim>();
    auto other = makeDimPanel(otherDim, Rect(300, 0, 100, 50));
    otherDim->draw(Size{100, 50}, std::nullopt, 0.55);
    other->orderFrontRegardless();
    ASSERT_TRUE(windows.surfaceOf(basic(other)));
    EXPECT_TRUE(windows.surfaceOf(basic(other))->isVisible());
    other->orderOut();
    EXPECT_FALSE(windows.surfaceOf(basic(other)) && windows.surfaceOf(basic(other))->isVisible());
}

// When the compositor goes, the server shows at once every window that relied on it for its
// translucency as the black it holds: the painted ones are gone and the dim is cut to its line
// screen, and that is sent to the server, before any window is drawn for the new desktop.
TEST_F(PanelWindowsHostTests, WhenTheCompositorGoesWhatReliedOnItIsGoneOrCutAndSentBeforeAnythingIsDrawn) {
    installPanelPainters(*host);
    PanelWindows windows(host, true, loop);
    auto dim = std::make_shared<FocusDim>();
    auto dimPanel = makeDimPanel(dim, Rect(0, 0, 200, 96));
    dim->draw(Size{200, 96}, Rect(40, 36, 100, 40), 0.55);
    dimPanel->orderFrontRegardless();
    auto overlay = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40),
                        std::make_shared<WashAndBlock>());
    ASSERT_TRUE(windows.windowOf(basic(overlay)));

    struct Sent {
        bool translucentGone, dimCut;
    };
    std::vector<Sent> sent;
    windows.setServerFlush([&] {
        QWindow* d = windows.surfaceOf(basic(dimPanel));
        sent.push_back({!windows.windowOf(basic(overlay)),
                        d && d->mask().contains(QPoint(5, 5)) != d->mask().contains(QPoint(5, 6))});
    });
    windows.setComposited(false);
    ASSERT_FALSE(sent.empty()) << "nothing sent before the new windows are drawn";
    EXPECT_TRUE(sent.front().translucentGone) << "the overlay's window with an alpha channel is gone first";
    EXPECT_TRUE(sent.front().dimCut) << "the dim is a line screen first";
    // Then drawn for the desktop without blending.
    QWidget* w = windows.windowOf(basic(overlay));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(w->mask(), QRegion(10, 5, 20, 10));
}

// A painted panel shown while the compositing manager goes is cut to its opaque parts, and
// made whole and translucent again when one comes.
TEST_F(PanelWindowsHostTests, APaintedPanelIsCutToItsOpaquePartsWhileNoCompositorRuns) {
    PanelWindows windows(host, true, loop);
    auto overlay = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40),
                        std::make_shared<WashAndBlock>());
    ASSERT_TRUE(windows.windowOf(basic(overlay)));
    EXPECT_TRUE(windows.windowOf(basic(overlay))->mask().isEmpty());
    windows.setComposited(false);
    QWidget* w = windows.windowOf(basic(overlay));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(w->mask(), QRegion(10, 5, 20, 10));
    windows.setComposited(true);
    w = windows.windowOf(basic(overlay));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(w->mask().isEmpty());
}

TEST_F(PanelWindowsHostTests, WithCompositingTheWholePictureShowsAndTheOpacityIsTheWindows) {
    PanelWindows windows(host, true, loop);
    auto overlay = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40),
                        std::make_shared<WashAndBlock>());
    QWidget* w = windows.windowOf(basic(overlay));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->mask().isEmpty());
    EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
    overlay->setAlpha(0.5);
    EXPECT_NEAR(w->windowOpacity(), 0.5, 0.01);
}

// Two squares drawn as kept-picture items, each counting its drawings; held, their drawing
// waits until the test lets it go on.
class TwoSquares : public PanelContent {
public:
    void moveSecond(QRectF to) {
        second = to;
        notifyChanged();
    }
    void hold() { released = release->get_future().share(); }
    QRectF first{4, 4, 12, 12}, second{40, 20, 12, 12};
    // Counted on the pool's thread, read on the test's.
    std::shared_ptr<std::atomic<int>> firstDrawn = std::make_shared<std::atomic<int>>(0),
                                      secondDrawn = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released;
};

void installTwoSquares(QtPanelHost& host) {
    host.setItems<TwoSquares>(
        [](const TwoSquares& c, const PanelEnvironment&, QSizeF) {
            std::vector<PaintItem> items(2);
            const QRectF rects[] = {c.first, c.second};
            const std::shared_ptr<std::atomic<int>> counts[] = {c.firstDrawn, c.secondDrawn};
            for (size_t i = 0; i < 2; ++i) {
                items[i].id = i;
                items[i].look = "square";
                items[i].bounds = rects[i];
                items[i].draw = [r = rects[i], count = counts[i], released = c.released](QPainter& p) {
                    // Not for ever: drawn on the caller's thread, showing the panel would never return.
                    if (released.valid()) released.wait_for(std::chrono::seconds(10));
                    ++*count;
                    p.fillRect(r, QColor(255, 0, 0));
                };
            }
            return items;
        },
        [](const TwoSquares&, const PanelEnvironment&, QSizeF) { return std::string(); });
}

// A hidden panel's window goes, its picture stays: shown again, only what changed meanwhile
// is drawn, and the window shows the rest as it was.
TEST_F(PanelWindowsHostTests, WithCompositingAPanelShownAgainDrawsOnlyWhatChangedWhileHidden) {
    installTwoSquares(*host);
    PanelWindows windows(host, true, loop);
    auto content = std::make_shared<TwoSquares>();
    auto panel = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40), content);
    ASSERT_TRUE(windows.windowOf(basic(panel)));
    EXPECT_EQ(*content->firstDrawn, 1);
    EXPECT_EQ(*content->secondDrawn, 1);

    panel->orderOut();
    ASSERT_FALSE(windows.windowOf(basic(panel)));
    content->moveSecond(QRectF(40, 4, 12, 12));
    panel->orderFrontRegardless();
    QWidget* w = windows.windowOf(basic(panel));
    ASSERT_TRUE(w);
    EXPECT_EQ(*content->firstDrawn, 1) << "the square that stayed is not drawn again";
    EXPECT_EQ(*content->secondDrawn, 2);
    const QImage shown = w->grab().toImage();
    const double ratio = shown.devicePixelRatio();
    auto at = [&](double x, double y) { return shown.pixelColor(int(x * ratio), int(y * ratio)); };
    EXPECT_EQ(at(10, 10), QColor(255, 0, 0)) << "the kept square shows";
    EXPECT_EQ(at(46, 10), QColor(255, 0, 0)) << "the moved square shows where it went";
    EXPECT_EQ(at(46, 26).alpha(), 0) << "and not where it was";
}

// Without blending too, a change draws only what changed and cuts the window anew from the
// changed parts: the square that moved leaves the shape where it was and joins it where it went.
TEST_F(PanelWindowsHostTests, WithoutCompositingAChangeRedrawsAndRecutsOnlyWhatChanged) {
    installTwoSquares(*host);
    PanelWindows windows(host, false, loop);
    auto content = std::make_shared<TwoSquares>();
    auto panel = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40), content);
    QWidget* w = windows.windowOf(basic(panel));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->mask(), QRegion(4, 4, 12, 12) + QRegion(40, 20, 12, 12));
    content->moveSecond(QRectF(40, 4, 12, 12));
    EXPECT_EQ(w->mask(), QRegion(4, 4, 12, 12) + QRegion(40, 4, 12, 12));
    EXPECT_EQ(*content->firstDrawn, 1) << "the square that stayed is not drawn again";
    EXPECT_EQ(*content->secondDrawn, 2);
}

// A panel as large as a display: its picture and backing store are megabytes each.
const Rect kLargeFrame(0, 0, 1600, 1400);

PanelWindowsHostTests::HeldSquares PanelWindowsHostTests::showHeldSquares(PanelWindows& windows) {
    windows.setDrawsLargePicturesAside(true);
    auto content = std::make_shared<TwoSquares>();
    content->hold();
    auto panel = show(PanelSpec::clickThrough(PanelLevel::status, 0), kLargeFrame, content);
    return {content, panel, windows.windowOf(basic(panel))};
}

// A hidden panel lets go of its large picture soon after it hid, and of its window a while
// later, not for the program's life; showing it again before then keeps them. Shown again
// after the picture went, the same window shows it drawn whole, cut as before without blending.
TEST_F(PanelWindowsHostTests, AHiddenPanelLetsGoOfItsLargePictureSoonAndOfItsWindowAfterAWhile) {
    installTwoSquares(*host);
    for (const bool composited : {true, false}) {
        SCOPED_TRACE(composited);
        PanelWindows windows(host, composited, loop);
        auto content = std::make_shared<TwoSquares>();
        auto panel = show(PanelSpec::clickThrough(PanelLevel::status, 0), kLargeFrame, content);
        QWidget* w = windows.windowOf(basic(panel));
        ASSERT_TRUE(w);
        panel->orderOut();
        EXPECT_TRUE(windows.keepsPictureOf(basic(panel)));
        loop->advance(PanelWindows::kKeepPicture / 2);
        EXPECT_TRUE(windows.keepsPictureOf(basic(panel)));
        panel->orderFrontRegardless();
        EXPECT_FALSE(windows.keepsPictureOf(basic(panel))) << "shown again, its window has it";
        EXPECT_EQ(*content->firstDrawn, 1) << "shown again at once: nothing drawn again";

        panel->orderOut();
        loop->advance(PanelWindows::kKeepPicture / 2);
        EXPECT_TRUE(windows.keepsPictureOf(basic(panel))) << "a while counts from the latest hiding";
        loop->advance(PanelWindows::kKeepPicture / 2);
        EXPECT_FALSE(windows.keepsPictureOf(basic(panel)));
        EXPECT_TRUE(windows.keepsWindowOf(basic(panel)));
        EXPECT_FALSE(w->windowHandle()) << "the native window and its backing store went with the picture";

        panel->orderFrontRegardless();
        ASSERT_EQ(windows.windowOf(basic(panel)), w) << "the kept window shows it again";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(*content->firstDrawn, 2) << "drawn whole again";
        EXPECT_EQ(*content->secondDrawn, 2);
        if (composited) {
            const QImage shown = w->grab().toImage();
            const double ratio = shown.devicePixelRatio();
            EXPECT_EQ(shown.pixelColor(int(10 * ratio), int(10 * ratio)), QColor(255, 0, 0));
            EXPECT_EQ(shown.pixelColor(int(46 * ratio), int(26 * ratio)), QColor(255, 0, 0));
            EXPECT_EQ(shown.pixelColor(int(30 * ratio), int(10 * ratio)).alpha(), 0);
        } else {
            EXPECT_EQ(w->mask(), QRegion(4, 4, 12, 12) + QRegion(40, 20, 12, 12));
        }

        panel->orderOut();
        loop->advance(PanelWindows::kKeepHidden - 1);
        EXPECT_TRUE(windows.keepsWindowOf(basic(panel)));
        loop->advance(1);
        EXPECT_FALSE(windows.keepsWindowOf(basic(panel)));
    }
}

// Runs the main loop until `done`, for a few seconds at most; whether it came.
bool processUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A display-sized picture is drawn on the pool: showing the panel returns while it is drawn
// (the main loop goes on), the window shows once the picture is done, and a change made
// meanwhile is drawn after it, so the window ends showing the latest content.
TEST_F(PanelWindowsHostTests, ALargePictureIsDrawnOnThePoolWhileTheMainLoopGoesOn) {
    installTwoSquares(*host);
    for (const bool composited : {true, false}) {
        SCOPED_TRACE(composited);
        PanelWindows windows(host, composited, loop);
        auto [content, panel, w] = showHeldSquares(windows);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->isVisible()) << "without its picture yet, the window does not show";
        content->moveSecond(QRectF(40, 4, 12, 12));
        EXPECT_EQ(*content->firstDrawn, 0) << "still drawing";

        content->release->set_value();
        const QRegion latest = QRegion(4, 4, 12, 12) + QRegion(40, 4, 12, 12);
        // The drawing of the change comes back through the loop as the first did.
        auto showsLatest = [&] {
            if (!w->isVisible() || *content->secondDrawn != 2) return false;
            if (!composited) return w->mask() == latest;
            const QImage shown = w->grab().toImage();
            const double ratio = shown.devicePixelRatio();
            return shown.pixelColor(int(46 * ratio), int(10 * ratio)) == QColor(255, 0, 0) &&
                   shown.pixelColor(int(46 * ratio), int(26 * ratio)).alpha() == 0;
        };
        EXPECT_TRUE(processUntil(showsLatest)) << "the square shows where it went, not where it was";
        EXPECT_EQ(*content->firstDrawn, 1) << "the square that stayed is drawn once";
    }
}

// Small panels of kinds drawn with the window waiting (the ring), and large ones drawn whole
// by a painter rather than as items, are drawn at once, as before.
TEST_F(PanelWindowsHostTests, ASmallOrWholeDrawnPictureIsDrawnAtOnceAlsoWhenLargeOnesAreDrawnAside) {
    installTwoSquares(*host);
    PanelWindows windows(host, false, loop);
    windows.setDrawsLargePicturesAside(true);
    auto squares = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(100, 200, 60, 40),
                        std::make_shared<TwoSquares>());
    QWidget* w = windows.windowOf(basic(squares));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->mask(), QRegion(4, 4, 12, 12) + QRegion(40, 20, 12, 12));

    auto block = std::make_shared<WashAndBlock>();
    auto wash = show(PanelSpec::clickThrough(PanelLevel::status, 0), kLargeFrame, block);
    QWidget* large = windows.windowOf(basic(wash));
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->isVisible());
    EXPECT_EQ(large->mask(), QRegion(block->block));
}

// A window that goes (its panel closed, or the picture let go of) while its picture is drawn
// waits for the drawing, and the drawing's news never reaches it afterwards.
TEST_F(PanelWindowsHostTests, AWindowGoingWhileItsPictureIsDrawnWaitsForItAndHearsNothingAfter) {
    installTwoSquares(*host);
    for (const bool closeIt : {true, false}) {
        SCOPED_TRACE(closeIt);
        auto windows = std::make_unique<PanelWindows>(host, false, loop);
        auto [content, panel, w] = showHeldSquares(*windows);
        ASSERT_TRUE(w);
        content->release->set_value();
        if (closeIt) {
            windows.reset();
        } else {
            panel->orderOut();
            loop->advance(PanelWindows::kKeepPicture);
            EXPECT_FALSE(windows->keepsPictureOf(basic(panel)));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(*content->firstDrawn, 1);
        if (!closeIt) {
            panel->orderFrontRegardless();
            ASSERT_TRUE(processUntil([&] { return *content->firstDrawn == 2 && w->isVisible(); }));
            EXPECT_EQ(w->mask(), QRegion(4, 4, 12, 12) + QRegion(40, 20, 12, 12)) << "drawn whole again";
        }
    }
}

// The content changed while the window's first picture was drawn on the pool (a key pressed
// as a panel opened): that picture never shows. The window stays hidden until the current
// content is drawn, then shows it.
TEST_F(PanelWindowsHostTests, AFirstPictureTheContentChangedDuringIsNeverShown) {
    installTwoSquares(*host);
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited);
        PanelWindows windows(host, composited, loop);
        auto [content, panel, w] = showHeldSquares(windows);
        ASSERT_TRUE(w);
        const auto first = content->release;
        content->moveSecond(QRectF(40, 4, 12, 12));
        // The next drawing is held in its turn.
        content->release = std::make_shared<std::promise<void>>();
        content->hold();
        first->set_value();
        // The first drawing is done and its note posted; reading it starts the next drawing.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(*content->secondDrawn, 1);
        EXPECT_FALSE(w->isVisible()) << "the stale picture does not show, nor a window painting nothing";

        content->release->set_value();
        ASSERT_TRUE(processUntil([&] { return w->isVisible(); }));
        EXPECT_EQ(*content->secondDrawn, 2) << "it shows once the current content is drawn";
        if (!composited) EXPECT_EQ(w->mask(), QRegion(4, 4, 12, 12) + QRegion(40, 4, 12, 12));
    }
}

// The arrange panel, small as it is, is drawn on the pool: showing it returns at once, and its
// window shows once the picture is done, the panel's full paint pixel for pixel.
TEST_F(PanelWindowsHostTests, TheArrangePanelIsDrawnOnThePoolAndShowsOnceDrawn) {
    installPanelPainters(*host);
    PanelWindows windows(host, true, loop);
    windows.setDrawsLargePicturesAside(true);
    auto state = std::make_shared<ArrangeState>();
    state->suggestions = {test::halvesSuggestion(), test::halvesSuggestion()};
    state->total = 2;
    state->title = "Arrange windows";
    state->icons = {IconReference{IconReference::Kind::generated, "Notes", "notes"}, std::nullopt};
    state->names = {"Notes", "Mail"};
    auto panel = show(PanelSpec::keyable(), Rect(100, 100, 960, 400), state);
    QWidget* w = windows.windowOf(basic(panel));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible()) << "drawn aside, not yet shown";
    auto showsItsContent = [&] {
        QImage shown = w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        shown.setDevicePixelRatio(1);
        const QImage full = host->render(basic(panel)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return shown.size() == full.size() && shown == full;
    };
    ASSERT_TRUE(processUntil([&] { return w->isVisible(); }));
    EXPECT_TRUE(showsItsContent());

    // Opened again on other suggestions, its kept window shows nothing of the last ones.
    panel->orderOut();
    ASSERT_TRUE(windows.keepsWindowOf(basic(panel)));
    state->selected = 1;
    state->title = "Arrange windows again";
    panel->orderFrontRegardless();
    EXPECT_FALSE(w->isVisible()) << "the last opening's picture does not show";
    ASSERT_TRUE(processUntil([&] { return w->isVisible(); }));
    EXPECT_TRUE(showsItsContent());
}

// The share of a block's pages that are present in memory (0 when it cannot be told).
double presentShare(const void* data, size_t bytes) {
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = uintptr_t(data) & ~(page - 1), to = uintptr_t(data) + bytes;
    std::vector<unsigned char> present((to - from + page - 1) / page);
    if (present.empty() || ::mincore(reinterpret_cast<void*>(from), to - from, present.data()) != 0) return 0;
    return double(std::count_if(present.begin(), present.end(), [](unsigned char p) { return p & 1; })) /
           double(present.size());
}

// A display-sized window showing for the first time, or again after it went with its memory,
// paints into a backing store as large as itself: that store is made, and its memory made
// present, on the pool beside the picture's drawing, before the window shows. Its first paint
// on the main loop then meets no page it has to fault in one by one.
TEST_F(PanelWindowsHostTests, ALargeWindowsBackingStoreIsMadePresentBeforeItShows) {
    installTwoSquares(*host);
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited);
        PanelWindows windows(host, composited, loop);
        windows.setDrawsLargePicturesAside(true);
        auto content = std::make_shared<TwoSquares>();
        auto panel = show(PanelSpec::clickThrough(PanelLevel::status, 0), kLargeFrame, content);
        for (const char* showing : {"first", "after its memory went"}) {
            SCOPED_TRACE(showing);
            QWidget* w = windows.windowOf(basic(panel));
            ASSERT_TRUE(w);
            // The drawing and what goes beside it are done; the note of it is not read yet.
            ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
            EXPECT_FALSE(w->isVisible());
            QBackingStore* store = w->backingStore();
            ASSERT_TRUE(store) << "the window's backing store is made before it shows";
            EXPECT_EQ(store->size(), w->size());
            QPaintDevice* device = store->paintDevice();
            ASSERT_TRUE(device && device->devType() == QInternal::Image);
            const auto* image = static_cast<const QImage*>(device);
            EXPECT_EQ(presentShare(image->constBits(), size_t(image->sizeInBytes())), 1.0);
            ASSERT_TRUE(processUntil([&] { return w->isVisible(); }));

            panel->orderOut();
            loop->advance(PanelWindows::kKeepPicture);
            ASSERT_FALSE(windows.keepsPictureOf(basic(panel)));
            panel->orderFrontRegardless();
        }
    }
}

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // It sees the widget's events first, a picture's drawn note from the pool among them.
        takeOverPosted();
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A window that shows paints its picture once, and a change of the picture afterwards is
// still painted: Qt's late repaint of the whole window after a showing is left out only where
// the showing painted already (on X, where that repaint comes after the exposure's paint, it
// would wait for the server to have read the first; this platform merges the two).
TEST_F(PanelWindowsHostTests, AWindowShownPaintsItsPictureOnceAndItsChangesAfter) {
    installTwoSquares(*host);
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited);
        PanelWindows windows(host, composited, loop);
        auto [content, panel, w] = showHeldSquares(windows);
        ASSERT_TRUE(w);
        PaintCount count;
        w->installEventFilter(&count);
        content->release->set_value();
        ASSERT_TRUE(processUntil([&] { return w->isVisible() && count.paints > 0; }));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(count.paints, 1);

        content->moveSecond(QRectF(40, 4, 12, 12));
        ASSERT_TRUE(processUntil([&] { return *content->secondDrawn == 2 && count.paints > 1; }));
        const QRegion latest = QRegion(4, 4, 12, 12) + QRegion(40, 4, 12, 12);
        if (!composited) {
            EXPECT_EQ(w->mask(), latest);
        } else {
            const QImage shown = w->grab().toImage();
            const double ratio = shown.devicePixelRatio();
            EXPECT_EQ(shown.pixelColor(int(46 * ratio), int(10 * ratio)), QColor(255, 0, 0));
        }
        w->removeEventFilter(&count);
    }
}

// Each hidden panel lets go of its large picture soon after its own hiding, also while
// another's window waits for its later time.
TEST_F(PanelWindowsHostTests, APanelHiddenLaterLetsGoOfItsPictureAsSoonAsTheFirst) {
    PanelWindows windows(host, true, loop);
    auto first = show(PanelSpec::clickThrough(PanelLevel::status, 0), kLargeFrame, std::make_shared<WashAndBlock>());
    auto second = show(PanelSpec::keyable(), kLargeFrame, std::make_shared<WashAndBlock>());
    first->orderOut();
    loop->advance(PanelWindows::kKeepPicture);
    ASSERT_FALSE(windows.keepsPictureOf(basic(first)));
    ASSERT_TRUE(windows.keepsWindowOf(basic(first)));
    loop->advance(1);
    second->orderOut();
    EXPECT_TRUE(windows.keepsPictureOf(basic(second)));
    loop->advance(PanelWindows::kKeepPicture);
    EXPECT_FALSE(windows.keepsPictureOf(basic(second)));
    EXPECT_TRUE(windows.keepsWindowOf(basic(first)));
}

// A small panel (the ring, the arrange panel) keeps its picture and backing store as long as
// its window: showing it again draws nothing that did not change and makes no window.
TEST_F(PanelWindowsHostTests, ASmallPanelKeepsItsPictureAsLongAsItsWindow) {
    installTwoSquares(*host);
    PanelWindows windows(host, true, loop);
    auto content = std::make_shared<TwoSquares>();
    auto panel = show(PanelSpec::keyable(), Rect(300, 300, 60, 40), content);
    QWidget* w = windows.windowOf(basic(panel));
    ASSERT_TRUE(w);
    const QWindow* native = w->windowHandle();
    panel->orderOut();
    loop->advance(PanelWindows::kKeepHidden - 1);
    EXPECT_TRUE(windows.keepsPictureOf(basic(panel)));
    panel->orderFrontRegardless();
    EXPECT_EQ(windows.windowOf(basic(panel)), w);
    EXPECT_EQ(w->windowHandle(), native);
    EXPECT_EQ(*content->firstDrawn, 1);
    panel->orderOut();
    loop->advance(PanelWindows::kKeepHidden);
    EXPECT_FALSE(windows.keepsWindowOf(basic(panel)));
}

// What the painters keep for their next drawing is let go with the panels' pictures, only once
// no panel shows: a panel still showing may draw again at any moment.
TEST_F(PanelWindowsHostTests, ThePaintersLetGoOnceHiddenPanelsHaveAndNoneShows) {
    PanelWindows windows(host, true, loop);
    int letGo = 0;
    windows.setPicturesLetGo([&] { ++letGo; });
    auto first = show(PanelSpec::clickThrough(PanelLevel::status, 0), kLargeFrame, std::make_shared<WashAndBlock>());
    auto second = show(PanelSpec::keyable(), kLargeFrame, std::make_shared<WashAndBlock>());
    first->orderOut();
    loop->advance(PanelWindows::kKeepPicture);
    ASSERT_FALSE(windows.keepsPictureOf(basic(first)));
    EXPECT_EQ(letGo, 0) << "the second still shows";
    second->orderOut();
    loop->advance(PanelWindows::kKeepPicture);
    EXPECT_EQ(letGo, 1);
}

// A display-sized picture comes from memory of its own, kept after it is freed for the next
// of its size; once hidden panels let go of theirs, that memory goes back to the system too.
TEST_F(PanelWindowsHostTests, HiddenPanelsLettingGoOfPicturesReturnTheKeptLargeMemory) {
    PanelWindows windows(host, true, loop);
    auto panel = show(PanelSpec::clickThrough(PanelLevel::status, 0), Rect(0, 0, 2400, 1200),
                      std::make_shared<WashAndBlock>());
    ASSERT_TRUE(windows.windowOf(basic(panel)));
    releaseKeptPictures();
    // Another large picture freed meanwhile, as a drag's overlay frees one.
    { const QImage other = blankImage(QSize(2400, 1200)); }
    ASSERT_GT(keptPictureBytes(), size_t(2400 * 1200 * 4));
    panel->orderOut();
    loop->advance(PanelWindows::kKeepPicture);
    EXPECT_EQ(keptPictureBytes(), size_t(0));
}

TEST(StatusGridButtonTests, TheGridStandsAtTheTopRightOfThePrimarysWorkAreaFollowsItAndOpensTheMenu) {
    test::ensureQtApp();
    SimDisplay primary;
    primary.id = 1;
    primary.frame = Rect(0, 0, 1920, 1080);
    primary.visibleFrame = Rect(0, 40, 1920, 1010);  // a dock below, a panel of 30 above
    SimDisplay other;
    other.id = 2;
    other.frame = Rect(1920, 0, 1440, 900);
    other.visibleFrame = other.frame;
    auto displays = std::make_shared<SimDisplays>(std::vector<SimDisplay>{primary, other});
    EXPECT_EQ(StatusGridButton::frameIn(displays->screens()), Rect(1920 - 32, 1050 - 32, 28, 28));
    EXPECT_EQ(StatusGridButton::frameIn({}), std::nullopt);
    // With the button's own strip reserved the work area starts below it: the button stays
    // where it was, in its strip, unless another dock reaches deeper still.
    using Placement = StatusGridButton::Placement;
    const Placement before{Rect(1920 - 32, 1050 - 32, 28, 28), 30};
    struct Case {
        double visibleTop;  // how far down the work area starts
        Placement expected;
    };
    for (const Case& c : {Case{30 + StatusGridButton::kReserve, before}, Case{30, before},
                          Case{100, Placement{Rect(1920 - 32, 980 - 32, 28, 28), 100}},
                          Case{0, Placement{Rect(1920 - 32, 1080 - 32, 28, 28), 0}}}) {
        SCOPED_TRACE(c.visibleTop);
        std::vector<ScreenInfo> screens = displays->screens();
        screens.front().visibleFrame = Rect(0, 40, 1920, 1040 - c.visibleTop);
        EXPECT_EQ(StatusGridButton::placementIn(screens, 30 + StatusGridButton::kReserve, before), c.expected);
    }

    QMenu menu;
    menu.addAction(QStringLiteral("Quit Quorbelle"));
    StatusGridButton button(displays, &menu);
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(button.geometry(), desktopRect(Rect(1920 - 32, 1050 - 32, 28, 28), desktop));
    EXPECT_TRUE(button.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(button.windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // The work area changes (the top panel goes): the button follows.
    ASSERT_TRUE(displays->reshape(1, primary.frame, Rect(0, 40, 1920, 1040)));
    displays->postScreenParametersChanged();
    EXPECT_EQ(button.geometry(), desktopRect(Rect(1920 - 32, 1080 - 32, 28, 28), desktop));

    button.show();
    button.click();
    EXPECT_TRUE(menu.isVisible()) << "the click opens the program's menu";
    menu.hide();
}

} // namespace
} // namespace qb
