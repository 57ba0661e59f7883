#include "WindowCore/DisplayWatcher.h"

#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"

namespace qb {

DisplayWatcher::DisplayWatcher(std::shared_ptr<MonitorRegistry> registry, double settleDelay,
                               std::shared_ptr<RunLoop> runLoop, std::shared_ptr<DisplayServices> displayServices,
                               std::shared_ptr<Workspace> workspace)
    : registry_(std::move(registry)),
      settleDelay_(settleDelay),
      runLoop_(std::move(runLoop)),
      displayServices_(std::move(displayServices)),
      workspace_(std::move(workspace)),
      self_(std::make_shared<DisplayWatcher*>(this)) {}

DisplayWatcher::~DisplayWatcher() {
    self_.reset();
    if (pending_) pending_->cancel();
    observers_.clear();
}

void DisplayWatcher::start() {
    displays_ = registry_->resolve(DisplayProvider::displays(*displayServices_), runLoop_->now());

    MonitorChange initial;
    for (const auto& d : displays_) initial.added.push_back(d.monitorID);  // in display order
    logLine("start", initial);

    std::weak_ptr<DisplayWatcher*> weak = self_;
    auto onNotification = [weak] {
        if (auto self = weak.lock()) (*self)->burst();
    };
    observers_.push_back(displayServices_->observeScreenParameters(onNotification));
    observers_.push_back(workspace_->observe(WorkspaceEvent::didWake, onNotification));
}

void DisplayWatcher::burst() {
    if (!isSettling_) {
        isSettling_ = true;
        if (onBurstStart) {
            std::weak_ptr<DisplayWatcher*> alive = self_;
            auto hook = onBurstStart;  // the hook may replace itself
            hook();
            if (alive.expired()) return;  // the hook let go of the watcher
        }
    }
    if (pending_) pending_->cancel();
    std::weak_ptr<DisplayWatcher*> weak = self_;
    pending_ = runLoop_->asyncAfter(settleDelay_, [weak] {
        if (auto self = weak.lock()) (*self)->settle();
    });
}

void DisplayWatcher::settle() {
    if (pending_) {
        pending_->cancel();
        pending_.reset();
    }
    isSettling_ = false;

    auto fresh = registry_->resolve(DisplayProvider::displays(*displayServices_), runLoop_->now());
    auto change = MonitorChange::between(displays_, fresh);
    displays_ = std::move(fresh);

    if (!change.isEmpty()) logLine("change", change);

    if (onSettled) {
        auto hook = onSettled;
        hook(Event{displays_, MonitorConfiguration(displays_), change});
    }
}

void DisplayWatcher::logLine(const char* word, const MonitorChange& change) const {
    auto names = registry_->describe(MonitorConfiguration(displays_).monitorIDs);
    log::info(format("monitors %s: config=%s added=%s removed=%s reshaped=%s", word, names.c_str(),
                     quotedList(change.added).c_str(), quotedList(change.removed).c_str(),
                     quotedList(change.reshaped).c_str()));
}

} // namespace qb
