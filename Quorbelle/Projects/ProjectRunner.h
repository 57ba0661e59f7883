#pragma once
// Opens a project: item by item, in list order, it starts or activates the item's
// application, opens its document or page, waits for the window that results, moves it to
// the item's place and goes on, reporting progress and the outcome in `lastResult`. One
// project opens at a time.
#include "Platform/RunLoop.h"
#include "Platform/Workspace.h"
#include "WindowCore/AXWindow.h"
#include "WindowCore/Projects.h"
#include "WindowCore/WindowInventory.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class ProjectRunner {
public:
    static constexpr double kWindowWait = 10;
    static constexpr double kPollInterval = 0.25;
    static constexpr double kPlaceDelay = 0.3;  // between finding a window and moving it
    static constexpr double kNextDelay = 0.15;  // after each placed item
    static constexpr const char* kSafari = "com.apple.Safari";
    // After the name of a page item whose stored address is no http or https address with
    // a host: one with another scheme, and any other.
    static constexpr const char* kNotAWebScheme = " (only http and https addresses)";
    static constexpr const char* kNotAPageAddress = " (not a web page address)";

    explicit ProjectRunner(AppModel& model);
    ~ProjectRunner();
    ProjectRunner(const ProjectRunner&) = delete;
    ProjectRunner& operator=(const ProjectRunner&) = delete;

    // Starts opening the project; a request while another opens is dropped.
    void run(const Project& project);
    void next();
    void finish();
    void openItem(const ProjectItem& item);
    // `shownNote` follows the item's name in the final text (why it was refused), when given.
    void skip(const ProjectItem& item, const std::string& reason, const std::string& shownNote = "");
    // Polls for the item's window; `app` is the application to watch (none when none was
    // obtained) and `before` its windows from before the item was opened.
    void waitForWindow(const ProjectItem& item, const std::optional<RunningApplication>& app,
                       const std::vector<LiveWindow>& before);
    void poll(const ProjectItem& item, const RunningApplication& app, const std::vector<LiveWindow>& before,
              Date deadline);
    void place(const ProjectItem& item, const std::shared_ptr<AXWindow>& window, const RunningApplication& app);
    // Opens the address in a new Safari document; true when that counts as done.
    bool safariNewWindow(const std::string& url);

    // Gives an application item of a running process what starts it again where no installed
    // application stands for its identifier: the process's command line. False when nothing
    // would start it (such an item would never open).
    static bool keepStartCommand(Workspace& workspace, ProjectItem& item, int pid);

    // The visible windows of one running application, in the inventory's order.
    std::vector<LiveWindow> appWindows(const RunningApplication& app);
    // The windows among these on the desktop shown now.
    std::vector<LiveWindow> onCurrentDesktop(std::vector<LiveWindow> windows);

    // ---- State ----
    const std::optional<Project>& project() const { return project_; }
    const std::deque<ProjectItem>& queue() const { return queue_; }
    int placed() const { return placed_; }
    const std::vector<std::string>& skipped() const { return skipped_; }
    // What the latest finished run could not open, whole (for the Diagnostics menu, which
    // keeps it after the toast is gone); none when everything opened.
    const std::optional<std::string>& lastFailure() const { return lastFailure_; }
    const CancellableHandle& timer() const { return timer_; }

private:
    std::optional<RunningApplication> firstRunning(const std::string& bundleID);
    // What a workspace request's completion runs: on the main loop, while this runner lives.
    OpenCompletion onMainLoop(std::function<void(ProjectRunner&, std::optional<RunningApplication>)> then);
    // Runs the block on the main loop after the delay, while this runner lives.
    void after(double seconds, std::function<void(ProjectRunner&)> block);
    void stopTimer();

    AppModel& model_;
    std::deque<ProjectItem> queue_;
    std::optional<Project> project_;
    int placed_ = 0;
    std::vector<std::string> skipped_;
    // The skipped names as the final text shows them.
    std::vector<std::string> shownSkipped_;
    std::optional<std::string> lastFailure_;
    CancellableHandle timer_;
    std::shared_ptr<ProjectRunner*> self_ = std::make_shared<ProjectRunner*>(this);
};

} // namespace qb
