#include "Quorbelle/Projects/ProjectRunner.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/Browsers.h"
#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"
#include "WindowCore/WebAddress.h"
#include "Platform/WindowServer.h"
#include "WindowCore/ShownName.h"
#include "WindowCore/StoredApplication.h"

#include <algorithm>
#include <filesystem>

namespace qb {

namespace {

// The address as the text of a script string literal: a double quote is written "%22",
// which a web address reads the same, and a backslash is escaped, so that the address
// reaches the browser exactly as it was written and can never end the literal early.
std::string scriptLiteralText(const std::string& url) {
    std::string out;
    for (char c : url) {
        if (c == '"') out += "%22";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

} // namespace

ProjectRunner::ProjectRunner(AppModel& model) : model_(model) {}

ProjectRunner::~ProjectRunner() { stopTimer(); }

void ProjectRunner::stopTimer() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void ProjectRunner::after(double seconds, std::function<void(ProjectRunner&)> block) {
    std::weak_ptr<ProjectRunner*> weak = self_;
    model_.services().runLoop->asyncAfter(seconds, [weak, block = std::move(block)] {
        if (auto self = weak.lock()) block(**self);
    });
}

OpenCompletion ProjectRunner::onMainLoop(std::function<void(ProjectRunner&, std::optional<RunningApplication>)> then) {
    std::weak_ptr<ProjectRunner*> weak = self_;
    std::weak_ptr<RunLoop> weakLoop = model_.services().runLoop;
    // The workspace may complete on any thread: only hand the answer to the main loop.
    return [weak, weakLoop, then = std::move(then)](std::optional<RunningApplication> app) {
        auto loop = weakLoop.lock();
        if (!loop) return;
        loop->async([weak, then, app = std::move(app)] {
            if (auto self = weak.lock()) then(**self, app);
        });
    };
}

void ProjectRunner::run(const Project& project) {
    if (!model_.isTrusted) {
        model_.onboarding().show();
        return;
    }
    if (project_) {
        model_.lastResult = "Already opening " + isolatedName(project_->name);
        return;
    }
    project_ = project;
    queue_.assign(project.items.begin(), project.items.end());
    placed_ = 0;
    skipped_.clear();
    shownSkipped_.clear();
    log::info(format("project: opening %s (%ld items)", project.name.c_str(), long(project.items.size())));
    next();
}

void ProjectRunner::next() {
    if (!project_) return;
    if (queue_.empty()) {
        finish();
        return;
    }
    ProjectItem item = queue_.front();
    queue_.pop_front();
    size_t total = project_->items.size();
    model_.lastResult = "Opening " + isolatedName(project_->name) + ": " + std::to_string(total - queue_.size()) + " of " +
                        std::to_string(total);
    openItem(item);
}

void ProjectRunner::finish() {
    if (!project_) return;
    std::string text = "Opened " + isolatedName(project_->name) + " · " + std::to_string(placed_) + " placed";
    lastFailure_.reset();
    if (!skipped_.empty()) {
        std::string failed = "couldn’t open ";
        for (size_t i = 0; i < shownSkipped_.size(); ++i) failed += (i ? ", " : "") + shownSkipped_[i];
        text += " · " + failed;
        lastFailure_ = isolatedName(project_->name) + ": " + failed;
    }
    model_.lastResult = text;
    log::info(format("project: done %s placed=%ld skipped=%s", project_->name.c_str(), long(placed_),
                     quotedList(skipped_).c_str()));
    project_.reset();
}

std::optional<RunningApplication> ProjectRunner::firstRunning(const std::string& bundleID) {
    for (const auto& app : model_.services().workspace->runningApplications())
        if (!app.isTerminated && app.bundleIdentifier == bundleID) return app;
    return std::nullopt;
}

bool ProjectRunner::keepStartCommand(Workspace& workspace, ProjectItem& item, int pid) {
    if (workspace.applicationLocation(item.bundleID)) return true;
    auto command = workspace.startCommand(pid);
    if (!command || command->empty()) return false;
    item.command = std::move(*command);
    return true;
}

std::vector<LiveWindow> ProjectRunner::appWindows(const RunningApplication& app) {
    auto windows = WindowInventory::windows(
        model_.services().accessibility,
        {{app.pid, app.bundleIdentifier.value_or(""), app.localizedName.value_or("")}});
    std::erase_if(windows, [](const LiveWindow& w) { return w.descriptor.isMinimized; });
    return windows;
}

std::vector<LiveWindow> ProjectRunner::onCurrentDesktop(std::vector<LiveWindow> windows) {
    // The window server lists the windows of the desktop shown now (and those on all); without
    // its answer every window is taken as shown.
    const auto& server = model_.services().windowServer;
    const auto listed = server ? server->onScreenWindows() : std::nullopt;
    if (!listed) return windows;
    std::erase_if(windows, [&](const LiveWindow& w) {
        auto number = w.window->windowNumber();
        return !number || std::none_of(listed->begin(), listed->end(),
                                       [&](const WindowListEntry& e) { return e.windowNumber == number; });
    });
    return windows;
}

void ProjectRunner::openItem(const ProjectItem& item) {
    auto& workspace = *model_.services().workspace;
    // An item stored under what its application was known by before starts that application.
    const std::string bundleID = model_.services().applications
                                     ? storedapp::currentBundleID(*model_.services().applications, item.bundleID)
                                     : item.bundleID;
    // 1. A program no installed application stands for starts from its command line.
    auto location = workspace.applicationLocation(bundleID);
    OpenConfiguration started;
    if (!location && item.kind == ProjectItem::Kind::app && item.command && !item.command->empty()) {
        location = std::filesystem::path(item.command->front());
        started.arguments.assign(item.command->begin() + 1, item.command->end());
    }
    if (!location) {
        skip(item, item.appName + " is not installed");
        return;
    }
    // 2.
    auto running = firstRunning(bundleID);
    std::vector<LiveWindow> before = running ? appWindows(*running) : std::vector<LiveWindow>{};
    auto waitWithReported = onMainLoop([item, before](ProjectRunner& r, std::optional<RunningApplication> app) {
        r.waitForWindow(item, app, before);
    });

    // 3.
    switch (item.kind) {
    case ProjectItem::Kind::app: {
        if (running) {
            // Only a window the user sees counts as open: one on another desktop stays there,
            // and the application is started instead.
            const std::vector<LiveWindow> shown = onCurrentDesktop(before);
            std::shared_ptr<AXWindow> window = AXWindow::focusedStandard(model_.services().accessibility, running->pid);
            if (window && std::none_of(shown.begin(), shown.end(), [&](const LiveWindow& w) { return w.window->isSame(*window); }))
                window = nullptr;
            if (!window && !shown.empty()) window = shown.front().window;
            if (window) {
                workspace.activate(running->pid);
                place(item, window, *running);
                return;
            }
        }
        workspace.openApplication(*location, started, std::move(waitWithReported));
        return;
    }
    case ProjectItem::Kind::file: {
        auto file = item.fileURL(*model_.services().bookmarks);
        if (!file || !model_.services().fileSystem->fileExists(*file)) {
            skip(item, item.displayName() + " was not found");
            return;
        }
        workspace.openFile(*file, *location, OpenConfiguration{}, std::move(waitWithReported));
        return;
    }
    case ProjectItem::Kind::url: {
        // The same check as when the page was added: http or https with a host. A file
        // edited by hand may hold "javascript:…", "file:…" or another program's scheme,
        // which no page item opens.
        const auto checked = item.url ? WebAddress::checkPage(*item.url) : WebAddress::PageCheck{};
        if (!checked.address) {
            const char* note = !item.url ? ""
                               : checked.problem == WebAddress::PageProblem::notWeb ? kNotAWebScheme
                                                                                    : kNotAPageAddress;
            skip(item, "bad address", note);
            return;
        }
        const std::string& url = *checked.address;
        if (auto arguments = Browsers::launchArguments(item.bundleID, url, item.browserProfile)) {
            // A browser that runs takes the arguments only through a new instance, which
            // hands them to the one that runs; the window is watched there.
            OpenConfiguration configuration{*arguments, running.has_value()};
            workspace.openApplication(
                *location, configuration,
                onMainLoop([item, before, bundleID](ProjectRunner& r, std::optional<RunningApplication>) {
                    r.waitForWindow(item, r.firstRunning(bundleID), before);
                }));
            return;
        }
        if (item.bundleID == kSafari && safariNewWindow(url)) {
            auto safari = firstRunning(kSafari);
            if (safari) workspace.activate(safari->pid);
            waitForWindow(item, safari, before);
            return;
        }
        workspace.openAddress(url, *location, OpenConfiguration{}, std::move(waitWithReported));
        return;
    }
    }
}

void ProjectRunner::skip(const ProjectItem& item, const std::string& reason, const std::string& shownNote) {
    std::string name = item.displayName();
    log::info(format("project: skipped %s: %s", name.c_str(), reason.c_str()));
    skipped_.push_back(name);
    shownSkipped_.push_back(isolatedName(name) + shownNote);
    next();
}

void ProjectRunner::waitForWindow(const ProjectItem& item, const std::optional<RunningApplication>& app,
                                  const std::vector<LiveWindow>& before) {
    if (!app) {
        skip(item, item.appName + " did not open");
        return;
    }
    auto& loop = *model_.services().runLoop;
    Date deadline = loop.now().addingTimeInterval(kWindowWait);
    stopTimer();
    std::weak_ptr<ProjectRunner*> weak = self_;
    RunningApplication watched = *app;
    timer_ = loop.scheduleRepeating(kPollInterval, 0, [weak, item, watched, before, deadline] {
        if (auto self = weak.lock()) (*self)->poll(item, watched, before, deadline);
    });
}

void ProjectRunner::poll(const ProjectItem& item, const RunningApplication& app, const std::vector<LiveWindow>& before,
                         Date deadline) {
    auto now = appWindows(app);
    std::vector<std::shared_ptr<AXWindow>> fresh;
    for (const auto& w : now) {
        bool existed = false;
        for (const auto& old : before) existed = existed || w.window->isSame(*old.window);
        if (!existed) fresh.push_back(w.window);
    }

    // An older window is taken only when it surely shows this document: a window of the
    // same application whose title merely contains the name ("Budget" in "Budget 2023") may
    // be another document altogether.
    const bool lastPoll = model_.services().runLoop->now() > deadline;
    std::shared_ptr<AXWindow> chosen;
    auto hint = item.titleHint();
    auto& text = *model_.services().text;
    const std::string lowered = hint ? text.lowercased(*hint) : std::string();
    auto titled = [&](const std::shared_ptr<AXWindow>& w) {
        return hint && text.lowercased(w->title().value_or("")).find(lowered) != std::string::npos;
    };
    // 1. A new window with the document's name in its title.
    for (const auto& w : fresh)
        if (!chosen && titled(w)) chosen = w;
    // Whether the window's document is this very file; none when the window names no file.
    const auto file = item.kind == ProjectItem::Kind::file ? item.fileURL(*model_.services().bookmarks) : std::nullopt;
    auto sameDocument = [&](const std::shared_ptr<AXWindow>& w) -> std::optional<bool> {
        auto document = file ? w->documentURL() : std::nullopt;
        auto path = document ? WebAddress::filePath(*document) : std::nullopt;
        if (!path) return std::nullopt;
        return std::filesystem::path(*path).lexically_normal() == file->lexically_normal();
    };
    // 2. Any window whose document is this very file.
    for (const auto& w : now)
        if (!chosen && sameDocument(w.window) == true) chosen = w.window;
    // 3. The first new window.
    if (!chosen && !fresh.empty()) chosen = fresh.front();
    if (!chosen && item.kind == ProjectItem::Kind::app && before.empty())
        chosen = AXWindow::focusedStandard(model_.services().accessibility, app.pid);
    // 4. Once no new window came in the whole wait: an older one with the name in its title
    // (the document was open already and its application only brought it forward), unless
    // it names another file.
    if (!chosen && lastPoll)
        for (const auto& w : now)
            if (!chosen && titled(w.window) && sameDocument(w.window) != false) chosen = w.window;

    if (chosen && chosen->frame()) {
        stopTimer();
        after(kPlaceDelay, [item, chosen, app](ProjectRunner& r) { r.place(item, chosen, app); });
        return;
    }
    if (lastPoll) {
        stopTimer();
        skip(item, item.displayName() + " showed no window");
    }
}

void ProjectRunner::place(const ProjectItem& item, const std::shared_ptr<AXWindow>& window,
                          const RunningApplication& app) {
    if (auto target = item.placement.frame(model_.displays)) {
        ++placed_;
        // The next item waits for this move to end: its window must not open into an animation.
        std::weak_ptr<ProjectRunner*> weak = self_;
        model_.applyMoves({{window, app, target->frame}}, "Project", [weak] {
            if (auto self = weak.lock()) (*self)->after(kNextDelay, [](ProjectRunner& r) { r.next(); });
        });
        return;
    }
    after(kNextDelay, [](ProjectRunner& r) { r.next(); });
}

bool ProjectRunner::safariNewWindow(const std::string& url) {
    std::string source = "tell application \"Safari\" to make new document with properties {URL:\"" +
                         scriptLiteralText(url) + "\"}";
    ScriptRun run = model_.services().scripting->run(source);
    switch (run.kind) {
    case ScriptRun::Kind::result: return true;
    case ScriptRun::Kind::error:
        log::info("project: Safari new window failed " + run.error->description());
        return false;
    case ScriptRun::Kind::notCreated:
        // Nothing reached Safari: counting it as done would only wait for a window that
        // never comes. The address then opens through the workspace.
        return false;
    }
    return false;
}

} // namespace qb
