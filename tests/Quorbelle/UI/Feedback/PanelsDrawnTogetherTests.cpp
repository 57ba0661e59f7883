// Panels drawn at the same time on the pool's threads, as the program draws them: the zone
// overlay and the arrange panel aside on the pool, the ring's frames on another pool thread
// while the main thread waits, all sharing the painter's kept pictures while those are drawn,
// looked up, evicted and forgotten on the main thread. Run by the thread checker's pass too.
#include "Platform/Qt/PixelHandOff.h"
#include "Platform/Qt/RetainedCanvas.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayScene.h"
#include "Quorbelle/Tools/ArrangeState.h"
#include "Quorbelle/Tools/RadialRing.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/Feedback/OverlayPainter.h"
#include "Quorbelle/UI/Tools/ArrangeView.h"
#include "Quorbelle/UI/Tools/RadialRingPainter.h"
#include "Support/PanelPictures.h"
#include "Support/QtApp.h"
#include "Support/ScopedEnv.h"

#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace qb::test {
namespace {

GridSpec evenGrid(int columns, int rows) {
    GridSpec g;
    g.id = "even";
    g.name = "Even";
    g.columns.assign(size_t(columns), 1);
    g.rows.assign(size_t(rows), 1);
    g.gap = 8;
    g.margin = 8;
    return g;
}

// Every round draws pictures of new sizes (so the kept lists take new ones and let the oldest
// go) and forgets every kept picture while the overlay draws on the pool; what each panel
// shows is then what drawing it alone shows.
TEST(PanelsDrawnTogetherTests, TheOverlayOnThePoolTheRingAndTheArrangePanelShareKeptPicturesSafely) {
    ensureQtApp();
    auto prefs = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight{std::make_shared<SimUserDefaults>(), prefs};
    PanelEnvironment env;
    env.accent = prefs->accentColor();
    const Display display(1, "Studio", Rect(0, 0, 1200, 700), Rect(0, 0, 1200, 675));
    QObject receiver;
    RetainedCanvas overlay, ring, arranged;
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const double scale = round % 2 ? 2 : 1;
        env.displayScale = scale;

        auto content = ZoneOverlay::Content::of(evenGrid(3 + round, 2 + round % 2));
        content.highlighted = size_t(round % 3);
        const auto scene = OverlayScene::build(content, display, ZoneOverlay::kCornerRadius);
        const auto overlayItems = overlaySceneItems(scene, highlight.v.get(), highlight.color(), env);
        const QSize overlayPixels(int(1200 * scale), int(700 * scale));
        overlay.updateAside(overlayItems, overlayPixels, scale, overlayEnvironment(env), &receiver);
        glass::clearEdgeCache();

        auto state = radialring::sample(round % 2 ? "uw-center-stacks" : "uw-25-50-25", size_t(round), 30.0 * round);
        state->scale = 1 + 0.25 * round;
        const QSizeF ringSize(RadialRing::kView.width * state->scale, RadialRing::kView.height * state->scale);
        const QSize ringPixels(int(ringSize.width() * scale), int(ringSize.height() * scale));
        const auto ringItems = radialRingItems(*state, env, ringSize);
        ring.update(ringItems, ringPixels, scale, radialRingEnvironment(*state, env, ringSize), true);

        std::vector<PaintItem> arrangeItems;
        QSize arrangePixels;
        {
            // The state goes while its items are drawn: they hold copies of what they show.
            ArrangeState arrange;
            arrange.suggestions = {halvesSuggestion(), halvesSuggestion()};
            arrange.selected = round % 3 - 1;
            arrange.total = 2;
            arrange.scale = 1 + 0.1 * round;
            arrange.title = "Arrange windows on Studio";
            arrange.icons = {IconReference{IconReference::Kind::generated, "Notes", "notes"}, std::nullopt};
            arrange.names = {"Notes", "Mail"};
            const QSizeF arrangeSize(960 * arrange.scale, 400 * arrange.scale);
            arrangePixels = QSize(int(std::lround(arrangeSize.width() * scale)), int(std::lround(arrangeSize.height() * scale)));
            arrangeItems = arrangePanelItems(arrange, env, arrangeSize);
            arranged.updateAside(arrangeItems, arrangePixels, scale, arrangePanelEnvironment(arrange, env, arrangeSize),
                                 &receiver);
        }

        overlay.finishDrawing();
        arranged.finishDrawing();
        EXPECT_TRUE(overlay.image() == fullPaint(overlayItems, overlayPixels, scale));
        EXPECT_TRUE(ring.image() == fullPaint(ringItems, ringPixels, scale));
        EXPECT_TRUE(arranged.image() == fullPaint(arrangeItems, arrangePixels, scale));
        // A kept picture made again on this thread, after all the others drew, is the same
        // picture: which of them the panels got must not show.
        glass::clearEdgeCache();
        EXPECT_TRUE(overlay.image() == fullPaint(overlayItems, overlayPixels, scale));
        EXPECT_TRUE(arranged.image() == fullPaint(arrangeItems, arrangePixels, scale));
    }
    // The drawings' notes are not read here.
    QCoreApplication::removePostedEvents(&receiver);
}


