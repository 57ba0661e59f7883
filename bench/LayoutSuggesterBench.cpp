// The layout suggester against its plain transcription (tests/Support/ReferenceSuggester.h),
// side by side: eight windows of mixed shapes with every grid offered for the display, and
// an 8 × 6 custom grid with many zones on a 5120 × 1415 visible frame.
#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/LayoutSuggester.h"
#include "WindowCore/ScreenGrids.h"

#include "Support/PlanningInputs.h"
#include "Support/ReferenceSuggester.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace qb;

struct Case {
    Rect visibleFrame;
    std::vector<GridSpec> grids;
    std::vector<LayoutSuggester::WindowInfo> windows;
};

// The grids the application offers for a display without custom grids: the built-in
// grids, then the screen-fitted ones.
Case displayCase(double width, double height) {
    const Rect visible(0, 0, width, height);
    const Display display(1, "Bench", Rect(0, 0, width, height + 25), visible);
    Case c{visible, GridTemplates::all(), test::mixedWindows(visible)};
    for (auto& g : ScreenSuggestions::grids(display)) c.grids.push_back(std::move(g));
    return c;
}

Case manyZoneCase() {
    const Rect visible(0, 0, 5120, 1415);
    return {visible, {test::manyZoneGrid()}, test::mixedWindows(visible)};
}

// As the application binds the corrections store when it holds nothing for the screen.
std::map<std::string, CellRange> noCorrections(const GridSpec&, const std::vector<CellRange>&) { return {}; }

template <bool Fast>
void run(benchmark::State& state, const Case& c) {
    const LayoutSuggester::Learned learned = noCorrections;
    size_t count = 0;
    for (auto _ : state) {
        auto result = Fast ? LayoutSuggester::suggest(c.windows, {}, c.grids, 3, learned, c.visibleFrame, 4.3)
                           : ReferenceSuggester::suggest(c.windows, {}, c.grids, 3, learned, c.visibleFrame, 4.3);
        count = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["grids"] = static_cast<double>(c.grids.size());
    state.counters["suggestions"] = static_cast<double>(count);
}

const Case& case1920() { static const Case c = displayCase(1920, 1055); return c; }
const Case& case3440() { static const Case c = displayCase(3440, 1415); return c; }
const Case& case5120() { static const Case c = displayCase(5120, 1415); return c; }
const Case& caseMany() { static const Case c = manyZoneCase(); return c; }

void Fast_1920x1055(benchmark::State& s) { run<true>(s, case1920()); }
void Reference_1920x1055(benchmark::State& s) { run<false>(s, case1920()); }
void Fast_3440x1415(benchmark::State& s) { run<true>(s, case3440()); }
void Reference_3440x1415(benchmark::State& s) { run<false>(s, case3440()); }
void Fast_5120x1415(benchmark::State& s) { run<true>(s, case5120()); }
void Reference_5120x1415(benchmark::State& s) { run<false>(s, case5120()); }
void Fast_8x6ManyZones_5120x1415(benchmark::State& s) { run<true>(s, caseMany()); }
void Reference_8x6ManyZones_5120x1415(benchmark::State& s) { run<false>(s, caseMany()); }

// The plain search over the 8 × 6 grid takes seconds per run: one iteration a run. How many runs,
// and whether each run's figures or only their aggregates are shown, the command line decides.
BENCHMARK(Fast_1920x1055)->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference_1920x1055)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fast_3440x1415)->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference_3440x1415)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fast_5120x1415)->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference_5120x1415)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fast_8x6ManyZones_5120x1415)->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference_8x6ManyZones_5120x1415)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
