// Timelines of the window restorer on the virtual clock: the snapshot timer, freezing and
// its time-out, sleep, the inventory queue, restore scheduling and passes, connect
// policies and the one-pass commands.
#include "Support/RestorerDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qb {
namespace {

using test::RestorerDesktop;

const std::string kLaptopKey = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
const std::string kExternalID = "9C1B5E4A-7F2D-4E3B-8A61-2D5C0F9E7B14";
const std::string kBothKey = kLaptopKey + "+" + kExternalID;

constexpr int kNotes = 101;
constexpr int kMail = 102;
const std::string kNotesID = "com.example.notes";
const std::string kMailID = "com.example.mail";

// Accessibility frames: the laptop is (0, 0, 1512, 982) with its menu bar, the external
// monitor (1512, −458, 2560, 1440) beside it.
const Rect kNotesFrame(100, 100, 600, 400);
const Rect kMailFrame(1700, -300, 1000, 700);

WindowRecord record(const std::string& bundleID, const std::string& title, const std::string& monitorID, Rect relative,
                    Size monitorSize) {
    return WindowRecord{bundleID, bundleID, title, std::nullopt, monitorID, relative, monitorSize};
}

class WindowRestorerTest : public ::testing::Test {
protected:
    RestorerDesktop d;
    SimWindowID notes = 0;
    SimWindowID mail = 0;

    void SetUp() override {
        d.addApp(kNotes, kNotesID, "Notes");
        d.addApp(kMail, kMailID, "Mail");
        notes = d.addWindow(kNotes, kNotesFrame, "Ideas");
        mail = d.addWindow(kMail, kMailFrame, "Inbox");
    }

    WindowRestorer& r() { return *d.restorer; }
    // Advances the virtual clock to the monotonic time t. Tests stop only at times where
    // nothing fractional is due, so that rounding of sums never decides what has run.
    void advanceTo(double t) {
        double now = d.loop->monotonic();
        if (t > now) d.loop->advance(t - now);
    }
    void post(WorkspaceEvent e) { d.workspace->post(e); }
    void place(SimWindowID id, Rect frame) {
        d.ax->updateWindow(id, [&](SimWindow& w) { w.frame = frame; });
    }
    void storeSnapshot(const WindowSnapshot& s) {
        SnapshotStore store(JSONFile<SnapshotStore::Map>(d.fs, "snapshots.json"));
        store.add(s);
    }
    std::vector<std::string> passLines() const { return d.log->starting("restore pass "); }
    std::vector<double> passTimes() const { return d.log->timesOf("restore pass "); }
    size_t count(const std::string& reason) const {
        auto reasons = d.snapshotReasons();
        return static_cast<size_t>(std::count(reasons.begin(), reasons.end(), reason));
    }
};

// ---- start and the snapshot timer ----

TEST_F(WindowRestorerTest, StartShowsStoredSnapshotThenRequestsTheFirstOnTheInventoryQueue) {
    WindowSnapshot stored{d.at(-500), kBothKey, "timer",
                          {record(kNotesID, "Ideas", kLaptopKey, kNotesFrame, {1512, 982})}};
    storeSnapshot(stored);
    d.create();
    r().start();

    // The stored snapshot's time, then its count: two reports before any new snapshot.
    ASSERT_EQ(d.statuses.size(), 2u);
    EXPECT_EQ(d.statuses[0].lastSnapshotAt, d.at(-500));
    EXPECT_EQ(d.statuses[0].windowsInSnapshot, 0);
    EXPECT_EQ(d.statuses[1].windowsInSnapshot, 1);
    EXPECT_TRUE(d.snapshots.empty());
    EXPECT_TRUE(r().snapshotInFlight());
    ASSERT_NE(d.queue(), nullptr);
    EXPECT_EQ(d.queue()->pendingCount(), 1u);

    auto timers = d.loop->repeatingTimers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].interval, 15);
    EXPECT_EQ(timers[0].tolerance, 2);

    d.loop->runPending();
    EXPECT_FALSE(r().snapshotInFlight());
    ASSERT_EQ(d.snapshots.size(), 1u);
    EXPECT_EQ(d.snapshots[0].snapshot.reason, "timer");
    EXPECT_EQ(d.snapshots[0].snapshot.configurationKey, kBothKey);
    EXPECT_EQ(d.snapshots[0].snapshot.records.size(), 2u);
    ASSERT_EQ(d.statuses.size(), 4u);
    EXPECT_EQ(d.statuses[2].lastSnapshotAt, d.at(0));
    EXPECT_EQ(d.statuses[3].windowsInSnapshot, 2);
}

TEST_F(WindowRestorerTest, WithoutAStoredSnapshotTheStatusWaitsForTheFirstOneThenTicksEvery15Seconds) {
    d.create();
    r().start();
    EXPECT_TRUE(d.statuses.empty());
    advanceTo(46);
    std::vector<double> times;
    for (const auto& s : d.snapshots) times.push_back(s.at);
    EXPECT_EQ(times, (std::vector<double>{0, 15, 30, 45}));
    EXPECT_EQ(count("timer"), 4u);
    // Unchanged windows still report a snapshot and move the time on.
    EXPECT_EQ(r().status().lastSnapshotAt, d.at(45));
    EXPECT_EQ(r().status().windowsInSnapshot, 2);
    // The store kept one snapshot with the newest time.
    ASSERT_EQ(r().store().byConfiguration().at(kBothKey).size(), 1u);
    EXPECT_EQ(r().store().latest(kBothKey)->takenAt, d.at(45));
    EXPECT_EQ(r().snapshotKeys(), std::vector<std::string>{kBothKey});
}

