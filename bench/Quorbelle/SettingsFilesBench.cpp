// Settings files at the size limit: each store loading its file filled with records up to
// the limit, and the start of the program with every file that full beside the start with
// an empty settings folder, measured in the same run (counter "ratio").
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/ShortcutStore.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/SimAppServices.h"
#include "WindowCore/AppRules.h"
#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/CorrectionStore.h"
#include "WindowCore/FileUserDefaults.h"
#include "WindowCore/GridStore.h"
#include "WindowCore/MonitorRegistry.h"
#include "WindowCore/MonitorSetups.h"
#include "WindowCore/Projects.h"
#include "WindowCore/RememberedSizes.h"
#include "WindowCore/ShapeStore.h"
#include "WindowCore/WindowSnapshot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

namespace qb {
namespace {

namespace fs = std::filesystem;

std::string uuidText(uint64_t n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08llX-0000-4000-8000-%012llX", (unsigned long long)(n >> 16),
                  (unsigned long long)n);
    return text;
}
UUID uuid(uint64_t n) { return *UUID::parse(uuidText(n)); }

GridSpec customGrid(size_t n) {
    GridSpec grid = GridTemplates::all()[n % GridTemplates::all().size()];
    grid.id = "custom-" + std::to_string(n);
    grid.name = "My grid " + std::to_string(n);
    return grid;
}

WindowRecord record(size_t n) {
    return {"com.example.app" + std::to_string(n % 40), "App " + std::to_string(n % 40),
            "Document " + std::to_string(n) + " — a title of usual length", uint32_t(1000 + n), "MONITOR-1",
            Rect(double(40 + n % 300), double(60 + n % 200), 900, 700), Size{1920, 1080}};
}

// A store file's whole JSON text with `count` records.
using Maker = std::function<json::Json(size_t count)>;

// The file of each store, filled with the kind of records it holds.
const std::vector<std::pair<std::string, Maker>>& storeFiles() {
    static const std::vector<std::pair<std::string, Maker>> files = {
        {"monitors.json",
         [](size_t count) {
             std::vector<KnownMonitor> list;
             for (size_t i = 0; i < count; ++i)
                 list.push_back({"MONITOR-" + std::to_string(i), "MONITOR-" + std::to_string(i),
                                 MonitorFingerprint{1, 2, uint32_t(i + 1), "Monitor " + std::to_string(i), 1920, 1080,
                                                    600, 340, false},
                                 std::nullopt, Date{7e8}, Date{7.1e8}});
             return json::encodeValue(list);
         }},
        {"grids.json",
         [](size_t count) {
             GridStore::Data data;
             for (size_t i = 0; i < count; ++i) {
                 data.custom.push_back(customGrid(i));
                 if (i % 8 == 0) data.assignments["MONITOR-" + std::to_string(i)] = data.custom.back().id;
             }
             return json::encodeValue(data);
         }},
        {"shapes.json",
         [](size_t count) {
             ShapeStore::Data data;
             for (size_t i = 0; i < count; ++i) {
                 data.overrides["com.example.app" + std::to_string(i)] = AppShape(i % 5);
                 if (i % 4 == 0) data.cleared.insert("com.example.other" + std::to_string(i));
             }
             return json::encodeValue(data);
         }},
        {"corrections.json",
         [](size_t count) {
             CorrectionStore::Data data;
             for (size_t i = 0; i < count; ++i)
                 data["MONITOR-1|halves|" + std::to_string(i / 4)]["com.example.app" + std::to_string(i % 4)] =
                     CellRange{int64_t(i % 2), 0, 1, 1};
             return json::encodeValue(data);
         }},
        {"rules.json",
         [](size_t count) {
             std::vector<AppRule> rules;
             for (size_t i = 0; i < count; ++i) {
                 AppRule rule;
                 rule.id = uuid(i + 1);
                 rule.bundleID = "com.example.app" + std::to_string(i);
                 rule.appName = "App " + std::to_string(i);
                 rule.monitorID = "MONITOR-1";
                 rule.grid = GridTemplates::all()[i % GridTemplates::all().size()];
                 rule.cells = CellRange{0, 0, 1, 1};
                 rule.zoneName = "Left";
                 rules.push_back(rule);
             }
             return json::encodeValue(rules);
         }},
        {"projects.json",
         [](size_t count) {
             // A project of six items, apps, files and pages, each in a zone.
             std::vector<Project> projects;
             for (size_t i = 0; i < count; ++i) {
                 Project project{uuid(100000 + i), "Project " + std::to_string(i), {}, std::nullopt, std::nullopt};
                 for (size_t k = 0; k < 6; ++k) {
                     ProjectItem item;
                     item.id = uuid(200000 + i * 6 + k);
                     item.kind = ProjectItem::Kind(k % 3);
                     item.bundleID = "com.example.app" + std::to_string(k);
                     item.appName = "App " + std::to_string(k);
                     if (item.kind == ProjectItem::Kind::file) item.path = "/home/user/Documents/report-" + std::to_string(i) + ".odt";
                     if (item.kind == ProjectItem::Kind::url) item.url = "https://example.com/page/" + std::to_string(i);
                     item.placement = Placement::inZone(GridTemplates::all()[k % 4], CellRange{0, 0, 1, 1}, "Left",
                                                        "MONITOR-1");
                     project.items.push_back(item);
                 }
                 projects.push_back(project);
             }
             return json::encodeValue(projects);
         }},
        {"setups.json",
         [](size_t count) {
             // Every setup with a pinned layout of twenty windows.
             SetupStore::Map map;
             for (size_t i = 0; i < count; ++i) {
                 SetupProfile profile;
                 profile.key = "MONITOR-1+MONITOR-" + std::to_string(i + 2);
                 profile.name = "Desk " + std::to_string(i);
                 WindowSnapshot pinned{Date{7e8}, profile.key, "pinned", {}};
                 for (size_t r = 0; r < 20; ++r) pinned.records.push_back(record(r));
                 profile.pinned = pinned;
                 map[profile.key] = profile;
             }
             return json::encodeValue(map);
         }},
        {"sizes.json",
         [](size_t count) {
             SizeMemory::Table table;
             for (size_t i = 0; i < count; ++i)
                 table["com.example.app" + std::to_string(i / 3)]["MONITOR-" + std::to_string(i % 3)] = record(i);
             return json::encodeValue(table);
         }},
        {"snapshots.json",
         [](size_t count) {
             // Five snapshots of a hundred windows for each monitor combination.
             SnapshotStore::Map map;
             for (size_t i = 0; i < count; ++i) {
                 const std::string key = "MONITOR-1+MONITOR-" + std::to_string(i / 500 + 2);
                 auto& list = map[key];
                 if (list.empty() || list.back().records.size() == 100) {
                     list.push_back({Date{7e8 + double(i)}, key, "timer", {}});
                 }
                 list.back().records.push_back(record(i));
             }
             return json::encodeValue(map);
         }},
        {"shortcuts.json",
         [](size_t count) {
             ShortcutStore::Overrides overrides;
             for (size_t i = 0; i < count; ++i)
                 overrides["action" + std::to_string(i)] = KeyCombo{uint32_t(i % 120), kControlKey | kOptionKey};
             return json::encodeValue(overrides);
         }},
        {"defaults.json",
         [](size_t count) {
             json::Json doc = json::Json::object();
             for (size_t i = 0; i < count; ++i) doc["setting" + std::to_string(i)] = "a value of some length";
             return doc;
         }},
    };
    return files;
}

// The text of the file with as many records as fit within the limit.
std::string fullText(const Maker& make) {
    const double limit = double(FileSystem::kMaxReadBytes);
    size_t count = 16;
    std::string text = *json::encode(make(count));
    for (int round = 0; round < 6; ++round) {
        count = std::max<size_t>(1, size_t(double(count) * limit * 0.995 / double(text.size())));
        text = *json::encode(make(count));
    }
    while (text.size() > FileSystem::kMaxReadBytes) {
        count = count * 98 / 100;
        text = *json::encode(make(count));
    }
    return text;
}

const std::map<std::string, std::string>& fullTexts() {
    static const std::map<std::string, std::string> texts = [] {
        std::map<std::string, std::string> out;
        for (const auto& [name, make] : storeFiles()) out[name] = fullText(make);
        return out;
    }();
    return texts;
}

// Loads one store from its full file; reports how much it kept so that a refused file
// shows as an error, not as a fast load.
void BM_LoadStoreAtTheLimit(benchmark::State& state, std::string name) {
    auto files = std::make_shared<SimFileSystem>();
    const auto& text = fullTexts().at(name);
    files->put(files->settingsFolder() / name, text);
    size_t kept = 0;
    for (auto _ : state) {
        if (name == "monitors.json") kept = MonitorRegistry(JSONFile<std::vector<KnownMonitor>>(files, name)).known().size();
        else if (name == "grids.json") kept = GridStore(files).data().custom.size();
        else if (name == "shapes.json") kept = ShapeStore(files).data.overrides.size();
        else if (name == "corrections.json") kept = CorrectionStore(files).data.size();
        else if (name == "rules.json") kept = AppRuleStore(JSONFile<std::vector<AppRule>>(files, name), std::make_shared<SimTextServices>()).rules().size();
        else if (name == "projects.json") kept = ProjectStore(JSONFile<std::vector<Project>>(files, name), std::make_shared<SimTextServices>()).projects().size();
        else if (name == "setups.json") kept = SetupStore(JSONFile<SetupStore::Map>(files, name)).profiles().size();
        else if (name == "sizes.json") kept = SizeMemory(JSONFile<SizeMemory::Table>(files, name)).data().size();
        else if (name == "snapshots.json") kept = SnapshotStore(JSONFile<SnapshotStore::Map>(files, name)).byConfiguration().size();
        else if (name == "shortcuts.json") kept = ShortcutStore(files).overrides().size();
        else if (name == "defaults.json") kept = FileUserDefaults(files, files->settingsFolder() / name).object("setting0") ? 1 : 0;
        benchmark::DoNotOptimize(kept);
    }
    if (kept == 0) state.SkipWithError("the full file was not loaded");
    state.counters["bytes"] = double(text.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The start of the program's model on the simulated desktop of the start command, with its
// user defaults in the settings folder: every store reads its file, the displays resolve,
// the first snapshot is taken.
double timedStart(const std::shared_ptr<SimFileSystem>& files) {
    test::SimAppServices sim;
    sim.fs = files;
    setKeyboardLayout(sim.layout);
    auto desktop = makeSimulatedDesktop(sim.loop);
    const auto begin = std::chrono::steady_clock::now();
    auto services = sim.services(*desktop);
    services.defaults = std::make_shared<FileUserDefaults>(files, files->settingsFolder() / "defaults.json");
    auto model = AppModel::make(services);
    model->start();
    sim.loop->runPending();
    const auto end = std::chrono::steady_clock::now();
    model.reset();
    setKeyboardLayout(nullptr);
    return std::chrono::duration<double>(end - begin).count();
}

void BM_StartWithEveryFileAtTheLimit(benchmark::State& state) {
    const auto& texts = fullTexts();
    double full = 0, empty = 0;
    for (auto _ : state) {
        // Fresh folders each time: a start may write its files.
        auto emptyFolder = std::make_shared<SimFileSystem>();
        auto fullFolder = std::make_shared<SimFileSystem>();
        for (const auto& [name, text] : texts) fullFolder->put(fullFolder->settingsFolder() / name, text);
        const double e = timedStart(emptyFolder);
        const double f = timedStart(fullFolder);
        state.SetIterationTime(f);
        empty += e;
        full += f;
    }
    state.counters["empty_ms"] = 1000 * empty / double(state.iterations());
    state.counters["full_ms"] = 1000 * full / double(state.iterations());
    state.counters["ratio"] = full / empty;
}

const bool registered = [] {
    for (const auto& [name, make] : storeFiles())
        benchmark::RegisterBenchmark(("BM_LoadStoreAtTheLimit/" + name).c_str(), BM_LoadStoreAtTheLimit, name)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StartWithEveryFileAtTheLimit", BM_StartWithEveryFileAtTheLimit)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    return true;
}();

} // namespace
} // namespace qb
