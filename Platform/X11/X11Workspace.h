#pragma once
// The workspace of an X session. A running application is a process that owns managed
// client windows: its bundle identifier and name are those of its desktop entry, found as
// the desktop's launchers find it (`desktop::entryForProgram`, from its first window with
// a class and its process), else its windows' "WM_CLASS" class. The frontmost one owns
// the active window. Launches are processes whose first window joins the client list,
// activations changes of the active window's owner (announced once the window manager
// has made the change). The X server reports neither sleep nor wake: whoever hears of them
// (systemd-logind on the system bus) tells the workspace through `post`.
#include "Platform/RunLoop.h"
#include "Platform/Support/ObserverList.h"
#include "Platform/Workspace.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/Linux/DesktopEntries.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace qb {

class X11Workspace : public Workspace {
public:
    X11Workspace(std::shared_ptr<X11Clients> clients, int currentPid);

    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> application(int pid) override;
    int currentProcessIdentifier() override { return currentPid_; }
    // Asks the window manager to activate the process's front window, as a pager does.
    bool activate(int pid) override;
    bool isCurrentApplicationActive() override;
    SubscriptionToken observe(WorkspaceEvent event, std::function<void()> handler) override;
    // Hands the event to its observers now (on the main loop).
    void post(WorkspaceEvent event) { events_[event].post(); }
    SubscriptionToken observeDidLaunchApplication(std::function<void(const RunningApplication&)> handler) override;
    SubscriptionToken observeDidActivateApplication(std::function<void(const RunningApplication&)> handler) override;
    std::optional<std::filesystem::path> applicationLocation(const std::string& bundleID) override;
    // The process's command line with its program as a full path, when its windows come
    // from this machine ("WM_CLIENT_MACHINE"): another machine's process identifier names
    // some other process here.
    std::optional<std::vector<std::string>> startCommand(int pid) override;
    // The loop the open requests complete on; without one they complete at once with none
    // (the program still starts).
    void setRunLoop(std::shared_ptr<RunLoop> runLoop) { runLoop_ = std::move(runLoop); }
    // Where a request that could not start its program says why (the program's log).
    void setReporter(std::function<void(const std::string&)> report) { report_ = std::move(report); }
    // How long an open request waits for the started program's first window.
    static constexpr double kLaunchTimeout = 10;

    // An application's location is its desktop entry (or a program file), started as the
    // desktop's launcher starts it with the file or address, detached. The request completes, on the run
    // loop, with the application once a window of the started process or of the entry's
    // window class appears; after the time-out with the running application of that class
    // (an instance that was running took the request), else none. Opening an application
    // that runs already activates it instead, unless a new instance is asked for.
    void openApplication(const std::filesystem::path& location, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void openFile(const std::filesystem::path& file, const std::filesystem::path& application,
                  const OpenConfiguration& configuration, OpenCompletion completion) override;
    void openAddress(const std::string& address, const std::filesystem::path& application,
                     const OpenConfiguration& configuration, OpenCompletion completion) override;

private:
    struct PendingLaunch {
        uint64_t id = 0;
        int pid = 0;
        std::string windowClass;  // lowercase
        std::optional<std::string> bundleID;  // the entry's identifier, for an entry
        OpenCompletion completion;
        CancellableHandle timeout;
    };
    void launch(const std::filesystem::path& application, desktop::LaunchRequest request,
                const OpenConfiguration& configuration, OpenCompletion completion, bool reuseRunning);
    void complete(OpenCompletion completion, std::optional<RunningApplication> app);
    void launchTimedOut(uint64_t id);
    // The running application of the entry (or, for a program file, of its window class).
    std::optional<RunningApplication> runningOf(const std::optional<std::string>& bundleID,
                                                const std::string& lowerClass);
    // The application of one process from its windows (in mapping order); none without any.
    std::optional<RunningApplication> describe(int pid, const std::vector<xcb_window_t>& windows,
                                               std::optional<int> activePid);
    // Which application a process's window shows; kept for the process while its window
    // says the same and the desktop's entries stay as they were.
    struct Identity {
        std::string instance, windowClass;
        std::optional<std::string> applicationID;
        uint64_t generation = 0;
        std::string bundleID, name;
    };
    Identity identify(int pid, xcb_window_t window, const std::string& windowClass);
    bool fromThisMachine(xcb_window_t window);
    void clientsChanged(const X11Clients::ListChange& change);
    void activeChanged(std::optional<xcb_window_t> window);
    // Whether the server's keyboard focus is in a window of the process.
    bool holdsInputFocus(int pid);

    std::shared_ptr<X11Clients> clients_;
    int currentPid_;
    std::set<int> running_;
    std::optional<int> activePid_;
    std::mutex identitiesMutex_;  // the questions may come from any thread
    std::map<int, Identity> identities_;
    std::map<WorkspaceEvent, ObserverList<>> events_;
    ObserverList<const RunningApplication&> launched_;
    ObserverList<const RunningApplication&> activated_;
    SubscriptionToken listToken_, activeToken_, destroyToken_;
    // Windows that left the client list without being destroyed, with their process: a window
    // manager that restarts lets every window go and takes it on again, which is no launch.
    std::mutex goneMutex_;  // the server's events may be read on another thread
    std::map<xcb_window_t, int> gone_;
    std::shared_ptr<RunLoop> runLoop_;
    std::function<void(const std::string&)> report_;
    std::vector<PendingLaunch> pending_;
    uint64_t nextLaunch_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the time-outs
};

} // namespace qb
