#include "Quorbelle/Settings/SettingsWindow.h"

#include "Quorbelle/AppModel.h"

#include <algorithm>

namespace qb {

namespace {
struct PaneInfo {
    Pane pane;
    const char* title;
    const char* symbol;
};
constexpr PaneInfo kPanes[] = {
    {Pane::general, "General", "gearshape"},
    {Pane::grids, "Grids", "square.grid.3x2"},
    {Pane::setups, "Monitor Setups", "display.2"},
    {Pane::projects, "Projects", "square.stack.3d.up"},
    {Pane::rules, "App Rules", "app.badge.checkmark"},
    {Pane::shapes, "App Shapes", "rectangle.3.group"},
    {Pane::shortcuts, "Shortcuts", "keyboard"},
};

const PaneInfo& info(Pane pane) {
    return *std::find_if(std::begin(kPanes), std::end(kPanes), [&](const PaneInfo& i) { return i.pane == pane; });
}
} // namespace

namespace panes {
const std::vector<Pane>& allCases() {
    static const std::vector<Pane> all = [] {
        std::vector<Pane> v;
        for (const auto& i : kPanes) v.push_back(i.pane);
        return v;
    }();
    return all;
}
std::string title(Pane pane) { return info(pane).title; }
std::string symbol(Pane pane) { return info(pane).symbol; }
std::optional<Pane> named(const std::string& title) {
    for (const auto& i : kPanes)
        if (title == i.title) return i.pane;
    return std::nullopt;
}
} // namespace panes

// ---- View -----------------------------------------------------------------------------

SettingsView::SettingsView(AppModel& model, Pane pane)
    : model_(model), pane_(pane), seenRequest_(model.requestedPane.get()) {
    requestToken_ = model_.requestedPane.subscribe([this](const std::optional<std::string>& request) {
        if (request == seenRequest_) return;
        seenRequest_ = request;
        applyRequestedPane();
    });
}

void SettingsView::select(Pane pane) {
    if (pane == pane_) return;
    pane_ = pane;
    changed.notify();
}

void SettingsView::appeared() {
    if (appeared_) return;
    appeared_ = true;
    applyRequestedPane();
}

void SettingsView::applyRequestedPane() {
    const auto request = model_.requestedPane.get();
    if (request)
        if (auto pane = panes::named(*request)) select(*pane);
    // Cleared after use, so the same request later is a change again.
    seenRequest_ = std::nullopt;
    model_.requestedPane = std::nullopt;
}

// ---- Window ---------------------------------------------------------------------------

SettingsWindow::SettingsWindow(AppModel& model) : model_(model) {}
SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::show() {
    auto host = model_.services().windows;
    if (!host) return;
    const bool building = !window_;
    if (building) {
        view_ = std::make_shared<SettingsView>(model_, Pane::grids);
        AppWindowSpec spec;
        spec.title = kTitle;
        spec.contentSize = kContentSize;
        spec.closable = spec.miniaturizable = spec.resizable = spec.fullSizeContent = true;
        window_ = host->makeWindow(spec, view_);
        // The frame kept under this name is taken first; centring then places it.
        window_->setFrameAutosaveName(kAutosaveName);
        window_->center();
    }
    host->activateApplication();
    window_->makeKeyAndOrderFront();
    if (building) view_->appeared();
}

} // namespace qb
