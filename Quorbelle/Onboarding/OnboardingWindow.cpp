#include "Quorbelle/Onboarding/OnboardingWindow.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Onboarding/PermissionView.h"

namespace qb {

OnboardingWindow::OnboardingWindow(std::weak_ptr<AppModel> model)
    : model_(std::move(model)), self_(std::make_shared<OnboardingWindow*>(this)) {}

void OnboardingWindow::show() {
    auto model = model_.lock();
    if (!model) return;
    auto host = model->services().windows;
    if (!host) return;
    if (!window_) {
        const auto spec = AppWindowSpec::fixed(kTitle, kContentSize);
        std::weak_ptr<OnboardingWindow*> owner = self_;
        auto view = std::make_shared<PermissionView>(model_, [owner] {
            if (auto o = owner.lock()) (*o)->close();
        });
        window_ = host->makeWindow(spec, view);
        window_->center();
    }
    host->activateApplication();
    window_->makeKeyAndOrderFront();
}

void OnboardingWindow::closeSoon() {
    if (!window_ || !window_->isVisible()) return;
    auto model = model_.lock();
    if (!model) return;
    std::weak_ptr<AppWindow> weak = window_;
    model->services().runLoop->asyncAfter(kCloseDelay, [weak] {
        if (auto window = weak.lock()) window->close();
    });
}

void OnboardingWindow::close() {
    if (window_) window_->close();
}

} // namespace qb
