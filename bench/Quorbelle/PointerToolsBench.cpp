// The drawing the pointer tools redo while the pointer moves: the radial ring repainted after
// each tracking step (60 a second while open) at the largest ring scale, and the `dragging`
// overlay repainted after its drop target moved to other cells. Clearing the image between
// repaints is left out of the time, as in the overlay's own benchmark.
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Tools/RadialMenuController.h"
#include "Quorbelle/Tools/RadialState.h"
#include "Quorbelle/UI/Feedback/OverlayPainter.h"
#include "Quorbelle/UI/Tools/RadialRingPainter.h"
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
void ringAfterPointerMove(benchmark::State& state, double deviceScale) {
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
    QImage image(int(size.width() * deviceScale), int(size.height() * deviceScale), QImage::Format_ARGB32_Premultiplied);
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
        image.fill(Qt::transparent);
        state.ResumeTiming();
        QPainter p(&image);
        p.scale(deviceScale, deviceScale);
        paintRadialRing(p, *ring, env, size);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Dragging over an 8 × 6 grid of a display 1440 points high and of the given width (scale 2):
// every iteration the drop target moves one column, the overlay's content changes and the
// overlay repaints.
void dropTargetChange(benchmark::State& state, double width, double deviceScale) {
    auto loop = std::make_shared<SimRunLoop>();
    auto prefs = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight(std::make_shared<SimUserDefaults>(), prefs);
    OverlayModel overlay(loop, prefs, highlight, ZoneOverlay::kCornerRadius);
    GridSpec grid;
    grid.id = "bench";
    grid.name = "Bench";
    grid.columns.assign(8, 1);
    grid.rows.assign(6, 1);
    grid.gap = 8;
    grid.margin = 8;
    const Display display(1, "Wide", Rect(0, 0, width, 1440), Rect(0, 0, width, 1415));
    overlay.setDisplay(display);
    auto content = ZoneOverlay::Content::of(grid);
    content.style = ZoneOverlay::Style::dragging;
    content.hint = "Hold ⌘ too to span zones";
    content.target = CellRange{3, 2, 2, 2};
    overlay.setContent(content);

    PanelEnvironment env;
    env.displayScale = 2;
    env.accent = prefs->accentColor();
    const QSizeF size(display.frame.width(), display.frame.height());
    QImage image(int(size.width() * deviceScale), int(size.height() * deviceScale), QImage::Format_ARGB32_Premultiplied);
    int column = 3;
    for (auto _ : state) {
        column = column == 3 ? 4 : 3;
        content.target = CellRange{column, 2, 2, 2};
        state.PauseTiming();
        image.fill(Qt::transparent);
        state.ResumeTiming();
        overlay.setContent(content);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(deviceScale, deviceScale);
        paintOverlay(p, overlay, env, size);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_RingRepaintAfterPointerMove(benchmark::State& s) { ringAfterPointerMove(s, 1); }
void BM_RingRepaintAfterPointerMoveDevice2x(benchmark::State& s) { ringAfterPointerMove(s, 2); }
void BM_DropTargetChange(benchmark::State& s) { dropTargetChange(s, 5120, 1); }
void BM_DropTargetChangeDevice2x(benchmark::State& s) { dropTargetChange(s, 5120, 2); }
void BM_DropTargetChange27Device2x(benchmark::State& s) { dropTargetChange(s, 2560, 2); }

BENCHMARK(BM_RingRepaintAfterPointerMove)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RingRepaintAfterPointerMoveDevice2x)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DropTargetChange)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DropTargetChangeDevice2x)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DropTargetChange27Device2x)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace qb
