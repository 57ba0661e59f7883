#pragma once
// Keeps a rolling record of where every standard window is and puts windows back after
// sleep, display sleep or a change of monitors. Snapshots are taken every interval and
// just before the machine sleeps; while windows may be moving by themselves the restorer
// freezes, then resumes or restores by the connect policy of the monitor setup.
//
// Everything runs on the main loop except the window inventory of unforced snapshots,
// which runs on the serial queue "quorbelle.inventory".
#include "Platform/Accessibility.h"
#include "Platform/DisplayServices.h"
#include "Platform/RunLoop.h"
#include "Platform/Subscription.h"
#include "Platform/TextServices.h"
#include "Platform/Types.h"
#include "Platform/Workspace.h"
#include "WindowCore/DisplayWatcher.h"
#include "WindowCore/MonitorSetups.h"
#include "WindowCore/WindowInventory.h"
#include "WindowCore/WindowSnapshot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class WindowRestorer {
public:
    // The state shown to the user; handed to `onStatus` after every change of any field.
    struct Status {
        std::optional<Date> lastSnapshotAt;
        int64_t windowsInSnapshot = 0;
        std::optional<std::string> lastRestore;
        bool isFrozen = false;
    };

    // The platform services the restorer reads windows, displays and time through.
    struct Services {
        std::shared_ptr<RunLoop> runLoop;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<DisplayServices> displayServices;
        std::shared_ptr<TextServices> textServices;
    };

    static constexpr const char* kQueueLabel = "quorbelle.inventory";
    static constexpr double kDefaultInterval = 15;
    static constexpr double kTimerTolerance = 2;
    // A freeze that nothing holds ends at the first tick strictly after this many seconds.
    static constexpr double kFreezeTimeout = 60;
    // Passes of a scheduled restore run at base + each delay after scheduling.
    static constexpr std::array<double, 3> passDelays = {0, 1.5, 4.0};
    static constexpr double kBaseDelaySettling = 1.0;
    static constexpr double kBaseDelay = 0.3;

    WindowRestorer(std::shared_ptr<DisplayWatcher> watcher, SnapshotStore store, std::function<bool()> isTrusted,
                   double interval, Services services);
    ~WindowRestorer();
    WindowRestorer(const WindowRestorer&) = delete;
    WindowRestorer& operator=(const WindowRestorer&) = delete;

    // ---- Hooks and settings, set by the application before start ----
    // Whether scheduled restores run (the application's automatic-restore setting).
    bool isEnabled = true;
    // How the log names the machine going to sleep and waking, in its system's words.
    std::string sleepingReason = "Mac sleeping";
    std::string wokeReason = "Mac woke";
    // The connect policy of a monitor setup, by configuration key.
    std::function<ConnectPolicy(const std::string& key)> connectPolicy;
    // The saved layout of a monitor setup, by configuration key.
    std::function<std::optional<WindowSnapshot>(const std::string& key)> pinnedSnapshot;
    // Told when a settled display change added or removed monitors: the new key, its
    // policy and when the freeze began.
    std::function<void(const std::string& key, ConnectPolicy policy, std::optional<Date> frozenAt)> onSetupConnected;
    // Told of every recorded snapshot.
    std::function<void(const WindowSnapshot&)> onSnapshot;
    // Told of the whole status after every change of it.
    std::function<void(const Status&)> onStatus;
    // When present, the snapshot the coming restore passes use instead of looking one up.
    std::optional<WindowSnapshot> passSnapshot;

    const Status& status() const { return status_; }

    // Loads the status of the newest stored snapshot, starts the snapshot timer and the
    // workspace observers, and requests the first snapshot. Called once.
    void start();

    // The display watcher's burst-start hook.
    void displaysChanging();
    // The display watcher's settled hook: resume, restore or stay frozen by the policy.
    void displaysChanged(const DisplayWatcher::Event& event);

    // Unforced: the inventory runs on the queue and the result is dropped when a freeze
    // began meanwhile. Forced: recorded before this returns.
    void takeSnapshot(const std::string& reason, bool force = false);
    // After a move: an unforced snapshot `kMoveSnapshotDelay` seconds after the first move
    // that asked, shared by every move until then (it carries the last one's reason), so
    // that nothing of it runs on the way from a key to its move.
    void takeSnapshotAfterMove(const std::string& reason);
    static constexpr double kMoveSnapshotDelay = 1.0;
    bool moveSnapshotPending() const { return moveSnapshot_ != nullptr; }
    // The windows now, as a snapshot with the reason "saved layout"; stores nothing.
    WindowSnapshot captureLayout();
    // Configuration keys that have snapshots.
    std::vector<std::string> snapshotKeys() const;

    // One-pass restores. They ignore `isEnabled` and end a scheduled restore in progress.
    void restoreNow();
    void applySnapshot(const WindowSnapshot& snapshot);
    void restoreLast(std::optional<Date> before);

    // ---- State, for the application's menu and for tests ----
    std::optional<Date> frozenAt() const { return frozenAt_; }
    bool isFrozen() const { return frozenAt_.has_value(); }
    bool isAsleep() const { return asleep_; }
    int64_t restoreGeneration() const { return restoreGeneration_; }
    bool snapshotInFlight() const { return snapshotInFlight_; }
    double interval() const { return interval_; }
    DisplayWatcher& watcher() { return *watcher_; }
    SnapshotStore& store() { return store_; }
    const SnapshotStore& store() const { return store_; }

private:
    void tick();
    void freeze(const std::string& reason);
    void unfreeze(const std::string& reason);
    void recordSnapshot(const std::vector<LiveWindow>& windows, const std::vector<Display>& displays,
                        const std::string& reason, bool force, uint64_t forcedBefore);
    // Whether the monitors connected now are those of the displays given.
    bool monitorsStillConnected(const std::vector<Display>& displays);

    void systemWillSleep();
    void systemDidWake();
    void displaysDidSleep();
    void displaysDidWake();

    void scheduleRestore(const std::string& reason);
    // `scheduledGeneration` is set for the passes of a scheduled restore.
    void restorePass(int number, int count, const std::string& reason, bool boundedByFreeze,
                     std::optional<int64_t> scheduledGeneration = std::nullopt);
    void finishRestore();

    template <class Change>
    void updateStatus(Change change) {
        change(status_);
        if (onStatus) {
            auto hook = onStatus;  // the hook may replace itself
            hook(status_);
        }
    }

    // ---- Fixed after construction ----
    std::shared_ptr<DisplayWatcher> watcher_;
    SnapshotStore store_;
    std::function<bool()> isTrusted_;
    double interval_;
    Services services_;
    std::shared_ptr<SerialQueue> queue_;

    // ---- State ----
    Status status_;
    CancellableHandle timer_;
    std::vector<SubscriptionToken> observers_;
    std::optional<Date> frozenAt_;
    bool asleep_ = false;
    int64_t restoreGeneration_ = 0;
    bool snapshotInFlight_ = false;
    // Counts forced snapshots recorded, so that an unforced inventory that comes back
    // after one never replaces the newer state it holds.
    uint64_t forcedRecorded_ = 0;
    std::optional<Date> lastRecordedAt_;
    std::vector<CancellableHandle> pendingPasses_;
    CancellableHandle moveSnapshot_;
    std::string moveSnapshotReason_;

    // Timers, observers and queued blocks hold this weakly: once the restorer is gone
    // they do nothing.
    std::shared_ptr<WindowRestorer*> self_;
};

} // namespace qb