TEST_F(WindowRestorerTest, WithoutAccessSnapshotRequestsDoNothingAndTheTimerKeepsFiring) {
    d.ax->setTrusted(false);
    d.start();
    advanceTo(31);
    EXPECT_TRUE(d.snapshots.empty());
    EXPECT_TRUE(d.statuses.empty());
    EXPECT_EQ(d.queue()->completedCount(), 0u);
    d.ax->setTrusted(true);
    advanceTo(46);
    ASSERT_EQ(d.snapshots.size(), 1u);
    EXPECT_EQ(d.snapshots[0].at, 45);
}

TEST_F(WindowRestorerTest, RequestsDoNothingWhileTheConnectedMonitorsDifferFromTheWatchers) {
    d.start();
    // The external monitor is gone but the watcher has not been told yet.
    d.displays->remove(SimDesktopPreset::kExternalID);
    size_t before = d.queue()->completedCount();
    advanceTo(31);
    EXPECT_EQ(d.snapshots.size(), 1u);
    EXPECT_FALSE(r().snapshotInFlight());
    EXPECT_EQ(d.queue()->completedCount(), before);
    EXPECT_FALSE(r().isFrozen());
}

TEST_F(WindowRestorerTest, ARequestWhileAnInventoryRunsIsDropped) {
    d.start();
    d.queue()->hold();
    advanceTo(15);
    EXPECT_TRUE(r().snapshotInFlight());
    r().takeSnapshot("after Left Half");
    EXPECT_EQ(d.queue()->pendingCount(), 1u);
    d.queue()->release();
    d.loop->runPending();
    EXPECT_EQ(d.snapshotReasons(), (std::vector<std::string>{"timer", "timer"}));
}

// The moves of keys tapped or held share one snapshot, taken a second after the first of
// them: nothing of it runs on the way from a key to its move.
TEST_F(WindowRestorerTest, MovesWithinASecondShareOneSnapshotTakenASecondAfterTheFirst) {
    d.start();
    d.loop->runPending();
    ASSERT_EQ(d.snapshotReasons(), (std::vector<std::string>{"timer"}));
    const size_t asked = d.queue()->completedCount();
    advanceTo(2);
    r().takeSnapshotAfterMove("after Zone 1");
    EXPECT_FALSE(r().snapshotInFlight()) << "no inventory on the key's way";
    advanceTo(2.5);
    r().takeSnapshotAfterMove("after Zone 2");
    EXPECT_EQ(d.queue()->completedCount(), asked);
    EXPECT_EQ(d.snapshots.size(), 1u);
    advanceTo(3);
    EXPECT_EQ(d.snapshotReasons(), (std::vector<std::string>{"timer", "after Zone 2"}));
    EXPECT_EQ(d.snapshots.back().snapshot.takenAt, d.at(3)) << "a second after the first move";
    EXPECT_FALSE(r().moveSnapshotPending());
    // A move after that has one of its own.
    advanceTo(4);
    r().takeSnapshotAfterMove("after Zone 3");
    advanceTo(5);
    EXPECT_EQ(d.snapshotReasons(), (std::vector<std::string>{"timer", "after Zone 2", "after Zone 3"}));
}

TEST_F(WindowRestorerTest, AnInventoryThatComesBackAfterAFreezeIsDroppedAndClearsTheFlag) {
    d.start();
    d.queue()->hold();
    advanceTo(15);
    post(WorkspaceEvent::screensDidSleep);
    EXPECT_TRUE(r().isFrozen());
    d.queue()->drain();
    d.loop->runPending();
    EXPECT_FALSE(r().snapshotInFlight());
    EXPECT_EQ(d.snapshots.size(), 1u);
    // The next request runs its inventory again.
    r().takeSnapshot("manual");
    EXPECT_TRUE(r().snapshotInFlight());
    EXPECT_EQ(d.queue()->pendingCount(), 1u);
}

// ---- freezing and its time-out ----

TEST_F(WindowRestorerTest, TwoFreezesKeepTheFirstTimeLogOnceAndReportOnce) {
    d.start();
    advanceTo(5);
    post(WorkspaceEvent::screensDidSleep);
    advanceTo(8);
    size_t reports = d.statuses.size();
    d.displays->postScreenParametersChanged();  // the watcher's burst freezes again
    EXPECT_EQ(r().frozenAt(), d.at(5));
    EXPECT_EQ(d.statuses.size(), reports);
    EXPECT_EQ(d.log->starting("restore: frozen"), std::vector<std::string>{"restore: frozen (displays slept)"});
}

