#include "WindowCore/WindowRestorer.h"

#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

std::vector<std::string> sortedMonitorIDs(const std::vector<Display>& displays) {
    std::vector<std::string> ids;
    ids.reserve(displays.size());
    for (const auto& d : displays) ids.push_back(d.monitorID);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<WindowDescriptor> descriptorsOf(const std::vector<LiveWindow>& windows) {
    std::vector<WindowDescriptor> out;
    out.reserve(windows.size());
    for (const auto& w : windows) out.push_back(w.descriptor);
    return out;
}

} // namespace

WindowRestorer::WindowRestorer(std::shared_ptr<DisplayWatcher> watcher, SnapshotStore store,
                               std::function<bool()> isTrusted, double interval, Services services)
    : watcher_(std::move(watcher)),
      store_(std::move(store)),
      isTrusted_(std::move(isTrusted)),
      interval_(interval),
      services_(std::move(services)),
      queue_(services_.runLoop->makeSerialQueue(kQueueLabel)),
      self_(std::make_shared<WindowRestorer*>(this)) {
    connectPolicy = [](const std::string&) { return ConnectPolicy::restoreLast; };
    pinnedSnapshot = [](const std::string&) { return std::optional<WindowSnapshot>(); };
}

WindowRestorer::~WindowRestorer() {
    self_.reset();
    if (timer_) timer_->cancel();
    for (auto& pass : pendingPasses_) pass->cancel();
    if (moveSnapshot_) moveSnapshot_->cancel();
    observers_.clear();
}

void WindowRestorer::start() {
    auto key = MonitorConfiguration(watcher_->displays()).key();
    if (auto newest = store_.latest(key)) {
        auto count = static_cast<int64_t>(newest->records.size());
        updateStatus([&](Status& s) { s.lastSnapshotAt = newest->takenAt; });
        updateStatus([&](Status& s) { s.windowsInSnapshot = count; });
    }

    std::weak_ptr<WindowRestorer*> weak = self_;
    timer_ = services_.runLoop->scheduleRepeating(interval_, kTimerTolerance, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });

    auto observe = [&](WorkspaceEvent event, void (WindowRestorer::*handler)()) {
        observers_.push_back(services_.workspace->observe(event, [weak, handler] {
            if (auto self = weak.lock()) ((*self)->*handler)();
        }));
    };
    observe(WorkspaceEvent::willSleep, &WindowRestorer::systemWillSleep);
    observe(WorkspaceEvent::didWake, &WindowRestorer::systemDidWake);
    observe(WorkspaceEvent::screensDidSleep, &WindowRestorer::displaysDidSleep);
    observe(WorkspaceEvent::screensDidWake, &WindowRestorer::displaysDidWake);

    tick();
}

void WindowRestorer::tick() {
    if (frozenAt_) {
        // Sleep, a restore in progress or a settling watcher hold the freeze without limit.
        if (asleep_ || restoreGeneration_ != 0 || watcher_->isSettling()) return;
        if (services_.runLoop->now().timeIntervalSince(*frozenAt_) > kFreezeTimeout) {
            log::info("restore: freeze timed out, resuming snapshots");
            unfreeze("freeze timeout");
        }
        return;
    }
    takeSnapshot("timer", false);
}

void WindowRestorer::freeze(const std::string& reason) {
    if (frozenAt_) return;  // keep the start of the first freeze
    Date now = services_.runLoop->now();
    // A snapshot recorded in the same instant (the one before sleep) was taken before the
    // freeze: begin the freeze just after it, so that restores bounded by the freeze find it.
    if (lastRecordedAt_ && now <= *lastRecordedAt_)
        now = Date{std::nextafter(lastRecordedAt_->secondsSince1970, HUGE_VAL)};
    frozenAt_ = now;
    updateStatus([](Status& s) { s.isFrozen = true; });
    log::info(format("restore: frozen (%s)", reason.c_str()));
}

void WindowRestorer::unfreeze(const std::string& reason) {
    frozenAt_.reset();
    restoreGeneration_ = 0;  // pending passes of a scheduled restore become stale
    updateStatus([](Status& s) { s.isFrozen = false; });
    takeSnapshot(reason, false);
}

void WindowRestorer::systemWillSleep() {
    // Forced, so that the newest state is recorded before the machine sleeps; it runs even
    // while a periodic inventory is in flight, whose result is then dropped.
    if (!frozenAt_) takeSnapshot("before sleep", true);
    store_.save();
    asleep_ = true;
    freeze(sleepingReason);
}

void WindowRestorer::systemDidWake() {
    asleep_ = false;
    scheduleRestore(wokeReason);
}

