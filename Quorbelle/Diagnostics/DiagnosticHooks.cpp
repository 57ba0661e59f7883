#include "Quorbelle/Diagnostics/DiagnosticHooks.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/AppShape.h"
#include "WindowCore/DragSnap.h"
#include "WindowCore/FocusLayout.h"
#include "WindowCore/Format.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/Logger.h"
#include "WindowCore/ScreenGrids.h"
#include "WindowCore/ShapePlacer.h"
#include "WindowCore/UseCasePresets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace qb {

namespace {

// Hook times, counted from runSelfTests.
constexpr double kDefaultDelay = 1.5;
constexpr double kRestoreDisplace = 3.0, kRestoreRestore = 6.0;
constexpr double kSnapDelay = 0.5;
constexpr double kOverlayShow = 0.8, kOverlayHold = 0.8;
constexpr double kRadialSnap = 1.5, kArrangeSnap = 3.5, kToastShow = 5.5, kToastHold = 0.5;
constexpr double kSpacesMove = 2.0;
constexpr double kFocusToggleBack = 3.0;
constexpr double kTestRunSeconds = 4.0;
constexpr double kSelfTestInterval = 1.0;

const char* errorName(WindowControlError error) {
    switch (error) {
    case WindowControlError::notTrusted: return "notTrusted";
    case WindowControlError::noWindow: return "noWindow";
    case WindowControlError::noFrame: return "noFrame";
    case WindowControlError::noTarget: return "noTarget";
    }
    return "unknown";
}

std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : separator) + item;
    return out;
}

// An integer reading of a defaults value: numbers truncated, texts by their leading
// integer, a Boolean as 0 or 1; none when missing.
std::optional<double> integerValue(const std::optional<DefaultsValue>& value) {
    if (!value) return std::nullopt;
    if (auto b = value->asBool()) return *b ? 1 : 0;
    if (auto n = value->asNumber()) return std::trunc(*n);
    if (auto s = value->asString()) return double(std::strtol(s->c_str(), nullptr, 10));
    return 0;
}

} // namespace

struct DiagnosticHooks::FoundWindow {
    RunningApplication app;
    std::shared_ptr<AXWindow> window;
};

// ---- Schedule -----------------------------------------------------------------------------

void DiagnosticHooks::after(double seconds, std::function<void(DiagnosticHooks&)> body) {
    std::weak_ptr<AppModel> weak = model_.weak_from_this();
    model_.services().runLoop->asyncAfter(seconds, [weak, body = std::move(body)] {
        if (auto model = weak.lock()) {
            DiagnosticHooks hooks(*model);
            body(hooks);
        }
    });
}