// The pool held to one thread, as on a machine of one core, for as long as it lives.
struct OneThread {
    explicit OneThread(QThreadPool& pool) : pool(pool), was(pool.maxThreadCount()) { pool.setMaxThreadCount(1); }
    ~OneThread() { pool.setMaxThreadCount(was); }
    QThreadPool& pool;
    int was;
};

// On a machine of one core the pool runs one thread: a ring frame drawn on the pool while the
// overlay's drawing aside holds that thread still starts at once, on a thread of the pool.
TEST(PanelsDrawnTogetherTests, AFrameDrawnOnThePoolStartsAtOnceWhileTheOverlayHoldsEveryThreadItMayRun) {
    ensureQtApp();
    QThreadPool& pool = *QThreadPool::globalInstance();
    OneThread oneThread(pool);

    std::promise<void> started, letGo;
    std::shared_future<void> goOn = letGo.get_future().share();
    std::atomic<bool> overlayDone{false};
    PaintItem slow;
    slow.id = 1;
    slow.look = "slow";
    slow.bounds = QRectF(0, 0, 8, 8);
    slow.draw = [&started, goOn, &overlayDone](QPainter&) {
        started.set_value();
        // Let go by the test once the frame is drawn; the bound only ends a run that fails.
        goOn.wait_for(std::chrono::seconds(5));
        overlayDone = true;
    };
    QObject receiver;
    RetainedCanvas overlay, ring, arranged;
    overlay.updateAside({slow}, QSize(8, 8), 1, {}, &receiver);
    started.get_future().wait();

    bool overlayDoneAtTheFrame = true, onThePool = false;
    PaintItem frame;
    frame.id = 1;
    frame.look = "frame";
    frame.bounds = QRectF(0, 0, 8, 8);
    frame.draw = [&](QPainter& p) {
        overlayDoneAtTheFrame = overlayDone;
        onThePool = QThreadPool::globalInstance()->contains(QThread::currentThread());
        p.fillRect(QRectF(0, 0, 8, 8), Qt::white);
    };
    ring.update({frame}, QSize(8, 8), 1, {}, true);
    letGo.set_value();
    overlay.finishDrawing();
    QCoreApplication::removePostedEvents(&receiver);

    EXPECT_FALSE(overlayDoneAtTheFrame);
    EXPECT_TRUE(onThePool);
    EXPECT_EQ(ring.image().pixel(4, 4), qRgba(255, 255, 255, 255));
    EXPECT_TRUE(overlayDone);
    // Each drawing's extra thread is given back.
    EXPECT_EQ(pool.maxThreadCount(), 1);
}