TEST_F(WindowRestorerTest, AFreezeNothingHoldsEndsAtTheFirstTickMoreThan60SecondsLater) {
    d.create();
    r().start();
    post(WorkspaceEvent::screensDidSleep);  // frozen at 0; the first inventory is dropped
    d.loop->runPending();
    ASSERT_TRUE(r().status().isFrozen);
    EXPECT_EQ(r().frozenAt(), d.at(0));
    advanceTo(60);
    // Exactly 60 s still waits.
    EXPECT_TRUE(r().isFrozen());
    EXPECT_TRUE(d.log->starting("restore: freeze timed out").empty());
    advanceTo(75);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_FALSE(r().status().isFrozen);
    EXPECT_EQ(d.log->timesOf("restore: freeze timed out, resuming snapshots"), std::vector<double>{75});
    // The unfreeze asks for the snapshot; no "timer" snapshot at that tick.
    ASSERT_EQ(d.snapshots.size(), 1u);
    EXPECT_EQ(d.snapshots[0].snapshot.reason, "freeze timeout");
    EXPECT_EQ(d.snapshots[0].at, 75);
    advanceTo(90);
    EXPECT_EQ(d.snapshotReasons().back(), "timer");
}

TEST_F(WindowRestorerTest, AFreezeHeldBySleepNeverTimesOut) {
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::willSleep);
    advanceTo(600);
    EXPECT_TRUE(r().isFrozen());
    EXPECT_TRUE(r().isAsleep());
    EXPECT_TRUE(d.log->starting("restore: freeze timed out").empty());
}

TEST_F(WindowRestorerTest, AFreezeHeldByASettlingWatcherNeverTimesOut) {
    d.start();
    for (int i = 1; i <= 400; ++i) {  // a notification every 0.5 s for 200 s
        advanceTo(i * 0.5);
        d.displays->postScreenParametersChanged();
    }
    EXPECT_TRUE(r().isFrozen());
    EXPECT_EQ(r().frozenAt(), d.at(0.5));
    EXPECT_TRUE(d.log->starting("restore: freeze timed out").empty());
    // Once it settles without a change, snapshots resume.
    advanceTo(201);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(d.snapshotReasons().back(), "arrangement changed");
}

TEST_F(WindowRestorerTest, AFreezeHeldByARestoreInProgressNeverTimesOut) {
    d.start();
    post(WorkspaceEvent::screensDidSleep);
    // The displays keep waking every 3 s: each restore makes the previous one stale before
    // its last pass.
    for (int i = 1; i <= 40; ++i) {
        advanceTo(i * 3.0);
        post(WorkspaceEvent::screensDidWake);
    }
    EXPECT_TRUE(r().isFrozen());
    EXPECT_LT(r().frozenAt()->timeIntervalSince(d.at(0)), 1e-3);
    EXPECT_TRUE(d.log->starting("restore: freeze timed out").empty());
    EXPECT_TRUE(d.log->starting("restore pass 3/3").empty());
    advanceTo(125);
    EXPECT_FALSE(r().isFrozen());
    auto last = d.log->timesOf("restore pass 3/3");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NEAR(last[0], 120 + 4.3, 1e-9);
    EXPECT_EQ(d.snapshotReasons().back(), "after restore");
}

// ---- sleep ----

TEST_F(WindowRestorerTest, SleepTakesAForcedSnapshotSavesTheStoreAndFreezes) {
    d.start();
    advanceTo(20);
    place(notes, Rect(120, 130, 600, 400));
    size_t writes = d.fs->writeCount(d.snapshotsPath());
    post(WorkspaceEvent::willSleep);
    // Recorded before the handler returned.
    ASSERT_EQ(d.snapshots.size(), 3u);
    EXPECT_EQ(d.snapshots[2].snapshot.reason, "before sleep");
    EXPECT_EQ(d.snapshots[2].at, 20);
    EXPECT_EQ(r().store().latest(kBothKey)->records[0].relativeFrame, Rect(120, 130, 600, 400));
    EXPECT_GT(d.fs->writeCount(d.snapshotsPath()), writes);
    EXPECT_TRUE(r().isAsleep());
    EXPECT_EQ(d.log->starting("restore: frozen"), std::vector<std::string>{"restore: frozen (Mac sleeping)"});
    // The freeze begins just after the snapshot of the same instant, so a restore bounded
    // by the freeze finds it.
    ASSERT_TRUE(r().frozenAt().has_value());
    EXPECT_GT(*r().frozenAt(), d.at(20));
    EXPECT_LT(r().frozenAt()->timeIntervalSince(d.at(20)), 1e-3);
    EXPECT_EQ(r().store().latest(kBothKey, r().frozenAt())->reason, "before sleep");
}

TEST_F(WindowRestorerTest, SleepWhileFrozenTakesNoSnapshotButSavesTheStore) {
    d.start();
    advanceTo(5);
    post(WorkspaceEvent::screensDidSleep);
    size_t writes = d.fs->writeCount(d.snapshotsPath());
    size_t snapshots = d.snapshots.size();
    post(WorkspaceEvent::willSleep);
    EXPECT_EQ(d.snapshots.size(), snapshots);
    EXPECT_EQ(d.fs->writeCount(d.snapshotsPath()), writes + 1);
    EXPECT_TRUE(r().isAsleep());
    EXPECT_EQ(r().frozenAt(), d.at(5));
}

