#include "Quorbelle/Onboarding/PermissionView.h"

#include "Quorbelle/AppModel.h"

namespace qb {

PermissionTexts PermissionTexts::make(bool needsReAdd, bool isTrusted) {
    PermissionTexts t;
    if (needsReAdd) {
        t.title = "Quorbelle needs to be added again";
        t.explanation = "Quorbelle is switched on in Accessibility, but macOS stopped honouring it after Quorbelle was "
                        "updated. Removing it and adding it again fixes this.";
        t.steps = {"Click Open Accessibility Settings.", "Select Quorbelle in the list and click – to remove it.",
                   "Drag Quorbelle back in from the Finder window (or + → Applications → Quorbelle)."};
    } else {
        t.title = "Quorbelle needs Accessibility access";
        t.explanation = "macOS only lets apps move and resize other apps’ windows with this permission. Quorbelle does "
                        "not read window contents or keystrokes.";
        t.steps = {"Click Open Accessibility Settings.",
                   "Switch on Quorbelle in the list. (Not there? Click + and choose Applications → Quorbelle.)",
                   "Come back here. This window updates by itself."};
    }
    t.note = "Already in the list but not working? Select it, remove it with –, and add it again.";
    if (isTrusted) {
        t.statusText = "Access granted";
        t.statusSymbol = "checkmark.circle.fill";
        t.statusTint = Tint::green;
        t.buttonText = "Done";
        t.buttonAction = Action::close;
    } else {
        t.statusText = "Waiting for access…";
        t.statusSymbol = "circle.dotted";
        t.statusTint = Tint::secondary;
        t.buttonText = "Open Accessibility Settings";
        t.buttonAction = Action::openSettings;
    }
    return t;
}

PermissionView::PermissionView(std::weak_ptr<AppModel> model, std::function<void()> close)
    : model_(std::move(model)), close_(std::move(close)) {}

PermissionTexts PermissionView::texts() const {
    auto model = model_.lock();
    if (!model) return PermissionTexts::make(false, false);
    return PermissionTexts::make(model->needsReAdd, model->isTrusted);
}

void PermissionView::pressButton() {
    auto model = model_.lock();
    if (!model) return;
    if (model->isTrusted) {
        if (close_) close_();
    } else {
        model->openAccessibilitySettings();
    }
}

SubscriptionToken PermissionView::observe(std::function<void()> handler) const {
    auto model = model_.lock();
    if (!model) return nullptr;
    return model->changed.subscribe(std::move(handler));
}

} // namespace qb
