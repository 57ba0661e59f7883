// The radial menu's ring, laid out each time it opens: a grid of the editor's largest size,
// and a hand-edited grid at the limit of cell zones.
#include "WindowCore/RadialLayout.h"

#include <benchmark/benchmark.h>

namespace qb {
namespace {

void BM_RadialLayoutOfCellZones(benchmark::State& state) {
    GridSpec grid;
    grid.columns.assign(size_t(state.range(0)), 1.0);
    grid.rows.assign(size_t(state.range(1)), 1.0);
    const Rect screen(0, 0, 2560, 1415);
    for (auto _ : state) benchmark::DoNotOptimize(RadialLayout::make(grid, screen));
    state.SetLabel(std::to_string(state.range(0) * state.range(1)) + " zones");
}
BENCHMARK(BM_RadialLayoutOfCellZones)->Args({8, 6})->Args({150, 150})->Args({256, 256})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qb