// A periodic inventory in flight must not cost the newest state before sleep: the forced
// snapshot runs anyway, and the periodic result is dropped.
TEST_F(WindowRestorerTest, SleepWithAnInventoryInFlightStillRecordsTheSnapshotBeforeSleep) {
    d.start();
    d.queue()->hold();
    advanceTo(15);
    ASSERT_TRUE(r().snapshotInFlight());
    place(notes, Rect(140, 150, 600, 400));
    post(WorkspaceEvent::willSleep);
    ASSERT_EQ(d.snapshotReasons(), (std::vector<std::string>{"timer", "before sleep"}));
    EXPECT_EQ(r().store().latest(kBothKey)->reason, "before sleep");
    EXPECT_EQ(r().store().latest(kBothKey)->records[0].relativeFrame, Rect(140, 150, 600, 400));
    d.queue()->release();
    d.loop->runPending();
    EXPECT_FALSE(r().snapshotInFlight());
    EXPECT_EQ(d.snapshots.size(), 2u);
    EXPECT_EQ(r().store().latest(kBothKey)->reason, "before sleep");
}

// The other half of the same fault: a periodic result that comes back after a forced
// snapshot was recorded, while not frozen, never replaces it.
TEST_F(WindowRestorerTest, APeriodicResultOlderThanAForcedSnapshotIsDropped) {
    d.start();
    d.queue()->hold();
    advanceTo(15);
    place(notes, Rect(160, 170, 600, 400));
    r().takeSnapshot("self-test", true);
    d.queue()->release();
    d.loop->runPending();
    EXPECT_EQ(d.snapshotReasons(), (std::vector<std::string>{"timer", "self-test"}));
    EXPECT_EQ(r().store().latest(kBothKey)->records[0].relativeFrame, Rect(160, 170, 600, 400));
    EXPECT_FALSE(r().snapshotInFlight());
    advanceTo(30);
    EXPECT_EQ(d.snapshotReasons().back(), "timer");
}

// ---- scheduling ----

struct PassTimesCase {
    const char* name;
    WorkspaceEvent event;  // posted at 10 s, after the Mac or its displays slept at 1 s
    WorkspaceEvent before;
    double base;
    const char* reason;
};

TEST_F(WindowRestorerTest, PassesRunAtTheBaseDelayPlusZeroOneAndAHalfAndFourSeconds) {
    const PassTimesCase cases[] = {
        {"displays woke", WorkspaceEvent::screensDidWake, WorkspaceEvent::screensDidSleep, 0.3, "displays woke"},
        // The watcher also sees the wake and is settling when the restore is scheduled.
        {"Mac woke", WorkspaceEvent::didWake, WorkspaceEvent::willSleep, 1.0, "Mac woke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestorerDesktop fresh;
        fresh.addApp(kNotes, kNotesID, "Notes");
        fresh.addWindow(kNotes, kNotesFrame, "Ideas");
        fresh.start();
        fresh.loop->advance(1);
        fresh.workspace->post(c.before);
        fresh.loop->advance(9);
        fresh.workspace->post(c.event);
        EXPECT_EQ(fresh.restorer->restoreGeneration(), 1);
        fresh.loop->advance(10);
        auto times = fresh.log->timesOf("restore pass ");
        ASSERT_EQ(times.size(), 3u);
        EXPECT_NEAR(times[0], 10 + c.base, 1e-9);
        EXPECT_NEAR(times[1], 10 + c.base + 1.5, 1e-9);
        EXPECT_NEAR(times[2], 10 + c.base + 4.0, 1e-9);
        auto lines = fresh.log->starting("restore pass ");
        EXPECT_EQ(lines[0].rfind(std::string("restore pass 1/3 (") + c.reason + "): snapshot ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[2].rfind(std::string("restore pass 3/3 (") + c.reason + ")", 0), 0u) << lines[2];
        EXPECT_FALSE(fresh.restorer->isFrozen());
        EXPECT_EQ(fresh.restorer->restoreGeneration(), 0);
        auto reasons = fresh.snapshotReasons();
        auto after = std::find(reasons.begin(), reasons.end(), "after restore");
        ASSERT_NE(after, reasons.end());
        EXPECT_EQ(fresh.snapshots[static_cast<size_t>(after - reasons.begin())].at, times[2]);
        EXPECT_FALSE(fresh.restorer->isAsleep());
    }
}

TEST_F(WindowRestorerTest, ASecondScheduleMakesTheFirstStale) {
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::willSleep);
    advanceTo(10);
    post(WorkspaceEvent::didWake);
    advanceTo(10.2);
    post(WorkspaceEvent::screensDidWake);
    EXPECT_EQ(r().restoreGeneration(), 2);
    advanceTo(30);
    auto lines = passLines();
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) EXPECT_NE(l.find("(displays woke)"), std::string::npos) << l;
    auto times = passTimes();
    // Still settling 0.2 s after the wake: base 1.0 s.
    EXPECT_NEAR(times[0], 10.2 + 1.0, 1e-9);
    EXPECT_NEAR(times[1], 10.2 + 2.5, 1e-9);
    EXPECT_NEAR(times[2], 10.2 + 5.0, 1e-9);
    EXPECT_EQ(count("after restore"), 1u);
}

TEST_F(WindowRestorerTest, WithRestoreOffAWakeOnlyUnfreezesAndNotWhileAsleep) {
    d.start();
    r().isEnabled = false;
    advanceTo(1);
    post(WorkspaceEvent::willSleep);
    place(mail, Rect(200, 200, 1000, 700));
    advanceTo(5);
    post(WorkspaceEvent::screensDidWake);  // still asleep: the freeze stays
    EXPECT_TRUE(r().isFrozen());
    advanceTo(10);
    post(WorkspaceEvent::didWake);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(r().restoreGeneration(), 0);
    d.loop->runPending();
    EXPECT_EQ(d.snapshotReasons().back(), "restore off");
    advanceTo(20);
    EXPECT_TRUE(passLines().empty());
    EXPECT_EQ(d.ax->frame(mail), Rect(200, 200, 1000, 700));
}

TEST_F(WindowRestorerTest, AReshapeDuringAScheduledRestoreLeavesItFrozenUntilTheLastPass) {
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::screensDidSleep);
    advanceTo(10);
    post(WorkspaceEvent::screensDidWake);
    advanceTo(12);
    d.displays->reshape(SimDesktopPreset::kLaptopID, Rect(0, 0, 1512, 982), Rect(0, 70, 1512, 888));
    d.displays->postScreenParametersChanged();
    advanceTo(13);  // settled at 12.8 with the laptop reshaped
    EXPECT_TRUE(r().isFrozen());
    EXPECT_EQ(r().restoreGeneration(), 1);
    EXPECT_EQ(count("arrangement changed"), 0u);
    advanceTo(14.2);
    EXPECT_TRUE(r().isFrozen());
    advanceTo(14.4);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(d.snapshotReasons().back(), "after restore");
}

