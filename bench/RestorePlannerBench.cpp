// Restore planning and the snapshot file at full size.
#include "Platform/FileSystem.h"
#include "WindowCore/RestorePlanner.h"
#include "WindowCore/WindowSnapshot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace qb {
namespace {

// The benchmarks link only the simulated platform without this machine's file system, so
// files live in memory here: the figure is the store's own encoding and bookkeeping.
class MemoryFileSystem : public FileSystem {
public:
    std::optional<std::filesystem::path> applicationSupportDirectory() override { return "/mem/support"; }
    std::filesystem::path homeDirectory() override { return "/mem"; }
    Result<std::string> readFile(const std::filesystem::path& p) override {
        auto it = files.find(p.string());
        if (it == files.end()) return Result<std::string>::failure("no such file");
        return it->second;
    }
    Status createDirectories(const std::filesystem::path&) override { return Status::success(); }
    Status writeAtomically(const std::filesystem::path& p, const std::string& bytes) override {
        files[p.string()] = bytes;
        return Status::success();
    }
    Status removeItem(const std::filesystem::path& p) override {
        files.erase(p.string());
        return Status::success();
    }
    Status moveItem(const std::filesystem::path& from, const std::filesystem::path& to) override {
        files[to.string()] = files[from.string()];
        files.erase(from.string());
        return Status::success();
    }
    bool fileExists(const std::filesystem::path& p) override { return files.count(p.string()) > 0; }
    std::vector<std::string> regularFilesIn(const std::filesystem::path&) override { return {}; }
    std::map<std::string, std::string> files;
};

std::vector<Display> twoDisplays() {
    return {Display(1, "Main", Rect(0, 0, 2560, 1440), Rect(0, 0, 2560, 1415), std::string("M")),
            Display(2, "Side", Rect(2560, 0, 1920, 1080), Rect(2560, 0, 1920, 1080), std::string("S"))};
}

// 200 windows of 40 applications: a third found again by window number, a third by title
// (new window numbers), a third only by their order within the application; each one off
// its place so that every pair becomes a move.
struct PlanInput {
    WindowSnapshot snapshot;
    std::vector<WindowDescriptor> windows;
};

PlanInput planInput(size_t count) {
    PlanInput in;
    in.snapshot.configurationKey = "M+S";
    in.snapshot.reason = "timer";
    for (size_t i = 0; i < count; ++i) {
        const std::string bundle = "com.example.app" + std::to_string(i % 40);
        const int pass = static_cast<int>(i % 3);
        WindowRecord r{bundle,
                       "App",
                       pass == 1 ? "Document " + std::to_string(i) : "",
                       pass == 0 ? std::optional<uint32_t>(static_cast<uint32_t>(1000 + i)) : std::nullopt,
                       i % 2 ? "M" : "S",
                       Rect(double(i % 17) * 20, double(i % 13) * 30, 800, 600),
                       {1920, 1080}};
        in.snapshot.records.push_back(r);
        WindowDescriptor w{bundle,
                           "App",
                           r.title,
                           pass == 0 ? r.windowNumber : std::optional<uint32_t>(static_cast<uint32_t>(5000 + i)),
                           Rect(5, 5, 640, 480),
                           false,
                           false};
        in.windows.push_back(w);
    }
    // The third pass pairs by order within an application: shuffle whole applications only.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::mt19937 rng(7);
    std::vector<size_t> appOrder(40);
    for (size_t a = 0; a < 40; ++a) appOrder[a] = a;
    std::shuffle(appOrder.begin(), appOrder.end(), rng);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return appOrder[a % 40] < appOrder[b % 40]; });
    std::vector<WindowDescriptor> shuffled;
    for (size_t i : order) shuffled.push_back(in.windows[i]);
    in.windows = std::move(shuffled);
    return in;
}

void BM_RestorePlannerPlan(benchmark::State& state) {
    const auto in = planInput(static_cast<size_t>(state.range(0)));
    const auto displays = twoDisplays();
    size_t moves = 0;
    for (auto _ : state) {
        auto plan = RestorePlanner::plan(in.snapshot, in.windows, displays);
        moves = plan.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["paired"] = static_cast<double>(RestorePlanner::match(in.snapshot.records, in.windows).size());
}
BENCHMARK(BM_RestorePlannerPlan)->Arg(200)->Unit(benchmark::kMicrosecond);

// Five snapshots of 60 windows for each of three monitor combinations.
void BM_SnapshotStoreSave(benchmark::State& state) {
    auto fs = std::make_shared<MemoryFileSystem>();
    SnapshotStore store(JSONFile<SnapshotStore::Map>(fs, "snapshots.json"));
    const char* keys[] = {"M", "M+S", "M+S+T"};
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 5; ++s) {
            WindowSnapshot snap{Date{1714555800.0 + s * 15}, keys[k], "timer", {}};
            for (int w = 0; w < 60; ++w)
                snap.records.push_back(WindowRecord{"com.example.app" + std::to_string(w % 20), "Example App",
                                                    "Window title number " + std::to_string(w),
                                                    static_cast<uint32_t>(100 + w), w % 2 ? "M" : "S",
                                                    Rect(10.5 * w + s, 20.25 * w, 800, 600), {2560, 1440}});
            store.add(snap);
        }
    for (auto _ : state) store.save();
    state.counters["bytes"] = static_cast<double>(fs->files.begin()->second.size());
}
BENCHMARK(BM_SnapshotStoreSave)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qb
