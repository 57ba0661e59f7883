#include "Quorbelle/Tools/SetupsController.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Tools/SetupPromptView.h"
#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"
#include "WindowCore/MonitorRegistry.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <limits>

namespace qb {

SetupsController::SetupsController(AppModel& model) : model_(model) {}

SetupsController::~SetupsController() {
    self_.reset();
    if (hideTask_) hideTask_->cancel();
}

void SetupsController::start() {
    std::weak_ptr<SetupsController*> weak = self_;
    WindowRestorer& restorer = model_.restorer();
    restorer.connectPolicy = [weak](const std::string& key) {
        auto self = weak.lock();
        if (!self) return ConnectPolicy::restoreLast;
        // A saved layout that was never saved is the last positions.
        return (*self)->model_.setups().profile(key).effectivePolicy();
    };
    restorer.pinnedSnapshot = [weak](const std::string& key) -> std::optional<WindowSnapshot> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        return (*self)->model_.setups().profile(key).pinned;
    };
    restorer.onSetupConnected = [weak](const std::string& key, ConnectPolicy policy, std::optional<Date> date) {
        if (auto self = weak.lock()) (*self)->handleConnect(key, policy, date);
    };
}

void SetupsController::handleConnect(const std::string& key, ConnectPolicy policy, std::optional<Date> date) {
    SetupProfile profile = model_.setups().profile(key);
    std::string name = model_.setupName(key);
    log::info(format("setup connected: %s policy=%s", name.c_str(), ConnectPolicies::rawValue(policy)));
    if (policy == ConnectPolicy::ask) showPrompt(key, name, profile.pinned.has_value(), date);
    // Whatever the policy, the setup's project opens a little later, as it was now.
    if (!profile.projectID) return;
    auto project = model_.projects().project(*profile.projectID);
    if (!project) return;
    std::weak_ptr<SetupsController*> weak = self_;
    model_.services().runLoop->asyncAfter(kProjectDelay, [weak, project = *project] {
        if (auto self = weak.lock()) (*self)->model_.projectRunner().run(project);
    });
}

void SetupsController::showPrompt(const std::string& key, const std::string& displayName, bool hasLayout,
                                  std::optional<Date> date) {
    prompt_.title = isolatedName(displayName) + " connected";
    prompt_.hasLayout = hasLayout;
    std::weak_ptr<SetupsController*> weak = self_;
    prompt_.apply = [weak, key] {
        if (auto self = weak.lock()) (*self)->applySaved(key);
    };
    prompt_.restore = [weak, date] {
        if (auto self = weak.lock()) (*self)->restoreLast(date);
    };
    prompt_.ignore = [weak] {
        if (auto self = weak.lock()) (*self)->hide();
    };
    auto& services = model_.services();
    if (!panel_ && services.panels) {
        panel_ = services.panels->makePanel(panelSpec());
        panel_->setContent(std::make_shared<SetupPromptView>(prompt_));
    }
    // As wide as its texts need, within the display it shows on, at the scale of the
    // program's own windows there (read anew for every showing).
    const Rect area = promptArea();
    const double scale = services.panels ? services.panels->scaleAt(area) : 1;
    prompt_.scale = scale;
    prompt_.maxWidth = maxPromptWidth(area) / scale;
    if (panel_) {
        // A show while it is up puts it back at the top and fades it in again.
        panel_->setFrame(promptFrame());
        panel_->setAlpha(0);
        panel_->orderFrontRegardless();
        bool reduceMotion = services.uiPreferences && services.uiPreferences->reduceMotion();
        panel_->fadeAlpha(1, reduceMotion ? 0 : kFadeIn);
    }
    // Every show restarts the time the prompt stays up.
    if (hideTask_) hideTask_->cancel();
    hideTask_ = model_.services().runLoop->asyncAfter(kHideDelay, [weak] {
        if (auto self = weak.lock()) (*self)->hide();
    });
}

void SetupsController::hide() {
    if (hideTask_) hideTask_->cancel();
    if (panel_) panel_->orderOut();  // at once, no fade
}

PanelSpec SetupsController::panelSpec() {
    PanelSpec spec;
    spec.level = PanelLevel::status;
    spec.nonActivating = true;
    spec.collectionBehavior =
        PanelCollection::canJoinAllSpaces | PanelCollection::transient | PanelCollection::fullScreenAuxiliary;
    spec.clear = true;
    spec.hasShadow = false;
    return spec;
}

void SetupsController::applySaved(const std::string& key) {
    // The layout may have been removed since the prompt came up: then the prompt stays.
    auto pinned = model_.setups().profile(key).pinned;
    if (!pinned) return;
    model_.restorer().applySnapshot(*pinned);
    hide();
}

void SetupsController::restoreLast(std::optional<Date> date) {
    model_.restorer().restoreLast(date);
    hide();
}

void SetupsController::runTest() {
    std::string current = MonitorConfiguration(model_.displays.get()).key();
    for (const auto& key : model_.knownSetupKeys()) {
        SetupProfile profile = model_.setups().profile(key);
        long pinned = profile.pinned ? long(profile.pinned->records.size()) : 0;
        log::info(format("setuptest: %s policy=%s pinned=%ld current=%s", model_.setupName(key).c_str(),
                         ConnectPolicies::rawValue(profile.policy), pinned, key == current ? "true" : "false"));
    }
    showPrompt(current, model_.setupName(current), false, std::nullopt);
    std::weak_ptr<SetupsController*> weak = self_;
    model_.services().runLoop->asyncAfter(kTestHideDelay, [weak] {
        if (auto self = weak.lock()) (*self)->hide();
    });
}

Rect SetupsController::promptArea() const {
    // The primary display's visible frame, else the main screen's, else nothing at all.
    for (const auto& d : model_.displays.get())
        if (d.frame.x() == 0 && d.frame.y() == 0) return d.visibleFrame;
    auto screens = model_.services().displays->screens();
    return screens.empty() ? Rect() : screens.front().visibleFrame;
}

double SetupsController::maxPromptWidth(const Rect& area) {
    return area.width() > 0 ? std::max(0.0, area.width() - 2 * kTopGap) : std::numeric_limits<double>::infinity();
}

Rect SetupsController::promptFrame() const {
    const Rect area = promptArea();
    const double scale = prompt_.scale.get();
    const Size points = SetupPromptLayout::make(prompt_.hasLayout.get(), SetupPromptView::textWidth, prompt_.title.get(),
                                                prompt_.maxWidth.get())
                            .size;
    const Size size{points.width * scale, points.height * scale};
    return Rect(area.midX() - size.width / 2, area.maxY() - size.height - kTopGap * scale, size.width, size.height);
}

} // namespace qb
