#include "Platform/X11/X11Workspace.h"

#include "Platform/Linux/LinuxApplicationLocator.h"
#include "Platform/Linux/LinuxProcesses.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unistd.h>

namespace qb {

namespace {
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

X11Workspace::X11Workspace(std::shared_ptr<X11Clients> clients, int currentPid)
    : clients_(std::move(clients)), currentPid_(currentPid) {
    for (const auto& app : runningApplications()) running_.insert(app.pid);
    if (auto active = clients_->front().window()) activePid_ = clients_->pid(*active);
    listToken_ = clients_->observeClientList([this](const X11Clients::ListChange& c) { clientsChanged(c); });
    activeToken_ = clients_->front().observe([this](std::optional<xcb_window_t> w) { activeChanged(w); });
    destroyToken_ = clients_->connection().onEventRead([this](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) != XCB_DESTROY_NOTIFY) return;
        std::lock_guard lock(goneMutex_);
        gone_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window);
    });
}

bool X11Workspace::fromThisMachine(xcb_window_t window) {
    // A client that does not say where it runs is taken as local, as the window manager does.
    auto machine = clients_->clientMachine(window);
    if (!machine) return true;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return false;
    return *machine == host;
}

X11Workspace::Identity X11Workspace::identify(int pid, xcb_window_t window, const std::string& windowClass) {
    const std::optional<std::string> applicationID = clients_->applicationID(window);
    const std::string instance = clients_->windowInstance(window).value_or("");
    auto entries = desktop::catalog();
    {
        std::lock_guard lock(identitiesMutex_);
        auto it = identities_.find(pid);
        if (it != identities_.end() && it->second.generation == entries->generation && it->second.instance == instance &&
            it->second.windowClass == windowClass && it->second.applicationID == applicationID)
            return it->second;
    }
    desktop::ProgramFacts program{applicationID, instance, windowClass, std::nullopt, {}};
    if (fromThisMachine(window)) {
        program.executable = process::executable(pid);
        program.commandLine = process::commandLine(pid);
    }
    Identity identity{instance, windowClass, applicationID, entries->generation, windowClass, windowClass};
    if (auto i = desktop::entryForProgram(entries->entries, program); i && entries->entries[*i].facts.id) {
        const auto& facts = entries->entries[*i].facts;
        identity.bundleID = *facts.id;
        identity.name = facts.name.value_or(windowClass);
    }
    std::lock_guard lock(identitiesMutex_);
    return identities_[pid] = std::move(identity);
}

std::optional<RunningApplication> X11Workspace::describe(int pid, const std::vector<xcb_window_t>& windows,
                                                         std::optional<int> activePid) {
    if (windows.empty()) return std::nullopt;
    RunningApplication app;
    app.pid = pid;
    // A process with only docks or desktop windows is not one the user works in.
    app.activationPolicy = ActivationPolicy::accessory;
    for (xcb_window_t w : windows) {
        if (!app.bundleIdentifier) {
            if (auto windowClass = clients_->windowClass(w)) {
                const Identity identity = identify(pid, w, *windowClass);
                app.bundleIdentifier = identity.bundleID;
                app.localizedName = identity.name;
            }
        }
        X11WindowType type = clients_->type(w);
        if (type != X11WindowType::dock && type != X11WindowType::desktop) app.activationPolicy = ActivationPolicy::regular;
    }
    app.isActive = activePid == pid;
    return app;
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    // Processes in the order their first window was mapped.
    std::vector<int> order;
    std::map<int, std::vector<xcb_window_t>> windows;
    for (xcb_window_t w : clients_->clientList().value_or(std::vector<xcb_window_t>{})) {
        auto pid = clients_->pid(w);
        if (!pid) continue;
        if (!windows.count(*pid)) order.push_back(*pid);
        windows[*pid].push_back(w);
    }
    std::optional<int> activePid;
    if (auto active = clients_->front().window()) activePid = clients_->pid(*active);
    std::vector<RunningApplication> out;
    for (int pid : order)
        if (auto app = describe(pid, windows[pid], activePid)) out.push_back(std::move(*app));
    return out;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    auto active = clients_->front().window();
    if (!active) return std::nullopt;
    auto pid = clients_->pid(*active);
    if (!pid) return std::nullopt;
    return application(*pid);
}