// A drawing alone on the pool that its caller waits for stays within the pool's limit:
// raising the limit for it starts a thread while the last drawing's is still returning, and
// lowering it again ends one, so that every few frames a new thread loads its fonts again.
// A drawing aside takes one more, for the painter's fills of the main loop going on.
TEST(PanelsDrawnTogetherTests, ADrawingAloneOnThePoolKeepsWithinItsLimit) {
    ensureQtApp();
    QThreadPool& pool = *QThreadPool::globalInstance();
    OneThread oneThread(pool);

    std::vector<int> limits;  // the pool's limit seen by each drawing
    auto item = [&limits](int n) {
        PaintItem drawn;
        drawn.id = 1;
        drawn.look = "frame " + std::to_string(n);
        drawn.bounds = QRectF(0, 0, 8, 8);
        drawn.draw = [&limits](QPainter& p) {
            limits.push_back(QThreadPool::globalInstance()->maxThreadCount());
            p.fillRect(QRectF(0, 0, 8, 8), Qt::white);
        };
        return drawn;
    };
    RetainedCanvas canvas, aside;
    QObject receiver;
    for (int n = 0; n < 3; ++n) canvas.update({item(n)}, QSize(8, 8), 1, {}, true);
    aside.updateAside({item(3)}, QSize(8, 8), 1, {}, &receiver);
    aside.finishDrawing();
    QCoreApplication::removePostedEvents(&receiver);

    EXPECT_EQ(limits, (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(pool.maxThreadCount(), 1);
    EXPECT_EQ(canvas.image().pixel(4, 4), qRgba(255, 255, 255, 255));
}

#if defined(__SANITIZE_THREAD__)
// The thread checker overlooks what Qt does with memory (its libraries are not built for it),
// so a picture is told to it where our code has Qt write or read its pixels. Each case runs in
// a process of its own under the suppressions the checker's pass uses, stopping at the first
// report: a picture drawn on the pool and read on the main thread with no hand-off between
// must be reported, and the same handed over must not.

void paintOnThePoolThenCopy(bool handedOver) {
    ensureQtApp();
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    static const char token = 0;
    // Relaxed: the checker learns nothing from it, as from Qt's own wait for a pool's job.
    std::atomic<bool> painted{false};
    QThreadPool::globalInstance()->start([&] {
        QPainter p(&image);
        p.fillRect(QRect(8, 8, 48, 48), Qt::white);
        p.end();
        tellPixelsWritten(image);
        if (handedOver) handOver(&token);
        painted.store(true, std::memory_order_relaxed);
    });
    while (!painted.load(std::memory_order_relaxed)) QThread::yieldCurrentThread();
    if (handedOver) takeOver(&token);
    tellPixelsRead(image);
    const QImage copy = image.copy();
    QThreadPool::globalInstance()->waitForDone();
    std::_Exit(copy.pixel(32, 32) == qRgba(255, 255, 255, 255) ? 0 : 1);
}

void readACanvasDrawnAside(bool afterItsDrawing) {
    ensureQtApp();
    PaintItem item;
    item.id = 1;
    item.look = "white";
    item.bounds = QRectF(0, 0, 64, 64);
    item.draw = [](QPainter& p) { p.fillRect(QRectF(8, 8, 48, 48), Qt::white); };
    RetainedCanvas canvas;
    QObject receiver;
    canvas.updateAside({item}, QSize(64, 64), 1, {}, &receiver);
    if (afterItsDrawing) canvas.finishDrawing();
    // As a panel's window shows the picture: Qt reads it for us.
    tellPixelsRead(canvas.image());
    const QImage copy = canvas.image().copy();
    canvas.finishDrawing();
    std::_Exit(afterItsDrawing && copy.pixel(32, 32) != qRgba(255, 255, 255, 255) ? 1 : 0);
}

TEST(PanelsDrawnTogetherTests, APictureDrawnOnThePoolAndReadOnTheMainThreadWithoutAHandOffIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a process of its own, started afresh
    const std::string options = "suppressions=" QB_SOURCE_DIR "/scripts/tsan.supp"
                                ":halt_on_error=1:exitcode=66:log_path=stderr";
    ScopedEnv tsan("TSAN_OPTIONS", options);
    // Reported with our own frames: the one that had Qt read the picture, and the canvas's
    // drawing on the pool.
    EXPECT_EXIT(paintOnThePoolThenCopy(false), ::testing::ExitedWithCode(66),
                "ThreadSanitizer: data race.*paintOnThePoolThenCopy");
    EXPECT_EXIT(paintOnThePoolThenCopy(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(readACanvasDrawnAside(false), ::testing::ExitedWithCode(66),
                "ThreadSanitizer: data race.*(RetainedCanvas::draw.*readACanvasDrawnAside|"
                "readACanvasDrawnAside.*RetainedCanvas::draw)");
    EXPECT_EXIT(readACanvasDrawnAside(true), ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
} // namespace qb::test
