// The simulated workspace's open requests: installed applications start, activate and open
// their windows the way launched applications do, a while after they were asked.
#include "Platform/Sim/SimWorkspace.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace qb {

namespace {

// A file URL of the path, with every byte outside the unreserved and path characters
// percent-encoded.
std::string fileURL(const std::filesystem::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path.string()) {
        bool plain = std::isalnum(c) || std::string_view("-._~/!$&'()*+,;=:@").find(char(c)) != std::string_view::npos;
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

SimWindow plainWindow(const SimInstalledApplication& app, std::string title) {
    SimWindow w;
    w.title = std::move(title);
    w.frame = app.windowFrame;
    w.children = SimWindow::titleBar(app.windowFrame.width());
    return w;
}

} // namespace

void SimWorkspace::connectDesktop(std::shared_ptr<RunLoop> loop, std::shared_ptr<SimAccessibility> accessibility) {
    std::lock_guard lock(mutex_);
    loop_ = loop;
    openQueue_ = loop ? loop->makeSerialQueue("sim.workspace.open") : nullptr;
    ax_ = std::move(accessibility);
}

void SimWorkspace::install(SimInstalledApplication app) {
    std::lock_guard lock(mutex_);
    installed_[app.bundleID] = std::move(app);
}

void SimWorkspace::uninstall(const std::string& bundleID) {
    std::lock_guard lock(mutex_);
    installed_.erase(bundleID);
}

std::optional<SimInstalledApplication> SimWorkspace::installed(const std::string& bundleID) const {
    std::lock_guard lock(mutex_);
    auto it = installed_.find(bundleID);
    if (it == installed_.end()) return std::nullopt;
    return it->second;
}

void SimWorkspace::setPageTitle(const std::string& address, std::string title) {
    std::lock_guard lock(mutex_);
    pageTitles_[address] = std::move(title);
}

std::string SimWorkspace::pageTitle(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto it = pageTitles_.find(address);
    return it == pageTitles_.end() ? address : it->second;
}

std::vector<SimOpenRequest> SimWorkspace::openRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<std::filesystem::path> SimWorkspace::applicationLocation(const std::string& bundleID) {
    auto app = installed(bundleID);
    if (!app || app->programOnly) return std::nullopt;
    return app->location;
}

void SimWorkspace::setStartCommand(int pid, std::vector<std::string> command) {
    std::lock_guard lock(mutex_);
    startCommands_[pid] = std::move(command);
}

std::optional<std::vector<std::string>> SimWorkspace::startCommand(int pid) {
    std::lock_guard lock(mutex_);
    auto it = startCommands_.find(pid);
    if (it == startCommands_.end()) return std::nullopt;
    return it->second;
}

std::optional<SimInstalledApplication> SimWorkspace::installedAt(const std::filesystem::path& location) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, app] : installed_)
        if (app.location == location) return app;
    return std::nullopt;
}

std::optional<RunningApplication> SimWorkspace::firstRunning(const std::string& bundleID) const {
    std::lock_guard lock(mutex_);
    for (const auto& a : apps_)
        if (a.bundleIdentifier == bundleID) return a;
    return std::nullopt;
}

std::optional<RunningApplication> SimWorkspace::start(const SimInstalledApplication& app) {
    if (app.failsToLaunch || !ax_) return std::nullopt;
    int pid;
    {
        std::lock_guard lock(mutex_);
        auto used = [&](int p) {
            auto same = [p](const RunningApplication& a) { return a.pid == p; };
            return p == currentPid_ || std::any_of(apps_.begin(), apps_.end(), same) ||
                   std::any_of(terminated_.begin(), terminated_.end(), same);
        };
        while (used(nextPid_)) ++nextPid_;
        pid = nextPid_++;
    }
    ax_->addApplication(pid);
    launch(RunningApplication{pid, app.bundleID, app.name});
    activate(pid);
    return application(pid);
}

std::optional<RunningApplication> SimWorkspace::runningOrStarted(const SimInstalledApplication& app) {
    if (auto running = firstRunning(app.bundleID)) {
        activate(running->pid);
        return application(running->pid);
    }
    return start(app);
}

void SimWorkspace::openWindow(const SimInstalledApplication& app, int pid, SimWindow window) {
    if (!app.windowAfterPolls || !ax_) return;
    // Each further window opens a little lower and to the right, as new windows cascade.
    size_t count = 0;
    for (const auto& listed : ax_->listWindows()) count += listed.pid == pid;
    window.frame.origin.x += 24.0 * double(count);
    window.frame.origin.y += 24.0 * double(count);
    ax_->addWindowAfterListings(pid, std::move(window), *app.windowAfterPolls);
}

