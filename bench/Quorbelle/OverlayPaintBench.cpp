// The zone overlay is drawn on every frame of a drag: its scene and painting, for a first
// paint of a newly lit target (nothing cached) and for a paint with the pictures cached, each
// into the panel's kept picture, cleared outside the time (the first drag's first paint) or
// as an earlier drag left it (a later drag's: the window keeps its picture while hidden),
// and, for reference in the same run, drawn whole over the whole surface as a panel without
// a kept picture does.
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayScene.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/Feedback/OverlayPainter.h"
#include "Platform/Qt/RetainedCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace qb {
namespace {

GridSpec cells(int columns, int rows) {
    GridSpec g;
    g.id = "bench";
    g.name = "Bench";
    g.columns.assign(size_t(columns), 1);
    g.rows.assign(size_t(rows), 1);
    g.gap = 8;
    g.margin = 8;
    return g;
}

struct Case {
    ZoneOverlay::Content content;
    Display display;
    double scale;
};

// Dragging over an 8 × 6 grid of a 5120 × 1440 display at scale 2, a 2 × 2 target lit.
Case dragging() {
    auto content = ZoneOverlay::Content::of(cells(8, 6));
    content.style = ZoneOverlay::Style::dragging;
    content.target = CellRange{3, 2, 2, 2};
    content.hint = "Hold ⌘ too to span zones";
    return {content, Display(1, "Wide", Rect(0, 0, 5120, 1440), Rect(0, 0, 5120, 1415)), 2};
}

// The zones of a 4 × 2 grid on a 3440 × 1440 display, one lit.
Case zones() {
    auto content = ZoneOverlay::Content::of(cells(4, 2));
    content.highlighted = 5;
    return {content, Display(2, "Ultrawide", Rect(0, 0, 3440, 1440), Rect(0, 0, 3440, 1415)), 1};
}

enum class Into {
    keptPicture,   // the panel's kept picture, cleared
    earlierDrag,   // the panel's kept picture as an earlier drag left it, its target elsewhere
    wholeSurface,  // no kept picture: the whole surface, cleared
};

void paint(benchmark::State& state, const Case& c, bool cold, double deviceScale, Into into) {
    auto prefs = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight(std::make_shared<SimUserDefaults>(), prefs);
    PanelEnvironment env;
    env.displayScale = c.scale;
    env.accent = prefs->accentColor();
    const Rect frame = c.display.frame;
    const QSize pixels(int(frame.width() * deviceScale), int(frame.height() * deviceScale));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    RetainedCanvas canvas;
    auto itemsOf = [&](const ZoneOverlay::Content& content) {
        const auto scene = OverlayScene::build(content, c.display, ZoneOverlay::kCornerRadius);
        return overlaySceneItems(scene, highlight.v.get(), highlight.color(), env);
    };
    // The earlier drag ended over other cells.
    auto earlier = c.content;
    if (earlier.target) earlier.target = CellRange{0, 0, 2, 2};
    if (earlier.highlighted) earlier.highlighted = 0;
    // The panel's window keeps its picture from one drag to the next: an earlier drag has
    // drawn into it already (its memory is in use).
    if (into != Into::wholeSurface) canvas.update(itemsOf(earlier), pixels, deviceScale, overlayEnvironment(env), true);
    for (auto _ : state) {
        state.PauseTiming();
        if (into == Into::wholeSurface) image.fill(Qt::transparent);
        else if (into == Into::keptPicture) canvas.reset(pixels, deviceScale);
        else canvas.update(itemsOf(earlier), pixels, deviceScale, overlayEnvironment(env), true);
        if (cold) glass::clearEdgeCache();
        state.ResumeTiming();
        const auto scene = OverlayScene::build(c.content, c.display, ZoneOverlay::kCornerRadius);
        if (into == Into::wholeSurface) {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(deviceScale, deviceScale);
            paintOverlayScene(p, scene, highlight.v.get(), highlight.color(), env);
            p.end();
            benchmark::DoNotOptimize(image.constBits());
        } else {
            const auto items = overlaySceneItems(scene, highlight.v.get(), highlight.color(), env);
            benchmark::DoNotOptimize(canvas.update(items, pixels, deviceScale, overlayEnvironment(env), true));
        }
    }
}

constexpr auto kept = Into::keptPicture;
constexpr auto whole = Into::wholeSurface;
constexpr auto later = Into::earlierDrag;
void BM_DraggingFirstPaint(benchmark::State& s) { paint(s, dragging(), true, 1, kept); }
void BM_DraggingFirstPaintDevice2x(benchmark::State& s) { paint(s, dragging(), true, 2, kept); }
void BM_DraggingFirstPaintLaterDrag(benchmark::State& s) { paint(s, dragging(), true, 1, later); }
void BM_DraggingFirstPaintLaterDragDevice2x(benchmark::State& s) { paint(s, dragging(), true, 2, later); }
void BM_DraggingRepaint(benchmark::State& s) { paint(s, dragging(), false, 1, kept); }
void BM_DraggingRepaintDevice2x(benchmark::State& s) { paint(s, dragging(), false, 2, kept); }
void BM_DraggingFirstPaintWhole(benchmark::State& s) { paint(s, dragging(), true, 1, whole); }
void BM_DraggingFirstPaintWholeDevice2x(benchmark::State& s) { paint(s, dragging(), true, 2, whole); }
void BM_DraggingRepaintWhole(benchmark::State& s) { paint(s, dragging(), false, 1, whole); }
void BM_DraggingRepaintWholeDevice2x(benchmark::State& s) { paint(s, dragging(), false, 2, whole); }
void BM_ZonesFirstPaint(benchmark::State& s) { paint(s, zones(), true, 1, kept); }
void BM_ZonesRepaint(benchmark::State& s) { paint(s, zones(), false, 1, kept); }

#define QB_PAINT_BENCH(name) \
    BENCHMARK(name)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)
QB_PAINT_BENCH(BM_DraggingFirstPaint);
QB_PAINT_BENCH(BM_DraggingFirstPaintDevice2x);
QB_PAINT_BENCH(BM_DraggingFirstPaintLaterDrag);
QB_PAINT_BENCH(BM_DraggingFirstPaintLaterDragDevice2x);
QB_PAINT_BENCH(BM_DraggingRepaint);
QB_PAINT_BENCH(BM_DraggingRepaintDevice2x);
QB_PAINT_BENCH(BM_DraggingFirstPaintWhole);
QB_PAINT_BENCH(BM_DraggingFirstPaintWholeDevice2x);
QB_PAINT_BENCH(BM_DraggingRepaintWhole);
QB_PAINT_BENCH(BM_DraggingRepaintWholeDevice2x);
QB_PAINT_BENCH(BM_ZonesFirstPaint);
QB_PAINT_BENCH(BM_ZonesRepaint);

} // namespace
} // namespace qb

int main(int argc, char** argv) {
    // Fonts and painting need an application; nothing is shown.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