std::optional<RunningApplication> X11Workspace::application(int pid) {
    std::optional<int> activePid;
    if (auto active = clients_->front().window()) activePid = clients_->pid(*active);
    return describe(pid, clients_->windowsOf(pid), activePid);
}

bool X11Workspace::activate(int pid) {
    auto window = clients_->front().windowOf(pid);
    if (!window) {
        auto all = clients_->windowsOf(pid);
        if (all.empty()) return false;
        window = all.front();  // every window minimized: the first comes back
    }
    X11Connection& c = clients_->connection();
    xcb_ewmh_request_change_active_window(c.ewmh(), c.screenNumber(), *window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    c.flush();
    return true;
}

bool X11Workspace::isCurrentApplicationActive() {
    auto active = clients_->front().window();
    return active && clients_->pid(*active) == currentPid_;
}

SubscriptionToken X11Workspace::observe(WorkspaceEvent event, std::function<void()> handler) {
    return events_[event].add(std::move(handler));
}

SubscriptionToken X11Workspace::observeDidLaunchApplication(std::function<void(const RunningApplication&)> handler) {
    return launched_.add(std::move(handler));
}

SubscriptionToken X11Workspace::observeDidActivateApplication(
    std::function<void(const RunningApplication&)> handler) {
    return activated_.add(std::move(handler));
}

void X11Workspace::clientsChanged(const X11Clients::ListChange& change) {
    std::set<int> now;
    for (const auto& app : runningApplications()) now.insert(app.pid);
    std::set<int> returning;
    {
        std::lock_guard lock(goneMutex_);
        for (const auto& [w, pid] : change.removed)
            if (pid) gone_[w] = *pid;
        for (xcb_window_t w : change.added) {
            auto it = gone_.find(w);
            if (it == gone_.end()) continue;
            if (clients_->pid(w) == it->second) returning.insert(it->second);
            gone_.erase(it);
        }
        // Bounded: a window whose destruction was missed must not be kept for ever.
        constexpr size_t kGoneKept = 1024;
        while (gone_.size() > kGoneKept) gone_.erase(gone_.begin());
    }
    std::vector<int> launched;
    for (xcb_window_t w : change.added) {
        auto pid = clients_->pid(w);
        if (pid && now.count(*pid) && !running_.count(*pid) && !returning.count(*pid) &&
            std::find(launched.begin(), launched.end(), *pid) == launched.end())
            launched.push_back(*pid);
    }
    {
        std::lock_guard lock(identitiesMutex_);
        std::erase_if(identities_, [&](const auto& known) { return !now.count(known.first); });
    }
    running_ = std::move(now);
    // A started program is there once a window of its own process, or of its class, is.
    for (xcb_window_t w : change.added) {
        auto pid = clients_->pid(w);
        auto windowClass = clients_->windowClass(w);
        std::optional<std::string> bundleID;
        if (pid)
            if (auto app = application(*pid)) bundleID = app->bundleIdentifier;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if ((pid && *pid == it->pid) || (windowClass && lower(*windowClass) == it->windowClass) ||
                (bundleID && bundleID == it->bundleID)) {
                PendingLaunch done = std::move(*it);
                it = pending_.erase(it);
                if (done.timeout) done.timeout->cancel();
                complete(std::move(done.completion), pid ? application(*pid) : std::nullopt);
            } else {
                ++it;
            }
        }
    }
    for (int pid : launched)
        if (auto app = application(pid)) launched_.post(*app);
}

void X11Workspace::activeChanged(std::optional<xcb_window_t> window) {
    std::optional<int> pid = window ? clients_->pid(*window) : std::nullopt;
    if (pid == activePid_) return;
    // Moving the focus between two windows of one application, the window manager may hear
    // the old window lose it before the new one has it and say for a moment that none is
    // active. The keyboard stayed with the application: that is no new activation after.
    if (!pid && activePid_ && holdsInputFocus(*activePid_)) return;
    activePid_ = pid;
    if (!pid) return;  // nothing active (the desktop was clicked): the next activation counts
    if (auto app = application(*pid)) activated_.post(*app);
}

