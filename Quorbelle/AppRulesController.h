#pragma once
// Places the window of an application that just launched: in the zone of its app rule,
// where it last was on that monitor, or where its application shape calls for, the first
// that applies. Also applies every enabled rule at once on request.
#include "Platform/Accessibility.h"
#include "Platform/RunLoop.h"
#include "Platform/Subscription.h"
#include "Platform/Workspace.h"
#include "WindowCore/AXWindow.h"
#include "WindowCore/AppRules.h"

#include <functional>
#include <map>
#include <memory>

namespace qb {

class AppModel;

// Polls a launched process for its focused standard window: at once, then every 0.25 s,
// until the window can be read, 10 s have passed, or the application has quit. At most one
// wait per process: a new wait replaces the old one.
class WindowWaiter {
public:
    static constexpr double kPollInterval = 0.25;
    static constexpr double kDeadline = 10;

    using Found = std::function<void(std::shared_ptr<AXWindow>)>;
    using Timeout = std::function<void()>;

    WindowWaiter(std::shared_ptr<RunLoop> runLoop, std::shared_ptr<Accessibility> ax,
                 std::shared_ptr<Workspace> workspace);
    ~WindowWaiter();
    WindowWaiter(const WindowWaiter&) = delete;
    WindowWaiter& operator=(const WindowWaiter&) = delete;

    void wait(int pid, Found found, Timeout timeout = nullptr);
    // One tick of the wait for the process.
    void poll(int pid, Date deadline, const Found& found, const Timeout& timeout);
    // Keeps the timer for the process, or drops the entry when there is none.
    void setTimer(CancellableHandle timer, int pid);

    const std::map<int, CancellableHandle>& timers() const { return timers_; }

private:
    void end(int pid);

    std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<Accessibility> ax_;
    std::shared_ptr<Workspace> workspace_;
    std::map<int, CancellableHandle> timers_;
    std::shared_ptr<WindowWaiter*> self_ = std::make_shared<WindowWaiter*>(this);
};

class AppRulesController {
public:
    // Between finding a launched application's window and moving it.
    static constexpr double kMoveDelay = 0.3;

    // What `applyAll` did: the rules whose window moved, and whether a rule's move was
    // asked for and failed (its failure text is then the latest result).
    struct Applied {
        int count = 0;
        bool moveFailed = false;
    };

    explicit AppRulesController(AppModel& model);
    ~AppRulesController();
    AppRulesController(const AppRulesController&) = delete;
    AppRulesController& operator=(const AppRulesController&) = delete;

    // Observes application launches; once. The observer is never removed.
    void start();
    void appLaunched(const RunningApplication& app);
    // Every enabled rule whose application runs and shows a window, in the store's order.
    Applied applyAll();
    // Moves the window into the rule's zone. True when the move produced an outcome; false
    // when the rule's monitor is not connected (nothing moves) or the move failed.
    bool apply(const AppRule& rule, const std::shared_ptr<AXWindow>& window, const RunningApplication& app);

    WindowWaiter& waiter() { return *waiter_; }
    bool isObserving() const { return observer_ != nullptr; }

private:
    enum class Outcome { moved, notConnected, moveFailed };
    Outcome applyRule(const AppRule& rule, const std::shared_ptr<AXWindow>& window, const RunningApplication& app);
    // Runs the block 0.3 s later on the main loop while this controller lives.
    void afterMoveDelay(std::function<void(AppRulesController&)> block);
    void moveWhereLast(const std::string& bundleID, const std::shared_ptr<AXWindow>& window,
                       const RunningApplication& app);

    AppModel& model_;
    std::unique_ptr<WindowWaiter> waiter_;
    SubscriptionToken observer_;
    std::shared_ptr<AppRulesController*> self_ = std::make_shared<AppRulesController*>(this);
};

} // namespace qb
