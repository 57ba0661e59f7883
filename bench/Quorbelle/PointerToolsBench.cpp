// The drawing the pointer tools redo while the pointer moves: the radial ring repainted after
// each tracking step (60 a second while open) at the largest ring scale, and the `dragging`
// overlay repainted after its drop target moved to other cells. Each is drawn into the
// panel's kept picture, which redraws only what changed (on a pool thread, as the panel host
// has it drawn), and, for reference in the same run,
// drawn whole into an image cleared outside the time.
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Tools/RadialMenuController.h"
#include "Quorbelle/Tools/RadialState.h"
#include "Quorbelle/UI/Feedback/OverlayPainter.h"
#include "Quorbelle/UI/Tools/RadialRingPainter.h"
#include "Platform/Qt/RetainedCanvas.h"
#include "WindowCore/RadialLayout.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// Qt's `slots` keyword would rewrite the layout's field of that name; nothing here declares
// Qt slots.
#undef slots

namespace qb {
namespace {

// The ring at scale 1.9 on a display of the given device scale; every iteration the pointer
// turns to the next slot's direction, the tracking step finds the slot and publishes (which
// sets off the springs), one frame passes and the ring repaints with its values in motion.
void ringAfterPointerMove(benchmark::State& state, double deviceScale, bool whole) {
    constexpr double kScale = 1.9;
    auto ring = radialring::sample("uw-center-stacks", 0, 0);
    ring->scale = kScale;
    auto loop = std::make_shared<SimRunLoop>();
    ring->animation = std::make_shared<RingAnimation>(loop, std::make_shared<SimUIPreferences>());
    ring->publish();
    const auto& directions = ring->layout.slots;
    if (directions.size() < 2) {
        state.SkipWithError("the grid has fewer than two slots");
        return;
    }
    PanelEnvironment env;
    env.displayScale = deviceScale;
    env.accent = SimUIPreferences().accentColor();
    const QSizeF size(RadialMenuController::kPanelWidth * kScale, RadialMenuController::kPanelHeight * kScale);
    const QSize pixels(int(size.width() * deviceScale), int(size.height() * deviceScale));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    RetainedCanvas canvas;
    canvas.update(radialRingItems(*ring, env, size), pixels, deviceScale, radialRingEnvironment(*ring, env, size), true);
    size_t next = 0;
    for (auto _ : state) {
        const double angle = directions[next].angle * M_PI / 180;
        next = (next + 1) % directions.size();
        const Point offset{std::cos(angle) * 120, std::sin(angle) * 120};
        ring->pointerAngle = std::atan2(offset.y, offset.x) * 180 / M_PI;
        ring->pointerOut = true;
        ring->highlighted = RadialLayout::slotAt(ring->layout, offset, RadialMenuController::kDeadRadius);
        ring->publish();
        state.PauseTiming();
        loop->advance(RadialMenuController::kTrackInterval);
        if (whole) image.fill(Qt::transparent);
        state.ResumeTiming();
        if (whole) {
            QPainter p(&image);
            p.scale(deviceScale, deviceScale);
            paintRadialRing(p, *ring, env, size);
            p.end();
            benchmark::DoNotOptimize(image.constBits());
        } else {
            benchmark::DoNotOptimize(canvas.update(radialRingItems(*ring, env, size), pixels, deviceScale,
                                                   radialRingEnvironment(*ring, env, size), true));
        }
    }
}

// Dragging over an 8 × 6 grid of a display 1440 points high and of the given width (scale 2):
// every iteration the drop target moves one column, the overlay's content changes and the
// overlay repaints.
void dropTargetChange(benchmark::State& state, double width, double deviceScale, bool whole) {
    auto loop = std::make_shared<SimRunLoop>();
    auto prefs = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight(std::make_shared<SimUserDefaults>(), prefs);
    auto overlay = std::make_shared<OverlayModel>(loop, prefs, highlight, ZoneOverlay::kCornerRadius);
    GridSpec grid;
    grid.id = "bench";
    grid.name = "Bench";
    grid.columns.assign(8, 1);
    grid.rows.assign(6, 1);
    grid.gap = 8;
    grid.margin = 8;
    const Display display(1, "Wide", Rect(0, 0, width, 1440), Rect(0, 0, width, 1415));
    overlay->setDisplay(display);
    auto content = ZoneOverlay::Content::of(grid);
    content.style = ZoneOverlay::Style::dragging;
    content.hint = "Hold ⌘ too to span zones";
    content.target = CellRange{3, 2, 2, 2};
    overlay->setContent(content);

    PanelEnvironment env;
    env.displayScale = deviceScale;
    env.accent = prefs->accentColor();
    const QSizeF size(display.frame.width(), display.frame.height());
    const QSize pixels(int(size.width() * deviceScale), int(size.height() * deviceScale));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    RetainedCanvas canvas;
    canvas.update(overlayItems(*overlay, env, size), pixels, deviceScale, overlayEnvironment(env), true);
    int column = 3;
    for (auto _ : state) {
        column = column == 3 ? 4 : 3;
        content.target = CellRange{column, 2, 2, 2};
        state.PauseTiming();
        // The target springs to its new cells; the frame drawn is the one where it lands.
        overlay->setContent(content);
        loop->advance(OverlayModel::kTargetSpring.settlingTime() + OverlayModel::kFrameInterval);
        if (whole) image.fill(Qt::transparent);
        state.ResumeTiming();
        if (whole) {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(deviceScale, deviceScale);
            paintOverlay(p, *overlay, env, size);
            p.end();
            benchmark::DoNotOptimize(image.constBits());
        } else {
            benchmark::DoNotOptimize(canvas.update(overlayItems(*overlay, env, size), pixels, deviceScale,
                                                   overlayEnvironment(env), true));
        }
    }
}

void BM_RingRepaintAfterPointerMove(benchmark::State& s) { ringAfterPointerMove(s, 1, false); }
void BM_RingRepaintAfterPointerMoveDevice2x(benchmark::State& s) { ringAfterPointerMove(s, 2, false); }
void BM_RingRepaintAfterPointerMoveWhole(benchmark::State& s) { ringAfterPointerMove(s, 1, true); }
void BM_RingRepaintAfterPointerMoveWholeDevice2x(benchmark::State& s) { ringAfterPointerMove(s, 2, true); }
void BM_DropTargetChange(benchmark::State& s) { dropTargetChange(s, 5120, 1, false); }
void BM_DropTargetChangeDevice2x(benchmark::State& s) { dropTargetChange(s, 5120, 2, false); }
void BM_DropTargetChangeWhole(benchmark::State& s) { dropTargetChange(s, 5120, 1, true); }
void BM_DropTargetChangeWholeDevice2x(benchmark::State& s) { dropTargetChange(s, 5120, 2, true); }
void BM_DropTargetChange27Device2x(benchmark::State& s) { dropTargetChange(s, 2560, 2, false); }

#define QB_POINTER_BENCH(name) \
    BENCHMARK(name)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)
QB_POINTER_BENCH(BM_RingRepaintAfterPointerMove);
QB_POINTER_BENCH(BM_RingRepaintAfterPointerMoveDevice2x);
QB_POINTER_BENCH(BM_RingRepaintAfterPointerMoveWhole);
QB_POINTER_BENCH(BM_RingRepaintAfterPointerMoveWholeDevice2x);
QB_POINTER_BENCH(BM_DropTargetChange);
QB_POINTER_BENCH(BM_DropTargetChangeDevice2x);
QB_POINTER_BENCH(BM_DropTargetChangeWhole);
QB_POINTER_BENCH(BM_DropTargetChangeWholeDevice2x);
QB_POINTER_BENCH(BM_DropTargetChange27Device2x);

} // namespace
} // namespace qb
