#include "Quorbelle/Editor/GridEditorWindow.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Editor/GridEditorView.h"
#include "WindowCore/ShownName.h"

namespace qb {

GridEditorWindow::GridEditorWindow(AppModel& model) : model_(model) {}
GridEditorWindow::~GridEditorWindow() = default;

std::optional<Point> GridEditorWindow::position(const std::vector<Display>& displays, const Display& edited,
                                                Size window) {
    for (const auto& d : displays) {
        if (d.monitorID == edited.monitorID) continue;
        return Point{d.visibleFrame.midX() - window.width / 2, d.visibleFrame.midY() - window.height / 2};
    }
    return std::nullopt;
}

void GridEditorWindow::windowWillClose() { model_.overlay().hide(); }

void GridEditorWindow::show(const Display& display) {
    auto host = model_.services().windows;
    if (!host) return;
    // 1. The open editor goes first; its close handler hides every overlay panel.
    if (window_) window_->close();

    // The editor's close action holds its window weakly.
    auto slot = std::make_shared<std::weak_ptr<AppWindow>>();
    auto close = [slot] {
        if (auto window = slot->lock()) window->close();
    };
    auto editor = std::make_shared<GridEditorView>(model_, display, close, model_.grids().grid(display));

    AppWindowSpec spec;
    spec.title = kTitlePrefix + isolatedName(model_.monitorName(display));
    spec.contentSize = kContentSize;
    spec.closable = spec.resizable = spec.fullSizeContent = true;
    spec.miniaturizable = false;
    spec.level = kLevel;
    auto window = host->makeWindow(spec, editor);
    *slot = window;
    window->setCloseHandler([this] { windowWillClose(); });
    if (auto origin = position(model_.displays.get(), display, window->frameSize())) window->setFrameOrigin(*origin);
    else window->center();

    // The old window goes before the old editor it shows.
    window_ = std::move(window);
    editor_ = std::move(editor);
    host->activateApplication();
    window_->makeKeyAndOrderFront();
    editor_->appeared();
}

} // namespace qb