void DiagnosticHooks::runSelfTests() {
    auto& defaults = *model_.services().defaults;
    auto& loop = *model_.services().runLoop;
    auto flag = [&](const char* key) { return defaults.boolValue(key); };
    auto text = [&](const char* key) { return defaults.string(key); };

    if (flag("restoretest")) {
        std::weak_ptr<AppModel> weak = model_.weak_from_this();
        // The line is written even when the model is gone: it marks the hook's first step.
        loop.asyncAfter(kDefaultDelay, [weak] {
            if (auto model = weak.lock()) DiagnosticHooks(*model).restoreTestSnapshot();
            log::info("restoretest: snapshot taken");
        });
        after(kRestoreDisplace, [](DiagnosticHooks& h) { h.restoreTestDisplace(); });
        after(kRestoreRestore, [](DiagnosticHooks& h) { h.restoreTestRestore(); });
    }
    if (flag("dragtest")) after(kDefaultDelay, [](DiagnosticHooks& h) { h.dragTest(); });
    if (auto id = text("ruletest")) after(kDefaultDelay, [id = *id](DiagnosticHooks& h) { h.ruleTest(id); });
    if (auto id = text("shapetest")) after(kDefaultDelay, [id = *id](DiagnosticHooks& h) { h.shapeTest(id); });
    if (flag("arrangetest"))
        after(kDefaultDelay, [](DiagnosticHooks& h) { h.model_.arranger().runTest(kTestRunSeconds); });
    if (auto id = text("animtest")) after(kDefaultDelay, [id = *id](DiagnosticHooks& h) { h.animTest(id); });
    if (auto path = text("projecttest"))
        after(kDefaultDelay, [path = *path](DiagnosticHooks& h) { h.projectTest(path); });
    if (flag("focustest")) after(kDefaultDelay, [](DiagnosticHooks& h) { h.focusTest(); });
    if (flag("setuptest")) after(kDefaultDelay, [](DiagnosticHooks& h) { h.model_.setupsController().runTest(); });
    if (auto value = text("usecasetest"))
        after(kDefaultDelay, [value = *value](DiagnosticHooks& h) { h.useCaseTest(value); });
    if (auto path = text("radialsnap"))
        after(kSnapDelay, [path = *path](DiagnosticHooks& h) { h.model_.radial().renderImage(path); });
    if (auto path = text("stylesnap"))
        after(kSnapDelay, [path = *path](DiagnosticHooks& h) {
            if (auto& write = h.model_.services().writeHighlightGallery) write(h.model_.highlight(), path);
        });
    if (auto folder = text("uisnap")) {
        std::string f = *folder;
        // Each picture is taken after its own step and before the next step starts: the ring
        // puts its zone preview on the same overlay, so it opens only once the overlay's
        // picture is written (at 1.6 s rather than 1.5 s, where the two would overlap).
        after(kOverlayShow, [f](DiagnosticHooks& h) {
            h.uiSnapOverlay();
            h.after(kOverlayHold, [f](DiagnosticHooks& h2) {
                h2.uiSnapOverlayWrite(f);
                h2.after(std::max(0.0, kRadialSnap - (kOverlayShow + kOverlayHold)),
                         [f](DiagnosticHooks& h3) { h3.model_.radial().snapshotTest(f); });
            });
        });
        after(kArrangeSnap, [f](DiagnosticHooks& h) { h.model_.arranger().snapshotTest(f); });
        after(kToastShow, [f](DiagnosticHooks& h) {
            h.model_.lastResult = std::string(kSnapResult);
            h.after(kToastHold, [f](DiagnosticHooks& h2) { h2.model_.toasts().snapshot(f); });
        });
    }
    if (auto id = text("spacesmove")) after(kSpacesMove, [id = *id](DiagnosticHooks& h) { h.model_.spaces().moveTest(id); });
    if (flag("spacestest")) after(kDefaultDelay, [](DiagnosticHooks& h) { h.model_.spaces().diagnose(); });
    if (flag("listgrids")) listGrids();
    if (flag("radialtest")) after(kDefaultDelay, [](DiagnosticHooks& h) { h.model_.radial().logTest(kTestRunSeconds); });
    if (flag("openGridEditor")) after(kDefaultDelay, [](DiagnosticHooks& h) { h.openGridEditor(); });
    if (auto value = text("selftest"))
        scheduleSelfTest(kDefaultDelay, *value, repeatCount(integerValue(defaults.object(kRepeatKey))));
}

void DiagnosticHooks::scheduleSelfTest(double seconds, const std::string& value, int runs) {
    after(seconds, [value, runs](DiagnosticHooks& h) {
        h.selfTest(value);
        if (runs > 1) h.scheduleSelfTest(kSelfTestInterval, value, runs - 1);
    });
}

bool DiagnosticHooks::selfTestRequested() {
    auto& defaults = *model_.services().defaults;
    return std::any_of(kKeys.begin(), kKeys.end(), [&](const char* key) { return defaults.object(key).has_value(); });
}

int DiagnosticHooks::repeatCount(const std::optional<double>& value) {
    // Compared as doubles first: a huge or infinite value never reaches the conversion.
    if (!value || !(*value >= 2)) return 1;
    return *value >= kMaxRepeat ? kMaxRepeat : int(*value);
}

// ---- Common steps -------------------------------------------------------------------------

std::optional<Display> DiagnosticHooks::mainDisplay() const {
    const auto& displays = model_.displays.get();
    for (const auto& d : displays)
        if (d.isPrimary()) return d;
    if (!displays.empty()) return displays.front();
    return std::nullopt;
}

