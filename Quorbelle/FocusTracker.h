#pragma once
// Which window an action means. Keeps a short history of the windows that had focus in
// other applications, follows the frontmost application with an accessibility observer,
// and fixes a menu target when the first of any nested menus opens: the newest window that
// had focus for more than 0.6 s, so that a click into another window right before opening
// the menu does not change the target.
#include "Platform/AccessibilityObservers.h"
#include "Platform/MenuTracking.h"
#include "Platform/RunLoop.h"
#include "Platform/Workspace.h"
#include "WindowCore/AXWindow.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace qb {

class FocusTracker {
public:
    struct Entry {
        std::shared_ptr<AXWindow> window;
        RunningApplication app;
        Date at;
    };

    static constexpr size_t kHistoryLimit = 12;
    static constexpr double kMenuTargetAge = 0.6;

    FocusTracker(std::shared_ptr<Accessibility> ax, std::shared_ptr<Workspace> workspace,
                 std::shared_ptr<AccessibilityObservers> observers, std::shared_ptr<MenuTracking> menus,
                 std::shared_ptr<RunLoop> runLoop);
    FocusTracker(const FocusTracker&) = delete;
    FocusTracker& operator=(const FocusTracker&) = delete;

    // Follows the frontmost application and begins observing activations and menus; once.
    void start();
    // The window a hot key means: the frontmost other application's focused standard
    // window now, or the newest history entry when this program (or nothing) is in front.
    std::optional<Entry> current();
    // The window a menu item means: the menu target, else the newest history entry.
    std::optional<Entry> menuTargetOrCurrent() const;

    // Handlers, public so that the platform's notifications and tests reach them.
    void activated(const RunningApplication& app);
    void menuBegan();
    void menuEnded();
    void observe(const RunningApplication& app);
    void record(const RunningApplication& app);

    const std::deque<Entry>& history() const { return history_; }
    const std::optional<Entry>& menuTarget() const { return menuTarget_; }
    int openMenus() const { return openMenus_; }
    int observedPID() const { return observedPID_; }
    bool hasObserver() const { return observer_ != nullptr; }

private:
    std::shared_ptr<Accessibility> ax_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<AccessibilityObservers> observers_;
    std::shared_ptr<MenuTracking> menus_;
    std::shared_ptr<RunLoop> runLoop_;

    std::deque<Entry> history_;
    std::unique_ptr<AccessibilityObserver> observer_;
    int observedPID_ = 0;
    SubscriptionToken activationObserver_;
    std::vector<SubscriptionToken> menuObservers_;
    int openMenus_ = 0;
    std::optional<Entry> menuTarget_;
    // Callbacks hold this weakly and do nothing once the tracker is gone.
    std::shared_ptr<FocusTracker*> self_ = std::make_shared<FocusTracker*>(this);
};

} // namespace qb
