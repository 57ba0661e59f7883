// A zone hot key from the key press to the window's new frame: the hot-key centre, the
// dispatcher, the focused window, the grid engine and the mover's writes, with the model's
// log line and its request for a snapshot. On the simulated desktop of the start command
// with more windows: two displays, 30 windows, animation off.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/SimAppServices.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace qb {
namespace {

constexpr uint32_t kKey1 = 18;

void BM_ZoneOneHotKeyPress(benchmark::State& state) {
    test::SimAppServices sim;
    sim.defaults = std::make_shared<SimUserDefaults>(std::vector<std::string>{"-animateMoves", "<false/>"});
    setKeyboardLayout(sim.layout);
    auto desktop = makeSimulatedDesktop(sim.loop);
    auto& ax = *desktop->accessibility;
    // Six more applications behind the preset's, 26 more windows: the even ones on the
    // laptop, the odd ones on the external monitor.
    for (int app = 0; app < 6; ++app) {
        const int pid = 700 + app;
        desktop->workspace->addApplication(
            RunningApplication{pid, "com.example.app" + std::to_string(app), "App " + std::to_string(app)});
        const Point origin = app % 2 ? Point{1600, -400} : Point{40, 60};
        for (int w = 0; w < (app < 2 ? 5 : 4); ++w) {
            SimWindow window;
            window.title = "Document " + std::to_string(w + 1);
            window.frame = Rect(origin.x + 120 * w + 30 * app, origin.y + 40 * w, 700, 500);
            window.children = SimWindow::titleBar(window.frame.width());
            ax.addWindow(pid, window);
        }
    }
    SimWindowID notes = -1;
    for (const auto& w : ax.listWindows())
        if (w.window.title == "Shopping List") notes = w.id;
    if (ax.listWindows().size() != 30 || notes < 0) {
        state.SkipWithError("the desktop does not hold 30 windows with the notes window");
        return;
    }
    desktop->focusWindow(SimDesktopPreset::kFrontmostPID, notes);

    auto model = AppModel::make(sim.services(*desktop));
    model->start();
    sim.loop->advance(2);  // the first snapshot and the start's delayed work
    const Rect before = ax.frame(notes);
    const uint32_t controlOption = kControlKey | kOptionKey;

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool took = desktop->hotKeys->press(kKey1, controlOption);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!took || ax.frame(notes) == before) {
            state.SkipWithError("the press did not move the window");
            break;
        }
        // Untimed: the window goes back, and the snapshot the move asked for is taken.
        ax.updateWindow(notes, [&](SimWindow& w) { w.frame = before; });
        sim.loop->runPending();
    }
    setKeyboardLayout(nullptr);
}
BENCHMARK(BM_ZoneOneHotKeyPress)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qb