std::optional<DiagnosticHooks::FoundWindow> DiagnosticHooks::appWindow(const std::string& bundleID) const {
    const auto& s = model_.services();
    for (const auto& app : s.workspace->runningApplications()) {
        if (app.bundleIdentifier != bundleID) continue;
        auto window = AXWindow::focusedStandard(s.accessibility, app.pid);
        if (!window) return std::nullopt;
        return FoundWindow{app, window};
    }
    return std::nullopt;
}

std::string DiagnosticHooks::describe(const WindowControlResult& result) {
    if (!result) return errorName(result.error());
    const auto& o = result.outcome();
    return "requested " + formatRect(o.requested) + " actual " + (o.actual ? formatRect(*o.actual) : "none");
}

std::string DiagnosticHooks::describe(const CellRange& r) {
    return format("(col %lld, row %lld, colSpan %lld, rowSpan %lld)", (long long)r.col, (long long)r.row,
                  (long long)r.colSpan, (long long)r.rowSpan);
}

// ---- restoretest --------------------------------------------------------------------------

void DiagnosticHooks::restoreTestSnapshot() { model_.restorer().takeSnapshot("restoretest", true); }

void DiagnosticHooks::restoreTestDisplace() {
    const auto& history = model_.focus().history();
    if (history.empty()) return;
    auto front = history.back();
    std::string name = front.app.localizedName.value_or("");
    // The hooks live as long as the model, which the answer holds weakly.
    std::weak_ptr<AppModel> weak = model_.weak_from_this();
    model_.controller().perform(WindowAction::bottomHalf, front.app.pid,
                                [this, weak, name](const WindowControlResult& result) {
                                    if (weak.lock()) log::info("restoretest: displaced " + name + " → " + describe(result));
                                });
}

void DiagnosticHooks::restoreTestRestore() {
    model_.restorer().restoreNow();
    const auto& history = model_.focus().history();
    if (history.empty()) return;
    auto window = AXWindow::focused(model_.services().accessibility, history.back().app.pid);
    if (!window) return;
    if (auto frame = window->frame()) log::info("restoretest: after restore frame=" + formatRect(*frame));
}

// ---- dragtest -----------------------------------------------------------------------------

void DiagnosticHooks::dragTest() {
    const auto& s = model_.services();
    if (!s.pointer) return;
    Point p = s.pointer->location();
    const auto& displays = model_.displays.get();
    double primary = Geometry::primaryHeight(displays);
    auto window = AXWindow::atPoint(s.accessibility, Point{p.x, primary - p.y});
    std::string name = "none";
    std::string frame = "-";
    if (window) {
        if (auto app = s.workspace->application(window->pid()); app && app->localizedName) name = *app->localizedName;
        if (auto f = window->frame()) frame = formatRect(*f);
    }
    std::string zone = "none";
    for (const auto& d : displays) {
        if (!d.frame.contains(p)) continue;
        GridSpec grid = model_.grids().grid(d);
        if (auto range = DragSnap::zoneAt(grid, p, d.visibleFrame)) {
            auto number = DragSnap::zoneNumber(*range, grid);
            auto zones = grid.zones();
            if (number && *number >= 1 && size_t(*number) <= zones.size())
                zone = std::to_string(*number) + " " + zones[size_t(*number - 1)].name;
            else
                zone = describe(*range);
        }
        break;
    }
    log::info("dragtest: pointer " + formatPoint(p) + " window=" + name + " frame=" + frame + " zone=" + zone);
}

// ---- ruletest, shapetest, animtest ------------------------------------------------------------

void DiagnosticHooks::ruleTest(const std::string& bundleID) {
    auto found = appWindow(bundleID);
    if (!found) {
        log::info("ruletest: " + bundleID + " has no window");
        return;
    }
    FocusTracker::Entry entry{found->window, found->app, model_.services().runLoop->now()};
    model_.rememberPlace(AppModel::Source::capturedEntry(entry));
    log::info("ruletest: " + model_.lastResult.get().value_or(""));
}