// ---- the connect policies ----

struct PolicyCase {
    const char* name;
    ConnectPolicy policy;
    bool pinned;
    const char* passReason;        // none: no restore
    std::optional<Rect> mailAfter;  // where the mail window ends; none: where the system put it
};

TEST_F(WindowRestorerTest, ASettledChangeAppliesTheConnectPolicyOfTheNewSetup) {
    const Rect systemPut(200, 300, 1000, 600);  // where the system left the mail window
    const Rect older(300, 200, 700, 500);       // in the newest laptop-only snapshot before the change
    const Rect saved(50, 60, 700, 500);         // in the saved layout
    const PolicyCase cases[] = {
        {"restoreLast", ConnectPolicy::restoreLast, false, "monitors changed", older},
        {"savedLayout", ConnectPolicy::savedLayout, true, "saved layout for this setup", saved},
        {"savedLayout without a layout", ConnectPolicy::savedLayout, false, "saved layout for this setup", older},
        {"ask", ConnectPolicy::ask, false, nullptr, std::nullopt},
        {"nothing", ConnectPolicy::nothing, false, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestorerDesktop fresh;
        fresh.addApp(kMail, kMailID, "Mail");
        auto id = fresh.addWindow(kMail, kMailFrame, "Inbox");
        {
            SnapshotStore store(JSONFile<SnapshotStore::Map>(fresh.fs, "snapshots.json"));
            store.add({fresh.at(-3600), kLaptopKey, "timer",
                       {record(kMailID, "Inbox", kLaptopKey, older, {1512, 982})}});
        }
        fresh.policies[kLaptopKey] = c.policy;
        if (c.pinned)
            fresh.pinned[kLaptopKey] = {fresh.at(-7200), kLaptopKey, "saved layout",
                                        {record(kMailID, "Inbox", kLaptopKey, saved, {1512, 982})}};
        auto& restorer = fresh.start();

        fresh.loop->advance(20);
        fresh.displays->remove(SimDesktopPreset::kExternalID);
        fresh.ax->updateWindow(id, [&](SimWindow& w) { w.frame = systemPut; });
        fresh.displays->postScreenParametersChanged();
        EXPECT_TRUE(restorer.isFrozen());
        fresh.loop->advance(0.9);  // settled at 20.8

        ASSERT_EQ(fresh.setupReports.size(), 1u);
        EXPECT_EQ(fresh.setupReports[0].key, kLaptopKey);
        EXPECT_EQ(fresh.setupReports[0].policy, c.policy);
        EXPECT_EQ(fresh.setupReports[0].frozenAt, fresh.at(20));

        if (c.passReason) {
            EXPECT_TRUE(restorer.isFrozen());
            EXPECT_EQ(restorer.restoreGeneration(), 1);
            fresh.loop->advance(5);
            auto lines = fresh.log->starting("restore pass ");
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[0].rfind(std::string("restore pass 1/3 (") + c.passReason + "): snapshot ", 0), 0u)
                << lines[0];
            EXPECT_NEAR(fresh.log->timesOf("restore pass 1/3")[0], 20.8 + 0.3, 1e-9);
            EXPECT_FALSE(restorer.isFrozen());
            EXPECT_FALSE(restorer.passSnapshot.has_value());
            EXPECT_EQ(fresh.snapshotReasons().back(), "after restore");
        } else {
            EXPECT_FALSE(restorer.isFrozen());
            EXPECT_EQ(restorer.restoreGeneration(), 0);
            fresh.loop->runPending();
            EXPECT_EQ(fresh.snapshotReasons().back(), "setup changed");
            fresh.loop->advance(5);
            EXPECT_TRUE(fresh.log->starting("restore pass ").empty());
        }
        EXPECT_EQ(fresh.ax->frame(id), c.mailAfter.value_or(systemPut));
    }
}

