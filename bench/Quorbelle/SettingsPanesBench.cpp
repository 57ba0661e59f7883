// The settings window's panes with a hundred items each (rules in a file not sorted by name,
// projects, setups, custom grids, app shapes): the time from the click to the pane drawn,
// of a row's switch to the row drawn again, and of the settings window, the grid editor
// and the Add Web Page sheet to their first drawing. Each figure is reported in ms and as a
// share of its budget (50 ms to show, 16 ms for a row's change): "budget" above 1 is over.
#include "Quorbelle/AppModel.h"
#include "Quorbelle/Editor/GridEditorWindow.h"
#include "Quorbelle/Settings/SettingsWindow.h"
#include "Quorbelle/UI/Editor/GridEditorWidget.h"
#include "Quorbelle/UI/Settings/AddURLSheetDialog.h"
#include "Quorbelle/UI/Settings/AppRulesPaneWidget.h"
#include "Quorbelle/UI/Settings/ProjectDetailWidget.h"
#include "Quorbelle/UI/Settings/ProjectsPaneWidget.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/SimAppServices.h"
#include "WindowCore/AppRules.h"
#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/GridStore.h"
#include "WindowCore/Json.h"
#include "WindowCore/MonitorSetups.h"
#include "WindowCore/Projects.h"
#include "WindowCore/ShapeStore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace qb {
namespace {

constexpr size_t kItems = 100;

UUID paneUUID(uint64_t n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08llX-0000-4000-8000-%012llX", (unsigned long long)(n >> 16),
                  (unsigned long long)n);
    return *UUID::parse(text);
}

// A hundred of each, names long enough to be elided; the rules in an order not by name.
void fillSettingsFolder(SimFileSystem& fs) {
    const auto& templates = GridTemplates::all();
    std::vector<AppRule> rules;
    for (size_t i = 0; i < kItems; ++i) {
        AppRule rule;
        rule.id = paneUUID(i + 1);
        const size_t n = (i * 37) % kItems;  // a shuffle that visits every number once
        rule.bundleID = "com.example.app" + std::to_string(n);
        rule.appName = "Application with a rather long name number " + std::to_string(n);
        rule.monitorID = i % 3 ? "MONITOR-1" : "MONITOR-GONE";
        rule.grid = templates[i % templates.size()];
        rule.cells = CellRange{0, 0, 1, 1};
        rule.zoneName = "Left";
        rule.isEnabled = i % 4 != 0;
        rules.push_back(rule);
    }
    fs.put(fs.settingsFolder() / "rules.json", *json::encode(json::encodeValue(rules)));

    std::vector<Project> projects;
    for (size_t i = 0; i < kItems; ++i) {
        Project project{paneUUID(100000 + i), "Project with a long name of the quarter " + std::to_string(i), {},
                        std::nullopt, std::nullopt};
        for (size_t k = 0; k < 4; ++k) {
            ProjectItem item;
            item.id = paneUUID(200000 + i * 4 + k);
            item.kind = ProjectItem::Kind(k % 3);
            item.bundleID = "com.example.app" + std::to_string(k);
            item.appName = "App " + std::to_string(k);
            if (item.kind == ProjectItem::Kind::file) item.path = "/home/user/Documents/report-" + std::to_string(i) + ".odt";
            if (item.kind == ProjectItem::Kind::url) item.url = "https://example.com/page/" + std::to_string(i);
            item.placement = Placement::inZone(templates[k % 4], CellRange{0, 0, 1, 1}, "Left", "MONITOR-1");
            project.items.push_back(item);
        }
        projects.push_back(project);
    }
    fs.put(fs.settingsFolder() / "projects.json", *json::encode(json::encodeValue(projects)));

    SetupStore::Map setups;
    for (size_t i = 0; i < kItems; ++i) {
        SetupProfile profile;
        profile.key = "MONITOR-1+MONITOR-" + std::to_string(i + 2);
        profile.name = "Desk setup with a long name " + std::to_string(i);
        setups[profile.key] = profile;
    }
    fs.put(fs.settingsFolder() / "setups.json", *json::encode(json::encodeValue(setups)));

    GridStore::Data grids;
    for (size_t i = 0; i < kItems; ++i) {
        GridSpec grid = templates[i % templates.size()];
        grid.id = "custom-" + std::to_string(i);
        grid.name = "My grid with a long name " + std::to_string(i);
        grids.custom.push_back(grid);
    }
    fs.put(fs.settingsFolder() / "grids.json", *json::encode(json::encodeValue(grids)));

    ShapeStore::Data shapes;
    for (size_t i = 0; i < kItems; ++i) shapes.overrides["com.example.app" + std::to_string(i)] = AppShape(i % 5);
    fs.put(fs.settingsFolder() / "shapes.json", *json::encode(json::encodeValue(shapes)));
}

// A started model on the simulated desktop of the start command, its settings folder full.
struct FullModel {
    FullModel() {
        setKeyboardLayout(sim.layout);
        fillSettingsFolder(*sim.fs);
        desktop = makeSimulatedDesktop(sim.loop);
        model = AppModel::make(sim.services(*desktop));
        model->start();
        sim.loop->runPending();
    }
    ~FullModel() {
        model.reset();
        setKeyboardLayout(nullptr);
    }
    test::SimAppServices sim;
    std::shared_ptr<SimulatedDesktopParts> desktop;
    std::shared_ptr<AppModel> model;
};

