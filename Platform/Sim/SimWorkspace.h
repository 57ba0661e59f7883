#pragma once
// Running applications and workspace notifications under a test's control. Notifications
// reach observers synchronously, on the calling thread, in registration order. Installed
// applications start, and open documents and addresses, when asked (SimWorkspaceOpening.cpp).
#include "Platform/RunLoop.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Support/ObserverList.h"
#include "Platform/Workspace.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// An application the simulated desktop can start and ask to open documents and addresses.
struct SimInstalledApplication {
    std::string bundleID;
    std::string name;
    std::filesystem::path location;  // e.g. "/Applications/Safari.app"
    // How many looks at its window list pass between a request and the window it opens;
    // none: it never opens one.
    std::optional<int> windowAfterPolls = 1;
    // Where its windows open (accessibility coordinates).
    Rect windowFrame{200, 120, 900, 640};
    // A browser that shows a further address in a new tab of its front window, when it has
    // one, instead of in a new window.
    bool opensTabs = false;
    // Its process never comes up: every request to start it fails.
    bool failsToLaunch = false;
    // A program file that no installed application stands for: `location` starts it, its
    // bundle identifier finds no location.
    bool programOnly = false;
};

// One open request the workspace was given, for tests that check what was asked.
struct SimOpenRequest {
    enum class Kind { application, file, address };
    Kind kind = Kind::application;
    std::string target;                 // the document's path or the address; empty for an application
    std::filesystem::path application;  // the location the request named
    OpenConfiguration configuration;
    bool operator==(const SimOpenRequest&) const = default;
};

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

    // ---- Opening (test controls) ----
    // Requests are carried out on this loop and the windows they open appear in this
    // accessibility service; without them every request fails. Completions run on a
    // serial queue of the loop, off the main thread.
    void connectDesktop(std::shared_ptr<RunLoop> loop, std::shared_ptr<SimAccessibility> accessibility);
    void install(SimInstalledApplication app);
    void uninstall(const std::string& bundleID);
    std::optional<SimInstalledApplication> installed(const std::string& bundleID) const;
    // The title of the page at the address, as a browser shows it; the address itself when
    // none was set.
    void setPageTitle(const std::string& address, std::string title);
    std::string pageTitle(const std::string& address) const;
    std::vector<SimOpenRequest> openRequests() const;
    // What `startCommand` answers for the process (none unless set).
    void setStartCommand(int pid, std::vector<std::string> command);
    // The browser shows the address the way an open request makes it: in a new tab of its
    // front window when it opens tabs and has a window and `newWindow` is false, else in a
    // new window. Starts it first when it does not run; none when it cannot be started.
    // Runs on the main loop.
    std::optional<RunningApplication> showAddress(const std::string& bundleID, const std::string& address,
                                                  bool newWindow);

    // ---- Opening ----
    std::optional<std::filesystem::path> applicationLocation(const std::string& bundleID) override;
    std::optional<std::vector<std::string>> startCommand(int pid) override;
    void openApplication(const std::filesystem::path& location, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void openFile(const std::filesystem::path& file, const std::filesystem::path& application,
                  const OpenConfiguration& configuration, OpenCompletion completion) override;
    void openAddress(const std::string& address, const std::filesystem::path& application,
                     const OpenConfiguration& configuration, OpenCompletion completion) override;

private:
    bool makeActive(int pid);  // with mutex_ held
    // Records the request, carries it out on the main loop in a later turn, and hands the
    // application it gives to the completion on the open queue.
    void request(SimOpenRequest request, std::function<std::optional<RunningApplication>()> work,
                 OpenCompletion completion);
    std::optional<SimInstalledApplication> installedAt(const std::filesystem::path& location) const;
    std::optional<RunningApplication> firstRunning(const std::string& bundleID) const;
    // Starts a new process of the application and makes it active; none when it fails.
    std::optional<RunningApplication> start(const SimInstalledApplication& app);
    // The running instance, else a new one.
    std::optional<RunningApplication> runningOrStarted(const SimInstalledApplication& app);
    void openWindow(const SimInstalledApplication& app, int pid, SimWindow window);
    SimWindow pageWindow(const SimInstalledApplication& app, const std::string& address) const;

    mutable std::mutex mutex_;
    std::vector<RunningApplication> apps_;
    std::vector<RunningApplication> terminated_;
    int currentPid_ = 500;
    std::map<WorkspaceEvent, ObserverList<>> events_;
    ObserverList<const RunningApplication&> launched_;
    ObserverList<const RunningApplication&> activated_;

    std::weak_ptr<RunLoop> loop_;
    std::shared_ptr<SerialQueue> openQueue_;
    std::shared_ptr<SimAccessibility> ax_;
    std::map<std::string, SimInstalledApplication> installed_;
    std::map<std::string, std::string> pageTitles_;
    std::vector<SimOpenRequest> requests_;
    std::map<int, std::vector<std::string>> startCommands_;
    int nextPid_ = 700;
    // Held weakly by the requests waiting on the loop.
    std::shared_ptr<SimWorkspace*> self_ = std::make_shared<SimWorkspace*>(this);
};

} // namespace qb