TEST_F(WindowRestorerTest, AfterAskRestoreLastRestoresTheNewestSnapshotBeforeTheFreeze) {
    const Rect older(300, 200, 700, 500);
    storeSnapshot({d.at(-3600), kLaptopKey, "timer", {record(kMailID, "Inbox", kLaptopKey, older, {1512, 982})}});
    d.policies[kLaptopKey] = ConnectPolicy::ask;
    d.start();
    advanceTo(20);
    d.displays->remove(SimDesktopPreset::kExternalID);
    place(mail, Rect(200, 300, 1000, 600));
    d.displays->postScreenParametersChanged();
    advanceTo(21);
    ASSERT_EQ(d.setupReports.size(), 1u);
    // Snapshots resumed: the newest laptop-only snapshot is the one just taken.
    EXPECT_EQ(r().store().latest(kLaptopKey)->reason, "setup changed");

    // Restore now and restore-last without a date use that newest snapshot: nothing moves.
    r().restoreNow();
    r().restoreLast(std::nullopt);
    EXPECT_EQ(d.ax->frame(mail), Rect(200, 300, 1000, 600));

    r().restoreLast(d.setupReports[0].frozenAt);
    EXPECT_EQ(d.ax->frame(mail), older);
    EXPECT_NE(passLines().back().find("(restore last)"), std::string::npos);
    EXPECT_FALSE(r().passSnapshot.has_value());
    EXPECT_FALSE(r().isFrozen());
}

TEST_F(WindowRestorerTest, RestoreNowUsesTheNewestSnapshotEvenWhenTakenAfterTheFreezeBegan) {
    d.start();
    advanceTo(5);
    post(WorkspaceEvent::screensDidSleep);
    // A forced snapshot while frozen is recorded after the freeze began.
    place(notes, Rect(400, 300, 600, 400));
    r().takeSnapshot("self-test", true);
    place(notes, kNotesFrame);
    r().restoreNow();
    EXPECT_EQ(d.ax->frame(notes), Rect(400, 300, 600, 400));
    EXPECT_NE(passLines().back().find("restore pass 1/1 (manual)"), std::string::npos);
    // Finishing the one pass unfreezes.
    EXPECT_FALSE(r().isFrozen());
}

TEST_F(WindowRestorerTest, AOnePassCommandEndsAScheduledRestoreInProgress) {
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::screensDidSleep);
    advanceTo(10);
    post(WorkspaceEvent::screensDidWake);
    advanceTo(11);  // pass 1 ran at 10.3
    WindowSnapshot layout{d.at(-10), kBothKey, "saved layout",
                          {record(kNotesID, "Ideas", kLaptopKey, Rect(10, 40, 600, 400), {1512, 982})}};
    r().applySnapshot(layout);
    EXPECT_EQ(d.ax->frame(notes), Rect(10, 40, 600, 400));
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(r().restoreGeneration(), 0);
    EXPECT_FALSE(r().passSnapshot.has_value());
    advanceTo(20);
    auto lines = passLines();
    ASSERT_EQ(lines.size(), 2u);  // pass 1 of the scheduled restore, then the command
    EXPECT_EQ(lines[1].rfind("restore pass 1/1 (saved layout): snapshot ", 0), 0u) << lines[1];
}

TEST_F(WindowRestorerTest, CaptureLayoutWorksWhileFrozenAndReportsNothing) {
    d.start();
    post(WorkspaceEvent::screensDidSleep);
    size_t reports = d.statuses.size();
    size_t snapshots = d.snapshots.size();
    advanceTo(3);
    auto layout = r().captureLayout();
    EXPECT_EQ(layout.reason, "saved layout");
    EXPECT_EQ(layout.configurationKey, kBothKey);
    EXPECT_EQ(layout.takenAt, d.at(3));
    EXPECT_EQ(layout.records.size(), 2u);
    EXPECT_EQ(d.statuses.size(), reports);
    EXPECT_EQ(d.snapshots.size(), snapshots);
}

// ---- passes and their status texts ----

TEST_F(WindowRestorerTest, StatusTextsCountMovedWindowsAndKeepTheLastOneThatReported) {
    d.text->setUTCOffset(14 * 3600 + 5 * 60);  // the virtual clock starts at 14:05 local time
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::screensDidSleep);
    advanceTo(10);
    post(WorkspaceEvent::screensDidWake);
    advanceTo(10.4);
    EXPECT_EQ(r().status().lastRestore, "2 windows already in place · 14:05");
    EXPECT_NE(passLines()[0].find("records=2 matched=2 moved=0 exact=0"), std::string::npos) << passLines()[0];
    place(mail, Rect(1800, -200, 1000, 700));
    advanceTo(11.9);
    EXPECT_EQ(r().status().lastRestore, "Restored 1 window · 14:05");
    EXPECT_NE(passLines()[1].find("matched=2 moved=1 exact=1"), std::string::npos) << passLines()[1];
    advanceTo(14.4);
    ASSERT_EQ(passLines().size(), 3u);
    // A last pass without moves leaves the text.
    EXPECT_EQ(r().status().lastRestore, "Restored 1 window · 14:05");

    place(mail, Rect(1800, -200, 1000, 700));
    place(notes, Rect(0, 24, 600, 400));
    r().restoreNow();
    EXPECT_EQ(r().status().lastRestore, "Restored 2 windows · 14:05");
    EXPECT_EQ(d.ax->frame(notes), kNotesFrame);
    EXPECT_EQ(d.ax->frame(mail), kMailFrame);
}

