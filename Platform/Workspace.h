#pragma once
// The workspace: running applications and the notifications about them, sleep and wake,
// and opening applications, documents and web addresses.
#include "Platform/Subscription.h"

#include <filesystem>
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

// How an application is opened: the default configuration hands it no arguments and uses
// the instance that already runs, if any.
struct OpenConfiguration {
    std::vector<std::string> arguments;  // command-line arguments of a newly started instance
    bool createsNewApplicationInstance = false;
    bool operator==(const OpenConfiguration&) const = default;
};

using OpenCompletion = std::function<void(std::optional<RunningApplication>)>;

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

    // ---- Opening applications, documents and addresses ----
    // Where the application with exactly this bundle identifier is installed; none when it
    // is not.
    virtual std::optional<std::filesystem::path> applicationLocation(const std::string& bundleID) = 0;
    // What starts the program of a running process again where no installed application
    // stands for it: its program file's full path, then its arguments, as it was started;
    // none when that cannot be told. `openApplication` takes the program file as location
    // and the arguments in the configuration.
    virtual std::optional<std::vector<std::string>> startCommand(int pid) {
        (void)pid;
        return std::nullopt;
    }
    // Each request answers later through its completion, with the application that runs
    // for it, or none when the request failed. The completion may run on any thread: it
    // should only hand its result to the main loop.
    virtual void openApplication(const std::filesystem::path& location, const OpenConfiguration& configuration,
                                 OpenCompletion completion) = 0;
    // Opens the document with the application installed at `application`.
    virtual void openFile(const std::filesystem::path& file, const std::filesystem::path& application,
                          const OpenConfiguration& configuration, OpenCompletion completion) = 0;
    // Opens the web address with the application installed at `application`.
    virtual void openAddress(const std::string& address, const std::filesystem::path& application,
                             const OpenConfiguration& configuration, OpenCompletion completion) = 0;
};

} // namespace qb