void WindowRestorer::displaysDidSleep() { freeze("displays slept"); }

void WindowRestorer::displaysDidWake() { scheduleRestore("displays woke"); }

void WindowRestorer::displaysChanging() { freeze("displays changing"); }

void WindowRestorer::takeSnapshot(const std::string& reason, bool force) {
    if (!isTrusted_()) return;
    // A second unforced inventory is dropped, not queued; a forced one runs regardless.
    if (!force && snapshotInFlight_) return;
    std::vector<Display> displays = watcher_->displays();
    if (displays.empty()) return;

    // The monitors connected now must be the ones the watcher last settled on.
    if (!monitorsStillConnected(displays)) return;

    auto apps = WindowInventory::regularApps(*services_.workspace);

    if (force) {
        auto windows = WindowInventory::windows(services_.accessibility, apps);
        recordSnapshot(windows, displays, reason, true, forcedRecorded_);
        return;
    }

    snapshotInFlight_ = true;
    std::weak_ptr<WindowRestorer*> weak = self_;
    auto ax = services_.accessibility;
    // Only a weak hold on the loop: a loop may keep its queues and their waiting blocks, so a
    // block that held the loop would keep the loop, and itself, alive if it never ran.
    std::weak_ptr<RunLoop> weakLoop = services_.runLoop;
    uint64_t forcedBefore = forcedRecorded_;
    queue_->async([weak, ax, weakLoop, apps = std::move(apps), displays = std::move(displays), reason, forcedBefore] {
        auto loop = weakLoop.lock();
        if (!loop) return;  // the program is ending: nobody would take the result
        auto windows = WindowInventory::windows(ax, apps);
        loop->async([weak, windows = std::move(windows), displays, reason, forcedBefore] {
            auto self = weak.lock();
            if (!self) return;
            (*self)->snapshotInFlight_ = false;
            (*self)->recordSnapshot(windows, displays, reason, false, forcedBefore);
        });
    });
}

void WindowRestorer::takeSnapshotAfterMove(const std::string& reason) {
    moveSnapshotReason_ = reason;
    if (moveSnapshot_) return;
    std::weak_ptr<WindowRestorer*> weak = self_;
    moveSnapshot_ = services_.runLoop->asyncAfter(kMoveSnapshotDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        WindowRestorer& r = **self;
        r.moveSnapshot_ = nullptr;
        r.takeSnapshot(r.moveSnapshotReason_);
    });
}

void WindowRestorer::recordSnapshot(const std::vector<LiveWindow>& windows, const std::vector<Display>& displays,
                                    const std::string& reason, bool force, uint64_t forcedBefore) {
    if (!force) {
        // An inventory that comes back after a freeze began records nothing, and neither
        // does one overtaken by a forced snapshot, which holds newer windows.
        if (frozenAt_) return;
        if (forcedRecorded_ != forcedBefore) return;
        // Monitors that went while the inventory ran, before their notification came (on X11
        // it is an event of its own, after the window manager began moving their windows):
        // the windows read may already sit elsewhere, and would pass for the layout before
        // the freeze.
        if (!monitorsStillConnected(displays)) return;
    }

    auto descriptors = descriptorsOf(windows);
    Date now = services_.runLoop->now();
    WindowSnapshot snapshot = WindowSnapshot::make(descriptors, displays, reason, now);
    store_.add(snapshot);
    lastRecordedAt_ = now;
    if (force) ++forcedRecorded_;
    if (onSnapshot) {
        auto hook = onSnapshot;
        hook(snapshot);
    }
    auto count = static_cast<int64_t>(snapshot.records.size());
    updateStatus([&](Status& s) { s.lastSnapshotAt = now; });
    updateStatus([&](Status& s) { s.windowsInSnapshot = count; });
}

bool WindowRestorer::monitorsStillConnected(const std::vector<Display>& displays) {
    auto current = watcher_->registry().resolve(DisplayProvider::displays(*services_.displayServices),
                                                services_.runLoop->now());
    return sortedMonitorIDs(current) == sortedMonitorIDs(displays);
}

WindowSnapshot WindowRestorer::captureLayout() {
    auto apps = WindowInventory::regularApps(*services_.workspace);
    auto windows = WindowInventory::windows(services_.accessibility, apps);
    Date now = services_.runLoop->now();
    return WindowSnapshot::make(descriptorsOf(windows), watcher_->displays(), "saved layout", now);
}

std::vector<std::string> WindowRestorer::snapshotKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, snapshots] : store_.byConfiguration())
        if (!snapshots.empty()) keys.push_back(key);
    return keys;
}

} // namespace qb