TEST_F(WindowRestorerTest, TheLogLineNamesTheSnapshotTimeInUTC) {
    storeSnapshot({Date{1740816902}, kBothKey, "timer",
                   {record(kNotesID, "Ideas", kLaptopKey, Rect(110, 100, 600, 400), {1512, 982})}});
    d.create();
    r().restoreNow();  // before the first snapshot comes back
    ASSERT_EQ(passLines().size(), 1u);
    EXPECT_EQ(passLines()[0],
              "restore pass 1/1 (manual): snapshot 2025-03-01 08:15:02 +0000 records=1 matched=1 moved=1 exact=1");
}

TEST_F(WindowRestorerTest, WithoutASnapshotThePassSaysSoAndTheRestoreStillFinishes) {
    d.create();
    d.ax->setTrusted(false);  // no snapshot gets recorded
    r().start();
    d.ax->setTrusted(true);
    post(WorkspaceEvent::screensDidSleep);
    post(WorkspaceEvent::screensDidWake);
    advanceTo(5);
    EXPECT_EQ(r().status().lastRestore, "No snapshot for this monitor setup yet");
    EXPECT_EQ(d.log->starting("restore pass 3 "),
              std::vector<std::string>{"restore pass 3 (displays woke): no snapshot for " + kBothKey});
    EXPECT_FALSE(r().isFrozen());
}

// Matched windows left alone because they are minimized or their monitor is gone are not
// "in place": only windows within 2 points of their target count; the log keeps the match
// count.
TEST_F(WindowRestorerTest, AlreadyInPlaceCountsOnlyWindowsOnTheirTarget) {
    d.addApp(103, "com.example.chat", "Chat");
    auto chat = d.addWindow(103, Rect(300, 300, 500, 400), "Chat");
    d.ax->updateWindow(chat, [](SimWindow& w) { w.minimized = true; });
    d.text->setUTCOffset(14 * 3600 + 5 * 60);
    d.start();
    WindowSnapshot layout{d.at(-10), kBothKey, "saved layout",
                          {
                              record(kNotesID, "Ideas", kLaptopKey, kNotesFrame, {1512, 982}),  // in place
                              record("com.example.chat", "Chat", kLaptopKey, Rect(10, 40, 500, 400),
                                     {1512, 982}),                                            // minimized
                              record(kMailID, "Inbox", "GONE", Rect(0, 0, 800, 600), {1920, 1080}),  // not connected
                          }};
    r().applySnapshot(layout);
    EXPECT_EQ(r().status().lastRestore, "1 windows already in place · 14:05");
    EXPECT_NE(passLines().back().find("records=3 matched=3 moved=0 exact=0"), std::string::npos) << passLines().back();
}

// A restore whose passes run without access must not leave the restorer frozen for good:
// the last pass finishes it even without access.
TEST_F(WindowRestorerTest, AnUntrustedLastPassStillFinishesTheRestore) {
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::screensDidSleep);
    d.ax->setTrusted(false);
    place(notes, Rect(0, 24, 600, 400));
    advanceTo(10);
    post(WorkspaceEvent::screensDidWake);
    advanceTo(14.2);
    EXPECT_TRUE(r().isFrozen());
    advanceTo(14.4);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_FALSE(r().status().isFrozen);
    EXPECT_EQ(r().restoreGeneration(), 0);
    EXPECT_TRUE(passLines().empty());
    EXPECT_EQ(d.ax->frame(notes), Rect(0, 24, 600, 400));
    // Snapshots resume at the next tick once access is back.
    d.ax->setTrusted(true);
    advanceTo(15);
    EXPECT_EQ(d.snapshotReasons().back(), "timer");
    EXPECT_EQ(d.snapshots.back().at, 15);
}

// Only a scheduled restore finishes without access. A one-pass command without access does
// nothing at all: lifting the freeze would let snapshots of a scrambled arrangement in.
TEST_F(WindowRestorerTest, WithoutAccessTheOnePassCommandsDoNothingAndKeepTheFreeze) {
    struct Command {
        const char* name;
        std::function<void(WindowRestorer&)> run;
    };
    const WindowSnapshot layout{Date{0}, kBothKey, "saved layout",
                                {record(kNotesID, "Ideas", kLaptopKey, kNotesFrame, {1512, 982})}};
    const std::vector<Command> commands = {
        {"restore now", [](WindowRestorer& r) { r.restoreNow(); }},
        {"saved layout", [&](WindowRestorer& r) { r.applySnapshot(layout); }},
        {"restore last", [](WindowRestorer& r) { r.restoreLast(std::nullopt); }},
        {"restore last before a date", [&](WindowRestorer& r) { r.restoreLast(d.at(5)); }},
    };
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::screensDidSleep);
    ASSERT_TRUE(r().isFrozen());
    d.ax->setTrusted(false);
    place(notes, Rect(0, 24, 600, 400));
    const auto statusesBefore = d.statuses.size();
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        command.run(r());
        EXPECT_TRUE(r().isFrozen());
        EXPECT_TRUE(r().status().isFrozen);
        EXPECT_FALSE(r().passSnapshot);
    }
    EXPECT_EQ(d.statuses.size(), statusesBefore);
    EXPECT_TRUE(passLines().empty());
    EXPECT_EQ(d.ax->frame(notes), Rect(0, 24, 600, 400));
    // With access back the freeze still holds, and the next snapshot is not "after restore".
    d.ax->setTrusted(true);
    advanceTo(30);
    EXPECT_TRUE(r().isFrozen());
    EXPECT_EQ(count("after restore"), 0u);
}

