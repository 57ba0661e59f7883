#include "Quorbelle/Feedback/ZoneOverlay.h"

#include "Quorbelle/Feedback/OverlayModel.h"

namespace qb {

PanelSpec ZoneOverlay::panelSpec() {
    return PanelSpec::clickThrough(PanelLevel::status,
                                   PanelCollection::canJoinAllSpaces | PanelCollection::stationary |
                                       PanelCollection::ignoresCycle | PanelCollection::fullScreenAuxiliary);
}

ZoneOverlay::ZoneOverlay(std::shared_ptr<PanelHost> panels, std::shared_ptr<RunLoop> runLoop,
                         std::shared_ptr<UIPreferences> preferences, HighlightSettings& highlight)
    : panels_(std::move(panels)), runLoop_(std::move(runLoop)), preferences_(std::move(preferences)),
      highlight_(highlight), alive_(std::make_shared<ZoneOverlay*>(this)) {}

ZoneOverlay::~ZoneOverlay() = default;

void ZoneOverlay::show(const Content& content, const Display& display) {
    const std::string& id = display.monitorID;
    auto& model = models_[id];
    if (!model) model = std::make_shared<OverlayModel>(runLoop_, preferences_, highlight_, kCornerRadius);
    model->setContent(content);
    model->setDisplay(display);

    auto& panel = panelsByMonitor_[id];
    if (!panel) {
        panel = panels_->makePanel(panelSpec());
        panel->setContent(model);
    }
    // The panel covers the whole display, menu bar and Dock included; the zones lie in the
    // visible frame.
    if (!(panel->frame() == display.frame)) panel->setFrame(display.frame);
    if (panel->isVisible()) return;
    panel->setAlpha(0);
    panel->orderFrontRegardless();
    const bool reduceMotion = preferences_ && preferences_->reduceMotion();
    panel->fadeAlpha(1, reduceMotion ? 0 : kFadeIn);
}

void ZoneOverlay::hide(const std::optional<std::string>& monitorID) {
    if (monitorID) {
        auto it = panelsByMonitor_.find(*monitorID);
        if (it != panelsByMonitor_.end() && it->second->isVisible()) it->second->orderOut();
        return;
    }
    for (auto& [id, panel] : panelsByMonitor_)
        if (panel->isVisible()) panel->orderOut();
}

void ZoneOverlay::flash(const Content& content, const Display& display, double seconds) {
    show(content, display);
    std::weak_ptr<ZoneOverlay*> weak = alive_;
    std::string id = display.monitorID;
    runLoop_->asyncAfter(seconds, [weak, id] {
        if (auto self = weak.lock()) (*self)->hide(id);
    });
}

void ZoneOverlay::snapshot(const std::string& monitorID, const std::string& path) {
    if (auto p = panel(monitorID)) p->writePNG(path);
}

std::shared_ptr<Panel> ZoneOverlay::panel(const std::string& monitorID) const {
    auto it = panelsByMonitor_.find(monitorID);
    return it == panelsByMonitor_.end() ? nullptr : it->second;
}

std::shared_ptr<OverlayModel> ZoneOverlay::model(const std::string& monitorID) const {
    auto it = models_.find(monitorID);
    return it == models_.end() ? nullptr : it->second;
}

} // namespace qb
