#include "Quorbelle/FocusTracker.h"

#include "WindowCore/AccessibilityPermission.h"
#include "WindowCore/Logger.h"

namespace qb {

FocusTracker::FocusTracker(std::shared_ptr<Accessibility> ax, std::shared_ptr<Workspace> workspace,
                           std::shared_ptr<AccessibilityObservers> observers, std::shared_ptr<MenuTracking> menus,
                           std::shared_ptr<RunLoop> runLoop)
    : ax_(std::move(ax)), workspace_(std::move(workspace)), observers_(std::move(observers)),
      menus_(std::move(menus)), runLoop_(std::move(runLoop)) {}

void FocusTracker::start() {
    if (auto front = workspace_->frontmostApplication(); front && front->pid != workspace_->currentProcessIdentifier()) {
        observe(*front);
        record(*front);
    }
    std::weak_ptr<FocusTracker*> weak = self_;
    activationObserver_ = workspace_->observeDidActivateApplication([weak](const RunningApplication& app) {
        if (auto self = weak.lock()) (*self)->activated(app);
    });
    menuObservers_.push_back(menus_->observeBegin([weak] {
        if (auto self = weak.lock()) (*self)->menuBegan();
    }));
    menuObservers_.push_back(menus_->observeEnd([weak] {
        if (auto self = weak.lock()) (*self)->menuEnded();
    }));
}

std::optional<FocusTracker::Entry> FocusTracker::current() {
    if (auto front = workspace_->frontmostApplication(); front && front->pid != workspace_->currentProcessIdentifier()) {
        auto window = AXWindow::focusedStandard(ax_, front->pid);
        if (!window) return std::nullopt;
        return Entry{window, *front, runLoop_->now()};
    }
    if (history_.empty()) return std::nullopt;
    return history_.back();
}

std::optional<FocusTracker::Entry> FocusTracker::menuTargetOrCurrent() const {
    if (menuTarget_) return menuTarget_;
    if (history_.empty()) return std::nullopt;
    return history_.back();
}

void FocusTracker::activated(const RunningApplication& app) {
    if (app.pid == workspace_->currentProcessIdentifier()) return;
    observe(app);
    record(app);
}

void FocusTracker::observe(const RunningApplication& app) {
    if (app.pid == observedPID_) return;
    observer_.reset();  // the previous application's observer leaves the run loop
    // Set before trying, so a refused observer is not tried again on the next activation.
    observedPID_ = app.pid;
    std::weak_ptr<FocusTracker*> weak = self_;
    auto observer = observers_->create(app.pid, [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        FocusTracker& tracker = **self;
        if (auto running = tracker.workspace_->application(tracker.observedPID_)) tracker.record(*running);
    });
    if (!observer) return;
    observer->addApplicationNotification(kAXFocusedWindowChangedNotification);
    observer->addApplicationNotification(kAXMainWindowChangedNotification);
    observer->attachToMainLoop();
    observer_ = std::move(observer);
}

void FocusTracker::record(const RunningApplication& app) {
    if (!AccessibilityPermission::isTrusted(*ax_)) return;
    auto window = AXWindow::focusedStandard(ax_, app.pid);
    if (!window) return;
    if (history_.empty() || !history_.back().window->isSame(*window)) {
        history_.push_back(Entry{window, app, runLoop_->now()});
        while (history_.size() > kHistoryLimit) history_.pop_front();
    }
}

void FocusTracker::menuBegan() {
    if (openMenus_++ != 0) return;  // a submenu or an overlapping menu keeps the target
    Date now = runLoop_->now();
    std::optional<Entry> target;
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
        if (now.timeIntervalSince(it->at) > kMenuTargetAge) {
            target = *it;
            break;
        }
    }
    if (!target && !history_.empty()) target = history_.back();
    menuTarget_ = target;
    if (menuTarget_ && !history_.empty() && !history_.back().window->isSame(*menuTarget_->window)) {
        log::info("menu target: kept " + menuTarget_->app.localizedName.value_or("") +
                  " window; focus moved to " + history_.back().app.localizedName.value_or("") +
                  " right before the menu opened");
    }
}

void FocusTracker::menuEnded() { openMenus_ = std::max(0, openMenus_ - 1); }

} // namespace qb