double millisecondsOf(const std::function<void()>& action) {
    const auto begin = std::chrono::steady_clock::now();
    action();
    // What the click left for the loop's next turns: layout, the first paint, deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void report(benchmark::State& state, double totalMs, double budgetMs) {
    const double ms = totalMs / double(state.iterations());
    state.counters["ms"] = ms;
    state.counters["budget"] = ms / budgetMs;
}

// The turns of the main loop after an action, one at a time, until a few in a row find
// nothing to do: their sum and the longest, in ms.
std::pair<double, double> laterTurns() {
    double sum = 0, longest = 0;
    for (int idle = 0, turns = 0; idle < 3 && turns < 200; ++turns) {
        const auto begin = std::chrono::steady_clock::now();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool worked = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        sum += ms;
        longest = std::max(longest, ms);
        idle = worked ? 0 : idle + 1;
    }
    return {sum, longest};
}

// The settings window shown on General, then the click on the pane in the sidebar: the
// turn of the main loop that builds, lays out and draws the pane ("ms"), and the later
// turns that a pane building a long list in batches takes ("later_ms", all of them, and
// "later_longest_ms", the longest of them: a turn that holds the loop longer than a frame).
void BM_SwitchToPaneWithAHundredItems(benchmark::State& state, Pane pane) {
    FullModel full;
    double total = 0, later = 0, laterLongest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SettingsView view(*full.model, Pane::general);
        SettingsWindowWidget window(view);
        window.resize(int(SettingsWindow::kContentSize.width), int(SettingsWindow::kContentSize.height));
        window.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        view.select(pane);
        // The layout request, then the paint it leads to; no timer runs in between.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        const auto shown = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(shown - begin).count();
        const auto [laterSum, longest] = laterTurns();
        later += laterSum;
        laterLongest = std::max(laterLongest, longest);
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    report(state, total, 50);
    state.counters["later_ms"] = later / double(state.iterations());
    state.counters["later_longest_ms"] = laterLongest;
}

// A rule's Enabled switch in the middle of a hundred, in a file not sorted by name.
void BM_ToggleOneRuleOfAHundred(benchmark::State& state) {
    FullModel full;
    SettingsView view(*full.model, Pane::rules);
    SettingsWindowWidget window(view);
    window.resize(int(SettingsWindow::kContentSize.width), int(SettingsWindow::kContentSize.height));
    window.show();
    QCoreApplication::processEvents();
    auto* pane = window.findChild<AppRulesPaneWidget*>();
    double total = 0;
    for (auto _ : state) {
        RuleRowView* row = pane->rowViews()[kItems / 2];
        const double ms = millisecondsOf([&] { row->enabledSwitch()->click(); });
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    report(state, total, 16);
}

void BM_OpenTheSettingsWindow(benchmark::State& state) {
    FullModel full;
    double total = 0;
    for (auto _ : state) {
        SettingsView view(*full.model, Pane::general);
        std::unique_ptr<SettingsWindowWidget> window;
        const double ms = millisecondsOf([&] {
            window = std::make_unique<SettingsWindowWidget>(view);
            window->resize(int(SettingsWindow::kContentSize.width), int(SettingsWindow::kContentSize.height));
            window->show();
        });
        state.SetIterationTime(ms / 1000);
        total += ms;
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    report(state, total, 50);
}

void BM_OpenTheGridEditor(benchmark::State& state) {
    FullModel full;
    const Display display = full.model->displays.get()[0];
    double total = 0;
    for (auto _ : state) {
        std::unique_ptr<GridEditorWidget> widget;
        const double ms = millisecondsOf([&] {
            full.model->gridEditor().show(display);
            widget = std::make_unique<GridEditorWidget>(*full.model->gridEditor().editor());
            widget->resize(1000, 660);
            widget->show();
        });
        state.SetIterationTime(ms / 1000);
        total += ms;
        state.PauseTiming();
        widget.reset();
        full.sim.loop->runPending();
        state.ResumeTiming();
    }
    report(state, total, 50);
}

// "Add Web Page…" in the detail of the first of a hundred projects.
void BM_OpenTheAddWebPageSheet(benchmark::State& state) {
    FullModel full;
    SettingsView view(*full.model, Pane::projects);
    SettingsWindowWidget window(view);
    window.resize(int(SettingsWindow::kContentSize.width), int(SettingsWindow::kContentSize.height));
    window.show();
    QCoreApplication::processEvents();
    auto* pane = window.findChild<ProjectsPaneWidget*>();
    double total = 0;
    for (auto _ : state) {
        const double ms = millisecondsOf([&] { pane->detail()->addWebPageButton()->click(); });
        state.SetIterationTime(ms / 1000);
        total += ms;
        state.PauseTiming();
        if (pane->sheet()) pane->sheet()->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, total, 50);
}

const bool registered = [] {
    for (Pane pane : panes::allCases())
        benchmark::RegisterBenchmark(("BM_SwitchToPaneWithAHundredItems/" + panes::title(pane)).c_str(),
                                     BM_SwitchToPaneWithAHundredItems, pane)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> others[] = {{"BM_ToggleOneRuleOfAHundred", BM_ToggleOneRuleOfAHundred},
                                                    {"BM_OpenTheSettingsWindow", BM_OpenTheSettingsWindow},
                                                    {"BM_OpenTheGridEditor", BM_OpenTheGridEditor},
                                                    {"BM_OpenTheAddWebPageSheet", BM_OpenTheAddWebPageSheet}};
    for (auto [name, fn] : others)
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    return true;
}();

} // namespace
} // namespace qb
