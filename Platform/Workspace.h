#pragma once
// The workspace: running applications and the notifications about them, sleep and wake.
#include "Platform/Subscription.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApplication {
    int pid = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isTerminated = false;
    bool isActive = false;
    bool operator==(const RunningApplication&) const = default;
};

enum class WorkspaceEvent {
    willSleep,        // the machine is about to sleep
    didWake,          // the machine woke
    screensDidSleep,  // the displays went to sleep
    screensDidWake,   // the displays woke
};

class Workspace {
public:
    virtual ~Workspace() = default;

    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual std::optional<RunningApplication> application(int pid) = 0;
    // This program's own process identifier.
    virtual int currentProcessIdentifier() = 0;
    // Brings the application to the front and makes it the active one, with no options;
    // false when no running application has the process identifier.
    virtual bool activate(int pid) = 0;
    // Whether this program is the active application.
    virtual bool isCurrentApplicationActive() = 0;

    // Handlers run on the main loop, in registration order.
    virtual SubscriptionToken observe(WorkspaceEvent event, std::function<void()> handler) = 0;
    virtual SubscriptionToken observeDidLaunchApplication(std::function<void(const RunningApplication&)> handler) = 0;
    virtual SubscriptionToken observeDidActivateApplication(std::function<void(const RunningApplication&)> handler) = 0;
};

} // namespace qb
