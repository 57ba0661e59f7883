#include "Quorbelle/AppRulesController.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/Logger.h"
#include "WindowCore/ShownName.h"

namespace qb {

// ---- Window waiter --------------------------------------------------------------------

WindowWaiter::WindowWaiter(std::shared_ptr<RunLoop> runLoop, std::shared_ptr<Accessibility> ax,
                           std::shared_ptr<Workspace> workspace)
    : runLoop_(std::move(runLoop)), ax_(std::move(ax)), workspace_(std::move(workspace)) {}

WindowWaiter::~WindowWaiter() {
    for (auto& [pid, timer] : timers_)
        if (timer) timer->cancel();
}

void WindowWaiter::wait(int pid, Found found, Timeout timeout) {
    if (auto it = timers_.find(pid); it != timers_.end() && it->second) it->second->cancel();  // replaced
    Date deadline = runLoop_->now().addingTimeInterval(kDeadline);
    std::weak_ptr<WindowWaiter*> weak = self_;
    auto tick = [weak, pid, deadline, found, timeout] {
        if (auto self = weak.lock()) (*self)->poll(pid, deadline, found, timeout);
    };
    setTimer(runLoop_->scheduleRepeating(kPollInterval, 0, tick), pid);
    // The first poll runs at once: a window that is already there is found without waiting.
    poll(pid, deadline, found, timeout);
}

void WindowWaiter::poll(int pid, Date deadline, const Found& found, const Timeout& timeout) {
    auto window = AXWindow::focusedStandard(ax_, pid);
    if (window && window->frame()) {
        end(pid);
        if (found) found(window);
        return;
    }
    auto app = workspace_->application(pid);  // a handle of a quit application reads as terminated
    if (runLoop_->now() <= deadline && app && !app->isTerminated) return;  // next tick
    // The deadline passed or the application quit.
    end(pid);
    if (timeout) timeout();
}

void WindowWaiter::setTimer(CancellableHandle timer, int pid) {
    if (timer) timers_[pid] = std::move(timer);
    else timers_.erase(pid);
}

void WindowWaiter::end(int pid) {
    if (auto it = timers_.find(pid); it != timers_.end() && it->second) it->second->cancel();
    setTimer(nullptr, pid);
}

// ---- App-rules controller ---------------------------------------------------------------

AppRulesController::AppRulesController(AppModel& model)
    : model_(model), waiter_(std::make_unique<WindowWaiter>(model.services().runLoop, model.services().accessibility,
                                                             model.services().workspace)) {}

AppRulesController::~AppRulesController() = default;

void AppRulesController::start() {
    if (observer_) return;
    std::weak_ptr<AppRulesController*> weak = self_;
    observer_ = model_.services().workspace->observeDidLaunchApplication([weak](const RunningApplication& app) {
        if (auto self = weak.lock()) (*self)->appLaunched(app);
    });
}

void AppRulesController::afterMoveDelay(std::function<void(AppRulesController&)> block) {
    std::weak_ptr<AppRulesController*> weak = self_;
    model_.services().runLoop->asyncAfter(kMoveDelay, [weak, block] {
        if (auto self = weak.lock()) block(**self);
    });
}

void AppRulesController::appLaunched(const RunningApplication& app) {
    if (!model_.isTrusted || !app.bundleIdentifier) return;
    const std::string bundleID = *app.bundleIdentifier;

    // 1. The application's rule, when it is on and meant for launches.
    if (auto rule = model_.rules().rule(bundleID); rule && rule->isEnabled && rule->onLaunch) {
        AppRule r = *rule;
        log::info("rule: " + r.appName + " launched, waiting for its window");
        waiter_->wait(
            app.pid,
            [this, r, app](std::shared_ptr<AXWindow> window) {
                afterMoveDelay([r, app, window](AppRulesController& c) { c.apply(r, window, app); });
            },
            [r] { log::info("rule: " + r.appName + " showed no window within 10 s"); });
        return;
    }
    // 2. Where it last was, on whichever monitor its window opens.
    if (model_.reopenWhereLast && model_.sizes().data().count(bundleID)) {
        waiter_->wait(app.pid, [this, bundleID, app](std::shared_ptr<AXWindow> window) {
            afterMoveDelay([bundleID, app, window](AppRulesController& c) { c.moveWhereLast(bundleID, window, app); });
        });
        return;
    }
    // 3. Its application shape.
    if (model_.shapes().data.placeOnLaunch && model_.shapes().shape(bundleID)) {
        waiter_->wait(app.pid, [this, app](std::shared_ptr<AXWindow> window) {
            afterMoveDelay([app, window](AppRulesController& c) {
                c.model_.fitShape(FocusTracker::Entry{window, app, c.model_.services().runLoop->now()});
            });
        });
    }
}

void AppRulesController::moveWhereLast(const std::string& bundleID, const std::shared_ptr<AXWindow>& window,
                                       const RunningApplication& app) {
    auto frame = window->frame();
    if (!frame) return;
    const auto& displays = model_.displays.get();
    Rect screen = Geometry::flipped(*frame, Geometry::primaryHeight(displays));
    auto display = Geometry::display(screen, displays);
    if (!display) return;
    auto last = model_.sizes().frame(bundleID, display->monitorID, displays);
    if (!last) return;
    model_.moveWindow("Where it last was", FocusTracker::Entry{window, app, model_.services().runLoop->now()}, *last);
}

AppRulesController::Outcome AppRulesController::applyRule(const AppRule& rule, const std::shared_ptr<AXWindow>& window,
                                                          const RunningApplication& app) {
    auto frame = rule.frame(model_.displays.get());
    if (!frame) {
        log::info("rule: " + rule.appName + " skipped, its monitor is not connected");
        return Outcome::notConnected;
    }
    bool moved = model_.moveWindow("Rule: " + isolatedName(rule.zoneName),
                                   FocusTracker::Entry{window, app, model_.services().runLoop->now()}, *frame);
    return moved ? Outcome::moved : Outcome::moveFailed;
}

bool AppRulesController::apply(const AppRule& rule, const std::shared_ptr<AXWindow>& window,
                               const RunningApplication& app) {
    return applyRule(rule, window, app) == Outcome::moved;
}

AppRulesController::Applied AppRulesController::applyAll() {
    Applied applied;
    auto& services = model_.services();
    auto running = services.workspace->runningApplications();
    // A copy: a move may rewrite nothing in the store, but the list must not shift under us.
    auto rules = model_.rules().rules();
    for (const auto& rule : rules) {
        if (!rule.isEnabled) continue;
        auto app = std::find_if(running.begin(), running.end(), [&](const RunningApplication& a) {
            return a.bundleIdentifier && *a.bundleIdentifier == rule.bundleID;
        });
        if (app == running.end()) continue;
        auto window = AXWindow::focusedStandard(services.accessibility, app->pid);
        if (!window) continue;
        switch (applyRule(rule, window, *app)) {
        case Outcome::moved: ++applied.count; break;
        case Outcome::moveFailed: applied.moveFailed = true; break;
        case Outcome::notConnected: break;
        }
    }
    return applied;
}

} // namespace qb
