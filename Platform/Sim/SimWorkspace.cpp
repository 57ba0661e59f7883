#include "Platform/Sim/SimWorkspace.h"

#include <algorithm>

namespace qb {

void SimWorkspace::addApplication(RunningApplication app) {
    std::lock_guard lock(mutex_);
    std::erase_if(apps_, [&](const RunningApplication& a) { return a.pid == app.pid; });
    std::erase_if(terminated_, [&](const RunningApplication& a) { return a.pid == app.pid; });
    app.isTerminated = false;
    if (app.isActive)
        for (auto& a : apps_) a.isActive = false;
    apps_.push_back(std::move(app));
}

void SimWorkspace::launch(RunningApplication app) {
    addApplication(app);
    auto posted = application(app.pid);
    if (posted) launched_.post(*posted);
}

bool SimWorkspace::removeApplication(int pid) {
    std::lock_guard lock(mutex_);
    return std::erase_if(apps_, [&](const RunningApplication& a) { return a.pid == pid; }) > 0;
}

bool SimWorkspace::terminate(int pid) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(apps_.begin(), apps_.end(), [&](const RunningApplication& a) { return a.pid == pid; });
    if (it == apps_.end()) return false;
    RunningApplication gone = *it;
    gone.isTerminated = true;
    gone.isActive = false;
    terminated_.push_back(gone);
    apps_.erase(it);
    return true;
}

bool SimWorkspace::makeActive(int pid) {
    bool found = false;
    for (auto& a : apps_) found = found || a.pid == pid;
    if (!found) return false;
    for (auto& a : apps_) a.isActive = a.pid == pid;
    return true;
}

bool SimWorkspace::activate(int pid) {
    std::optional<RunningApplication> app;
    {
        std::lock_guard lock(mutex_);
        if (!makeActive(pid)) return false;
    }
    app = application(pid);
    if (app) activated_.post(*app);
    return true;
}

bool SimWorkspace::isCurrentApplicationActive() {
    std::lock_guard lock(mutex_);
    for (auto& a : apps_)
        if (a.isActive) return a.pid == currentPid_;
    return false;
}

bool SimWorkspace::setFrontmost(int pid) {
    std::lock_guard lock(mutex_);
    return makeActive(pid);
}

void SimWorkspace::setCurrentProcessIdentifier(int pid) {
    std::lock_guard lock(mutex_);
    currentPid_ = pid;
}

void SimWorkspace::post(WorkspaceEvent event) {
    ObserverList<>* observers;
    {
        std::lock_guard lock(mutex_);
        observers = &events_[event];
    }
    observers->post();
}

std::vector<RunningApplication> SimWorkspace::terminatedApplications() const {
    std::lock_guard lock(mutex_);
    return terminated_;
}

std::vector<RunningApplication> SimWorkspace::runningApplications() {
    std::lock_guard lock(mutex_);
    return apps_;
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() {
    std::lock_guard lock(mutex_);
    for (auto& a : apps_)
        if (a.isActive) return a;
    return std::nullopt;
}

std::optional<RunningApplication> SimWorkspace::application(int pid) {
    std::lock_guard lock(mutex_);
    for (auto& a : apps_)
        if (a.pid == pid) return a;
    for (auto& a : terminated_)
        if (a.pid == pid) return a;
    return std::nullopt;
}

int SimWorkspace::currentProcessIdentifier() {
    std::lock_guard lock(mutex_);
    return currentPid_;
}

SubscriptionToken SimWorkspace::observe(WorkspaceEvent event, std::function<void()> handler) {
    ObserverList<>* observers;
    {
        std::lock_guard lock(mutex_);
        observers = &events_[event];  // std::map nodes stay put
    }
    return observers->add(std::move(handler));
}

SubscriptionToken SimWorkspace::observeDidLaunchApplication(std::function<void(const RunningApplication&)> handler) {
    return launched_.add(std::move(handler));
}

SubscriptionToken SimWorkspace::observeDidActivateApplication(
    std::function<void(const RunningApplication&)> handler) {
    return activated_.add(std::move(handler));
}

} // namespace qb