bool X11Workspace::holdsInputFocus(int pid) {
    X11Connection& c = clients_->connection();
    auto* reply = xcb_get_input_focus_reply(c.xcb(), xcb_get_input_focus(c.xcb()), nullptr);
    xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
    std::free(reply);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == c.root()) return false;
    return clients_->pid(focus) == pid;
}

std::optional<std::filesystem::path> X11Workspace::applicationLocation(const std::string& bundleID) {
    auto location = LinuxApplicationLocator().location(bundleID);
    if (!location) return std::nullopt;
    return std::filesystem::path(*location);
}

std::optional<std::vector<std::string>> X11Workspace::startCommand(int pid) {
    auto windows = clients_->windowsOf(pid);
    if (windows.empty() || !fromThisMachine(windows.front())) return std::nullopt;
    auto arguments = process::commandLine(pid);
    if (arguments.empty()) return std::nullopt;
    auto program = process::programPath(arguments.front());
    if (!program) return std::nullopt;
    arguments.front() = *program;
    return arguments;
}

std::optional<RunningApplication> X11Workspace::runningOf(const std::optional<std::string>& bundleID,
                                                          const std::string& lowerClass) {
    for (const auto& app : runningApplications())
        if (app.bundleIdentifier && (app.bundleIdentifier == bundleID || lower(*app.bundleIdentifier) == lowerClass))
            return app;
    return std::nullopt;
}

void X11Workspace::complete(OpenCompletion completion, std::optional<RunningApplication> app) {
    if (!completion) return;
    if (!runLoop_) {
        completion(std::move(app));
        return;
    }
    runLoop_->async([completion = std::move(completion), app = std::move(app)] { completion(app); });
}

void X11Workspace::launch(const std::filesystem::path& application, desktop::LaunchRequest request,
                          const OpenConfiguration& configuration, OpenCompletion completion, bool reuseRunning) {
    auto entryClass = desktop::launchWindowClass(application);
    if (!entryClass) {
        if (report_) report_("Could not start " + application.string() + ": no application the desktop would start there");
        return complete(std::move(completion), std::nullopt);
    }
    const std::string windowClass = lower(*entryClass);
    const auto bundleID = LinuxApplicationLocator().bundleIdentifier(application.string());
    if (reuseRunning && !configuration.createsNewApplicationInstance) {
        if (auto running = runningOf(bundleID, windowClass)) {
            activate(running->pid);
            return complete(std::move(completion), running);
        }
    }
    request.arguments = configuration.arguments;
    // Started programs show on the display managed here, whatever $DISPLAY says.
    request.environment.emplace_back("DISPLAY", clients_->connection().displayName());
    auto pid = desktop::launch(application, request);
    if (!pid && report_) report_(pid.error().description);
    if (!pid || !runLoop_) return complete(std::move(completion), std::nullopt);
    PendingLaunch launch{nextLaunch_++, *pid, windowClass, bundleID, std::move(completion), nullptr};
    uint64_t id = launch.id;
    launch.timeout = runLoop_->asyncAfter(kLaunchTimeout, [this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) launchTimedOut(id);
    });
    pending_.push_back(std::move(launch));
}

void X11Workspace::launchTimedOut(uint64_t id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingLaunch& p) { return p.id == id; });
    if (it == pending_.end()) return;
    PendingLaunch launch = std::move(*it);
    pending_.erase(it);
    complete(std::move(launch.completion), runningOf(launch.bundleID, launch.windowClass));
}

void X11Workspace::openApplication(const std::filesystem::path& location, const OpenConfiguration& configuration,
                                   OpenCompletion completion) {
    launch(location, desktop::LaunchRequest{}, configuration, std::move(completion), true);
}

void X11Workspace::openFile(const std::filesystem::path& file, const std::filesystem::path& application,
                            const OpenConfiguration& configuration, OpenCompletion completion) {
    desktop::LaunchRequest request;
    request.files = {file.string()};
    launch(application, std::move(request), configuration, std::move(completion), false);
}

void X11Workspace::openAddress(const std::string& address, const std::filesystem::path& application,
                               const OpenConfiguration& configuration, OpenCompletion completion) {
    desktop::LaunchRequest request;
    request.urls = {address};
    launch(application, std::move(request), configuration, std::move(completion), false);
}

} // namespace qb