void DiagnosticHooks::shapeTest(const std::string& bundleID) {
    auto found = appWindow(bundleID);
    if (!found) return;
    auto frame = found->window->frame();
    if (!frame) return;
    const auto& displays = model_.displays.get();
    Rect screen = Geometry::flipped(*frame, Geometry::primaryHeight(displays));
    auto display = Geometry::display(screen, displays);
    if (!display) return;
    GridSpec grid = model_.grids().grid(*display);
    double ppmm = ShapePlacer::pointsPerMillimetre(*display);
    for (AppShape shape : AppShapes::allCases) {
        Rect f = ShapePlacer::frame(shape, *display, grid, model_.shapes().data.widths, screen);
        log::info(format("shapetest: %s on %s [%s] → x=%ld w=%ld h=%ld ≈ %ld mm", AppShapes::title(shape),
                         model_.monitorName(*display).c_str(), grid.name.c_str(), long(f.minX()), long(f.width()),
                         long(f.height()), long(f.width() / ppmm)));
    }
}

void DiagnosticHooks::animTest(const std::string& bundleID) {
    auto found = appWindow(bundleID);
    if (!found) return;
    auto frame = found->window->frame();
    if (!frame) return;
    const auto& displays = model_.displays.get();
    auto main = std::find_if(displays.begin(), displays.end(), [](const Display& d) { return d.isPrimary(); });
    if (main == displays.end()) return;
    Rect f = Geometry::flipped(*frame, Geometry::primaryHeight(displays));
    const Rect& visible = main->visibleFrame;
    Rect there{{visible.maxX() - 40 - f.width(), visible.minY() + 40}, f.size};
    auto& s = model_.services();
    bool animated = model_.animateMoves.get() && !(s.uiPreferences && s.uiPreferences->reduceMotion());
    // There, then back once there: each move's time runs from its start to its end.
    auto window = found->window;
    auto loop = s.runLoop;
    auto report = [animated](const char* label, double start, double end, const std::vector<MoveOutcome>& outcomes) {
        bool exact = !outcomes.empty() && outcomes.front().isExact();
        log::info(format("animtest: %s %ld ms animated=%d exact=%d", label, long((end - start) * 1000),
                         animated ? 1 : 0, exact ? 1 : 0));
    };
    std::weak_ptr<AppModel> weak = model_.weak_from_this();
    double start = loop->monotonic();
    model_.controller().move({WindowMove{window, there}}, [weak, window, loop, f, start, report](
                                                               std::vector<MoveOutcome> outcomes) {
        report("there", start, loop->monotonic(), outcomes);
        auto model = weak.lock();
        if (!model) return;
        double back = loop->monotonic();
        model->controller().move({WindowMove{window, f}}, [loop, back, report](std::vector<MoveOutcome> outcomes) {
            report("back", back, loop->monotonic(), outcomes);
        });
    });
}

// ---- projecttest, focustest, usecasetest ------------------------------------------------------

void DiagnosticHooks::projectTest(const std::string& documentPath) {
    auto& uuids = *model_.services().uuids;
    std::vector<ProjectItem> items{
        ProjectItem::make(uuids, ProjectItem::Kind::app, "com.apple.calculator", "Calculator", std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt, model_.defaultPlacement(0)),
        ProjectItem::make(uuids, ProjectItem::Kind::file, "com.apple.TextEdit", "TextEdit", documentPath, std::nullopt,
                          std::nullopt, std::nullopt, model_.defaultPlacement(1))};
    model_.projectRunner().run(Project::make(uuids, "Test", std::move(items)));
}

void DiagnosticHooks::toggleFocusMode() {
    auto& mode = model_.focusMode();
    if (mode.isOn()) mode.turnOff();
    else mode.turnOn();
    model_.focusModeOn = mode.isOn();
}

void DiagnosticHooks::focusTest() {
    toggleFocusMode();
    if (auto current = model_.focus().current()) {
        if (auto frame = current->window->frame()) {
            const auto& displays = model_.displays.get();
            Rect screen = Geometry::flipped(*frame, Geometry::primaryHeight(displays));
            std::string name = current->app.localizedName.value_or("");
            for (const auto& d : displays) {
                auto hole = FocusLayout::holeRect(d, screen, 2);
                log::info("focustest: " + name + " hole on " + model_.monitorName(d) + " = " +
                          (hole ? formatRect(*hole) : "none"));
            }
        }
    }
    // The one step that keeps the model: focus mode must not stay on after the check.
    auto self = model_.shared_from_this();
    model_.services().runLoop->asyncAfter(kFocusToggleBack, [self] { DiagnosticHooks(*self).toggleFocusMode(); });
}