// Finishing an untrusted last pass must not swallow a monitor change the watcher is still
// waiting for: once unfrozen, the settled change would find nothing to apply its connect
// policy to, and the setup would never be reported. The pass settles the watcher first.
TEST_F(WindowRestorerTest, AnUntrustedLastPassStillAppliesAMonitorChangeTheWatcherWasWaitingFor) {
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::screensDidSleep);
    d.ax->setTrusted(false);
    advanceTo(10);
    post(WorkspaceEvent::screensDidWake);  // passes at 10.3, 11.8 and 14.3
    advanceTo(14);
    d.displays->remove(SimDesktopPreset::kExternalID);
    d.displays->postScreenParametersChanged();  // the watcher would settle at 14.8
    advanceTo(14.4);
    auto settled = d.log->timesOf("monitors change: ");
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_NEAR(settled[0], 10 + 0.3 + 4.0, 1e-9);
    ASSERT_EQ(d.setupReports.size(), 1u);
    EXPECT_EQ(d.setupReports[0].key, kLaptopKey);
    EXPECT_EQ(d.setupReports[0].policy, ConnectPolicy::restoreLast);
    EXPECT_EQ(d.setupReports[0].frozenAt, r().frozenAt());
    // The policy's own restore runs on; its untrusted last pass ends it.
    EXPECT_TRUE(r().isFrozen());
    EXPECT_EQ(r().restoreGeneration(), 2);
    advanceTo(18.5);
    EXPECT_TRUE(r().isFrozen());
    advanceTo(18.7);  // 14.3 + 0.3 + 4.0
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(r().restoreGeneration(), 0);
    EXPECT_TRUE(passLines().empty());
    EXPECT_EQ(d.setupReports.size(), 1u);
}

// A monitor change found during the last pass schedules a restore of its own; the last
// pass's finishing step must not unfreeze and so make that restore stale.
TEST_F(WindowRestorerTest, AMonitorChangeFoundDuringTheLastPassGetsItsOwnRestore) {
    const Rect saved(200, 100, 800, 500);
    d.policies[kLaptopKey] = ConnectPolicy::savedLayout;
    d.pinned[kLaptopKey] = {d.at(-100), kLaptopKey, "saved layout",
                            {record(kMailID, "Inbox", kLaptopKey, saved, {1512, 982})}};
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::screensDidSleep);
    advanceTo(10);
    post(WorkspaceEvent::screensDidWake);
    advanceTo(14);
    // The external monitor goes while the watcher waits for the burst to settle.
    d.displays->remove(SimDesktopPreset::kExternalID);
    d.displays->postScreenParametersChanged();
    advanceTo(14.4);  // the last pass (14.3) settles at once and finds the change
    ASSERT_EQ(d.setupReports.size(), 1u);
    EXPECT_TRUE(r().isFrozen());
    EXPECT_EQ(r().restoreGeneration(), 2);
    ASSERT_TRUE(r().passSnapshot.has_value());
    EXPECT_EQ(count("after restore"), 0u);

    advanceTo(20);
    auto times = d.log->timesOf("restore pass 1/3 (saved layout for this setup)");
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 14.3 + 0.3, 1e-9);
    EXPECT_EQ(d.ax->frame(mail), saved);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(count("after restore"), 1u);
    EXPECT_EQ(d.snapshots.back().snapshot.configurationKey, kLaptopKey);
}

TEST_F(WindowRestorerTest, NothingRunsAfterTheRestorerIsGone) {
    d.start();
    advanceTo(1);
    post(WorkspaceEvent::screensDidSleep);
    post(WorkspaceEvent::screensDidWake);
    d.queue()->hold();
    r().takeSnapshot("manual");
    d.watcher->onBurstStart = nullptr;
    d.watcher->onSettled = nullptr;
    d.restorer.reset();
    size_t snapshots = d.snapshots.size();
    d.queue()->release();
    post(WorkspaceEvent::willSleep);
    post(WorkspaceEvent::didWake);
    d.loop->advance(60);
    EXPECT_EQ(d.snapshots.size(), snapshots);
    EXPECT_TRUE(d.loop->repeatingTimers().empty());
    EXPECT_TRUE(d.log->starting("restore pass ").empty());
}

// A desktop torn down while an inventory is still queued, or while its windows wait in the
// loop for the main thread, is freed with everything in it.
TEST(WindowRestorerLifetime, AnInventoryInFlightDoesNotKeepTheDesktopAlive) {
    for (bool resultWaitsInTheLoop : {false, true}) {
        SCOPED_TRACE(resultWaitsInTheLoop ? "result waiting in the loop" : "inventory queued");
        std::weak_ptr<SimRunLoop> loop;
        std::weak_ptr<SimAccessibility> ax;
        {
            RestorerDesktop d;
            d.addApp(kNotes, kNotesID, "Notes");
            d.addWindow(kNotes, kNotesFrame, "Ideas");
            d.create();
            d.restorer->start();  // the first inventory goes to the queue
            ASSERT_EQ(d.queue()->pendingCount(), 1u);
            if (resultWaitsInTheLoop) {
                d.queue()->hold();
                d.queue()->drain();
                ASSERT_GT(d.loop->pendingCount(), 0u);
            }
            loop = d.loop;
            ax = d.ax;
        }
        EXPECT_TRUE(loop.expired());
        EXPECT_TRUE(ax.expired());
    }
}

} // namespace
} // namespace qb
