#pragma once
// Running applications and workspace notifications under a test's control. Notifications
// reach observers synchronously, on the calling thread, in registration order.
#include "Platform/Support/ObserverList.h"
#include "Platform/Workspace.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace qb {

class SimWorkspace : public Workspace {
public:
    // ---- Test controls ----
    // Adds a running application without a notification (an application already running).
    void addApplication(RunningApplication app);
    // Adds the application and posts the launch notification.
    void launch(RunningApplication app);
    // Removes the application from the running list (no notification).
    bool removeApplication(int pid);
    // The application quits: it leaves the running list, and handles to it read as terminated.
    bool terminate(int pid);
    // Makes the application the active one without a notification.
    bool setFrontmost(int pid);
    void setCurrentProcessIdentifier(int pid);
    void post(WorkspaceEvent event);
    // Applications that were terminated, with isTerminated set.
    std::vector<RunningApplication> terminatedApplications() const;

    // ---- Workspace ----
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> application(int pid) override;
    int currentProcessIdentifier() override;
    // Makes the application the active one and posts the activation notification.
    bool activate(int pid) override;
    // True when this program is listed (a test adds it) and active.
    bool isCurrentApplicationActive() override;
    SubscriptionToken observe(WorkspaceEvent event, std::function<void()> handler) override;
    SubscriptionToken observeDidLaunchApplication(std::function<void(const RunningApplication&)> handler) override;
    SubscriptionToken observeDidActivateApplication(std::function<void(const RunningApplication&)> handler) override;

private:
    bool makeActive(int pid);  // with mutex_ held

    mutable std::mutex mutex_;
    std::vector<RunningApplication> apps_;
    std::vector<RunningApplication> terminated_;
    int currentPid_ = 500;
    std::map<WorkspaceEvent, ObserverList<>> events_;
    ObserverList<const RunningApplication&> launched_;
    ObserverList<const RunningApplication&> activated_;
};

} // namespace qb