std::vector<std::string> DiagnosticHooks::useCaseNames(const std::string& value) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        std::string piece = value.substr(start, comma - start);
        if (!piece.empty() && UseCases::fromRawValue(piece)) names.push_back(piece);
        start = comma + 1;
    }
    return names;
}

void DiagnosticHooks::useCaseTest(const std::string& value) {
    std::vector<UseCase> picks;
    for (const auto& name : useCaseNames(value)) picks.push_back(*UseCases::fromRawValue(name));
    const auto displays = model_.displays.get();
    auto& onboarding = model_.useCaseSetup();
    auto plan = onboarding.plan(picks, displays);
    for (const auto& d : displays) {
        auto grid = plan.grids.find(d.monitorID);
        log::info("usecasetest: grid " + model_.monitorName(d) + " [" +
                  MonitorKinds::rawValue(MonitorKinds::classify(d)) + "] → " +
                  (grid == plan.grids.end() ? std::string("-") : grid->second));
    }
    std::vector<std::string> planned;
    for (const auto& [id, shape] : plan.shapes) planned.push_back(id + "=" + AppShapes::rawValue(shape));
    log::info("usecasetest: shapes " + quotedList(planned));
    for (const auto& project : plan.projects)
        log::info("usecasetest: project " + project.name + " " + quotedList(project.bundleIDs));
}

// ---- uisnap, listgrids, openGridEditor, selftest ----------------------------------------------

void DiagnosticHooks::uiSnapOverlay() {
    auto main = mainDisplay();
    if (!main) return;
    GridSpec grid = model_.grids().grid(*main);
    auto content = ZoneOverlay::Content::of(grid);
    content.style = ZoneOverlay::Style::dragging;
    auto zones = grid.zones();
    if (!zones.empty()) content.target = zones.front().cells;
    content.hint = "Hold " + model_.words().spanKey(DragKey::shift) + " too to span zones";
    model_.overlay().show(content, *main);
}

void DiagnosticHooks::uiSnapOverlayWrite(const std::string& folder) {
    if (auto main = mainDisplay())
        model_.overlay().snapshot(main->monitorID, (std::filesystem::path(folder) / "overlay.png").string());
    model_.overlay().hide();
}

double DiagnosticHooks::ringScale(std::optional<double> ppmm) {
    if (!ppmm || !(*ppmm > 0)) return 1;
    return std::clamp(*ppmm / 5, 1.0, 1.9);
}

void DiagnosticHooks::listGrids() {
    for (const auto& d : model_.displays.get()) {
        auto ppmm = d.pointsPerMillimetre();
        std::vector<std::string> suggested;
        for (const auto& g : ScreenSuggestions::grids(d)) suggested.push_back(g.name);
        // The log has no privacy marks: the points per millimetre go out in clear.
        const std::string unit = model_.words().sizeUnit();
        log::info(format("listgrids: %s %ld×%ld %s, %s %s/mm, ring scale %f | For This Screen: %s | total offered %ld",
                         model_.monitorName(d).c_str(), long(d.frame.width()), long(d.frame.height()), unit.c_str(),
                         format("%.1f", ppmm.value_or(0)).c_str(), unit.c_str(), ringScale(ppmm), join(suggested, ", ").c_str(),
                         long(model_.grids().grids(d).size())));
    }
}

void DiagnosticHooks::openGridEditor() {
    if (auto main = mainDisplay()) model_.gridEditor().show(*main);
}

void DiagnosticHooks::selfTest(const std::string& value) {
    if (auto action = shortcutaction::fromRawValue(value)) model_.perform(*action, AppModel::Source::hotkey());
    else if (auto windowAction = parseWindowAction(value)) model_.performWindowAction(*windowAction);
}

} // namespace qb
