// When windows are put back, and putting them back: the connect policy of a settled
// display change, scheduled restores of three passes, and the one-pass commands.
#include "WindowCore/RestorePlanner.h"
#include "WindowCore/WindowMover.h"
#include "WindowCore/WindowRestorer.h"

#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"

#include <cmath>

namespace qb {

namespace {

// The platform's default text of a date: "2025-03-01 08:15:02 +0000".
std::string defaultDateText(Date date) { return formatUTC(date, "%Y-%m-%d %H:%M:%S +0000"); }

bool withinTwoPoints(const Rect& a, const Rect& b) {
    return std::fabs(a.minX() - b.minX()) <= 2 && std::fabs(a.minY() - b.minY()) <= 2 &&
           std::fabs(a.width() - b.width()) <= 2 && std::fabs(a.height() - b.height()) <= 2;
}

} // namespace

void WindowRestorer::displaysChanged(const DisplayWatcher::Event& event) {
    if (!frozenAt_) return;

    if (event.change.monitorsChanged()) {
        auto key = event.configuration.key();
        ConnectPolicy policy = connectPolicy ? connectPolicy(key) : ConnectPolicy::restoreLast;
        if (onSetupConnected) {
            auto hook = onSetupConnected;
            hook(key, policy, frozenAt_);
        }
        switch (policy) {
        case ConnectPolicy::restoreLast:
            passSnapshot.reset();
            scheduleRestore("monitors changed");
            break;
        case ConnectPolicy::savedLayout:
            passSnapshot = pinnedSnapshot ? pinnedSnapshot(key) : std::nullopt;
            scheduleRestore("saved layout for this setup");
            break;
        case ConnectPolicy::ask:
        case ConnectPolicy::nothing:
            restoreGeneration_ = 0;
            passSnapshot.reset();
            if (!asleep_) unfreeze("setup changed");
            break;
        }
        return;
    }

    // Only reshaped, or nothing changed: a running restore unfreezes when it finishes.
    if (restoreGeneration_ != 0) return;
    if (!asleep_) unfreeze("arrangement changed");
}

void WindowRestorer::scheduleRestore(const std::string& reason) {
    if (!isEnabled) {
        if (frozenAt_ && !asleep_) unfreeze("restore off");
        return;
    }
    if (!frozenAt_) freeze(reason);

    int64_t generation = ++restoreGeneration_;
    double base = watcher_->isSettling() ? kBaseDelaySettling : kBaseDelay;

    std::erase_if(pendingPasses_, [](const CancellableHandle& h) { return !h || !h->isValid(); });
    std::weak_ptr<WindowRestorer*> weak = self_;
    int count = static_cast<int>(passDelays.size());
    for (int i = 0; i < count; ++i) {
        pendingPasses_.push_back(
            services_.runLoop->asyncAfter(base + passDelays[i], [weak, generation, i, count, reason] {
                auto self = weak.lock();
                if (!self) return;
                WindowRestorer& restorer = **self;
                if (restorer.restoreGeneration_ != generation) return;  // stale
                restorer.restorePass(i + 1, count, reason, true, generation);
            }));
    }
}

void WindowRestorer::restorePass(int number, int count, const std::string& reason, bool boundedByFreeze,
                                 std::optional<int64_t> scheduledGeneration) {
    bool last = number == count;
    if (!isTrusted_()) {
        // Without access nothing moves. A one-pass command then does nothing at all: lifting
        // a freeze it did not restore from would let snapshots of a scrambled arrangement in.
        // A scheduled restore's last pass still ends the restore so the freeze cannot
        // outlive it. It settles the watcher first, as every pass does: a change still
        // pending would otherwise arrive unfrozen and its policy be lost.
        if (!scheduledGeneration || !last) return;
        watcher_->settle();
        bool superseded = scheduledGeneration && restoreGeneration_ != *scheduledGeneration;
        if (!superseded) finishRestore();
        return;
    }

    // Reports a display change the watcher was still waiting for; its connect policy may
    // schedule a newer restore before this pass goes on.
    watcher_->settle();
    bool superseded = scheduledGeneration && restoreGeneration_ != *scheduledGeneration;

    std::vector<Display> displays = watcher_->displays();
    auto key = MonitorConfiguration(displays).key();

    std::optional<WindowSnapshot> snapshot = passSnapshot;
    if (!snapshot) {
        std::optional<Date> bound;
        if (boundedByFreeze && frozenAt_) bound = frozenAt_;
        snapshot = store_.latest(key, bound);
    }

    if (!snapshot) {
        updateStatus([](Status& s) { s.lastRestore = "No snapshot for this monitor setup yet"; });
        log::info(format("restore pass %ld (%s): no snapshot for %s", static_cast<long>(number), reason.c_str(),
                         key.c_str()));
        if (last && !superseded) finishRestore();
        return;
    }

    auto windows = WindowInventory::windows(services_.accessibility, WindowInventory::regularApps(*services_.workspace));
    std::vector<WindowDescriptor> descriptors;
    descriptors.reserve(windows.size());
    for (const auto& w : windows) descriptors.push_back(w.descriptor);

    auto moves = RestorePlanner::plan(*snapshot, descriptors, displays);
    long exact = 0;
    for (const auto& move : moves) {
        auto& window = windows[static_cast<size_t>(move.index)].window;
        if (WindowMover::move(*window, move.target).isExact()) ++exact;
    }

    auto pairs = RestorePlanner::match(snapshot->records, descriptors);
    // Only windows that really sit on their target count as in place: the pairs the
    // planner left alone because they were minimized, full screen or on a monitor that
    // is not connected are not.
    long inPlace = 0;
    for (const auto& [recordIndex, windowIndex] : pairs) {
        const auto& descriptor = descriptors[static_cast<size_t>(windowIndex)];
        if (descriptor.isMinimized || descriptor.isFullscreen) continue;
        auto target = RestorePlanner::targetFrame(snapshot->records[static_cast<size_t>(recordIndex)], displays);
        if (target && withinTwoPoints(descriptor.frame, *target)) ++inPlace;
    }

    log::info(format("restore pass %ld/%ld (%s): snapshot %s records=%ld matched=%ld moved=%ld exact=%ld",
                     static_cast<long>(number), static_cast<long>(count), reason.c_str(),
                     defaultDateText(snapshot->takenAt).c_str(), static_cast<long>(snapshot->records.size()),
                     static_cast<long>(pairs.size()), static_cast<long>(moves.size()), exact));

    if (number == 1 || !moves.empty()) {
        std::string time = services_.textServices->shortTime(services_.runLoop->now());
        std::string text;
        if (!moves.empty()) {
            text = format("Restored %ld window%s · %s", static_cast<long>(moves.size()), moves.size() == 1 ? "" : "s",
                          time.c_str());
        } else {
            text = format("%ld windows already in place · %s", inPlace, time.c_str());
        }
        updateStatus([&](Status& s) { s.lastRestore = text; });
    }

    // A newer restore scheduled by the settle above runs on; finishing here would unfreeze
    // and make it stale.
    if (last && !superseded) finishRestore();
}

void WindowRestorer::finishRestore() {
    passSnapshot.reset();
    if (frozenAt_) unfreeze("after restore");
}

void WindowRestorer::restoreNow() { restorePass(1, 1, "manual", false); }

void WindowRestorer::applySnapshot(const WindowSnapshot& snapshot) {
    passSnapshot = snapshot;
    restorePass(1, 1, "saved layout", false);
    passSnapshot.reset();
}

void WindowRestorer::restoreLast(std::optional<Date> before) {
    if (before) {
        passSnapshot = store_.latest(MonitorConfiguration(watcher_->displays()).key(), before);
    } else {
        passSnapshot.reset();
    }
    restorePass(1, 1, "restore last", false);
    passSnapshot.reset();
}

} // namespace qb