SimWindow SimWorkspace::pageWindow(const SimInstalledApplication& app, const std::string& address) const {
    std::string title = pageTitle(address);
    SimWindow w = plainWindow(app, title);
    w.page = SimPage{title, address};
    return w;
}

std::optional<RunningApplication> SimWorkspace::showAddress(const std::string& bundleID, const std::string& address,
                                                            bool newWindow) {
    auto app = installed(bundleID);
    if (!app || !ax_) return std::nullopt;
    auto running = firstRunning(bundleID);
    if (!running) {
        auto started = start(*app);
        if (started) openWindow(*app, started->pid, pageWindow(*app, address));
        return started;
    }
    activate(running->pid);
    std::optional<SimWindowID> front;
    for (const auto& listed : ax_->listWindows())
        if (listed.pid == running->pid) {
            front = listed.id;
            break;
        }
    if (!newWindow && app->opensTabs && front) {
        // The new tab comes to the front of that window: the window now shows its page.
        std::string title = pageTitle(address);
        ax_->updateWindow(*front, [&](SimWindow& w) {
            w.title = title;
            w.page = SimPage{title, address};
        });
    } else {
        openWindow(*app, running->pid, pageWindow(*app, address));
    }
    return application(running->pid);
}

void SimWorkspace::request(SimOpenRequest request, std::function<std::optional<RunningApplication>()> work,
                           OpenCompletion completion) {
    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
        loop = loop_.lock();
        queue = openQueue_;
    }
    if (!loop || !queue) {
        // Not connected to a desktop: nothing could ever start.
        if (completion) completion(std::nullopt);
        return;
    }
    std::weak_ptr<SimWorkspace*> weak = self_;
    loop->async([weak, work = std::move(work), completion = std::move(completion), queue] {
        std::optional<RunningApplication> app;
        if (auto alive = weak.lock()) app = work();
        queue->async([completion, app] {
            if (completion) completion(app);
        });
    });
}

void SimWorkspace::openApplication(const std::filesystem::path& location, const OpenConfiguration& configuration,
                                   OpenCompletion completion) {
    request({SimOpenRequest::Kind::application, "", location, configuration},
            [this, location, configuration]() -> std::optional<RunningApplication> {
                auto app = installedAt(location);
                if (!app) return std::nullopt;
                // The address among the arguments, as browsers take it: the first that is no switch.
                std::optional<std::string> address;
                for (const auto& a : configuration.arguments)
                    if (!a.empty() && a[0] != '-') {
                        address = a;
                        break;
                    }
                auto running = firstRunning(app->bundleID);
                if (!running) {
                    auto started = start(*app);
                    if (started)
                        openWindow(*app, started->pid,
                                   address ? pageWindow(*app, *address) : plainWindow(*app, app->name));
                    return started;
                }
                // A new instance of a browser hands its address to the one that runs; an
                // application asked again opens a window only when it shows none.
                if (configuration.createsNewApplicationInstance && address)
                    return showAddress(app->bundleID, *address, false);
                activate(running->pid);
                bool hasWindow = ax_->pendingWindowCount(running->pid) > 0;
                for (const auto& listed : ax_->listWindows()) hasWindow = hasWindow || listed.pid == running->pid;
                if (!hasWindow) openWindow(*app, running->pid, plainWindow(*app, app->name));
                return application(running->pid);
            },
            std::move(completion));
}

void SimWorkspace::openFile(const std::filesystem::path& file, const std::filesystem::path& application,
                            const OpenConfiguration& configuration, OpenCompletion completion) {
    request({SimOpenRequest::Kind::file, file.string(), application, configuration},
            [this, file, application]() -> std::optional<RunningApplication> {
                auto app = installedAt(application);
                if (!app) return std::nullopt;
                auto running = runningOrStarted(*app);
                if (!running) return std::nullopt;
                SimWindow w = plainWindow(*app, file.filename().string());
                w.document = fileURL(file);
                openWindow(*app, running->pid, std::move(w));
                return running;
            },
            std::move(completion));
}

void SimWorkspace::openAddress(const std::string& address, const std::filesystem::path& application,
                               const OpenConfiguration& configuration, OpenCompletion completion) {
    request({SimOpenRequest::Kind::address, address, application, configuration},
            [this, address, application]() -> std::optional<RunningApplication> {
                auto app = installedAt(application);
                if (!app) return std::nullopt;
                return showAddress(app->bundleID, address, false);
            },
            std::move(completion));
}

} // namespace qb
