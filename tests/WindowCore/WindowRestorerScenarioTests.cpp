// The restorer on the simulated desktop from end to end: sleep and wake, a monitor
// unplugged and plugged back, and the troubles of real desktops during a restore.
#include "Support/RestorerDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qb {
namespace {

using test::RestorerDesktop;

constexpr int kNotes = 201;
constexpr int kMail = 202;
constexpr int kEditor = 203;

// Accessibility frames on the laptop (0, 0, 1512, 982) and on the external monitor
// (1512, −458, 2560, 1440) beside it.
const Rect kNotesFrame(80, 60, 700, 500);
const Rect kMailFrame(1600, -400, 1200, 800);
const Rect kEditorFrame(2900, -300, 1100, 1000);

bool within2(const Rect& a, const Rect& b) {
    return std::fabs(a.minX() - b.minX()) <= 2 && std::fabs(a.minY() - b.minY()) <= 2 &&
           std::fabs(a.width() - b.width()) <= 2 && std::fabs(a.height() - b.height()) <= 2;
}

class RestorerScenarioTest : public ::testing::Test {
protected:
    RestorerDesktop d;
    SimWindowID notes = 0, mail = 0, editor = 0;

    void SetUp() override {
        d.addApp(kNotes, "com.example.notes", "Notes");
        d.addApp(kMail, "com.example.mail", "Mail");
        d.addApp(kEditor, "com.example.editor", "Editor");
        notes = d.addWindow(kNotes, kNotesFrame, "Ideas");
        mail = d.addWindow(kMail, kMailFrame, "Inbox");
        editor = d.addWindow(kEditor, kEditorFrame, "main.cpp");
    }

    WindowRestorer& r() { return *d.restorer; }
    void place(SimWindowID id, Rect frame) {
        d.ax->updateWindow(id, [&](SimWindow& w) { w.frame = frame; });
    }
    // Everything the system does when the external monitor goes: its windows land on the laptop.
    void unplugExternal() {
        d.displays->remove(SimDesktopPreset::kExternalID);
        place(mail, Rect(100, 100, 1200, 800));
        place(editor, Rect(300, 150, 1100, 800));
        d.displays->postScreenParametersChanged();
    }
    // The same monitor comes back under another display number and UUID; its serial,
    // vendor and model are those it had.
    void replugExternal() {
        auto external = SimDesktopPreset::external27();
        external.id = 7;
        external.uuid = "0F6A3C12-5B7E-4D21-9E83-1A2B3C4D5E6F";
        d.displays->add(external);
        d.displays->postScreenParametersChanged();
    }
    void expectBackInPlace() {
        EXPECT_PRED2(within2, d.ax->frame(notes), kNotesFrame);
        EXPECT_PRED2(within2, d.ax->frame(mail), kMailFrame);
        EXPECT_PRED2(within2, d.ax->frame(editor), kEditorFrame);
    }
};

TEST_F(RestorerScenarioTest, WindowsMovedWhileAsleepComeBackAfterWake) {
    d.text->setUTCOffset(9 * 3600);
    d.start();
    d.loop->advance(40);
    d.workspace->post(WorkspaceEvent::willSleep);
    EXPECT_EQ(d.snapshotReasons().back(), "before sleep");

    // Asleep for an hour; the system piles every window onto the laptop.
    d.loop->advance(3600);
    place(notes, Rect(0, 24, 700, 500));
    place(mail, Rect(0, 24, 1200, 800));
    place(editor, Rect(10, 30, 1100, 900));
    d.workspace->post(WorkspaceEvent::screensDidWake);
    d.workspace->post(WorkspaceEvent::didWake);
    // An application drags one window away again after the first pass.
    d.loop->advance(1.2);
    expectBackInPlace();
    place(mail, Rect(0, 24, 1200, 800));
    d.loop->advance(6);

    expectBackInPlace();
    EXPECT_FALSE(r().isFrozen());
    EXPECT_FALSE(r().status().isFrozen);
    EXPECT_EQ(r().status().lastRestore, "Restored 1 window · 10:00");
    auto passes = d.log->starting("restore pass ");
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_NE(passes[0].find("records=3 matched=3 moved=3 exact=3"), std::string::npos) << passes[0];
    EXPECT_NE(passes[1].find("moved=1 exact=1"), std::string::npos) << passes[1];
    EXPECT_NE(passes[2].find("moved=0 exact=0"), std::string::npos) << passes[2];
    EXPECT_EQ(d.snapshotReasons().back(), "after restore");
}

TEST_F(RestorerScenarioTest, AMonitorPluggedBackUnderANewNumberGetsItsWindowsBack) {
    d.start();
    d.loop->advance(20);
    unplugExternal();
    d.loop->advance(10);
    // The laptop alone has no history: nothing to restore, snapshots resume.
    EXPECT_EQ(r().status().lastRestore, "No snapshot for this monitor setup yet");
    EXPECT_FALSE(r().isFrozen());

    d.loop->advance(30);
    replugExternal();
    d.loop->advance(10);
    auto bothKey = d.key();
    EXPECT_EQ(d.watcher->displays().size(), 2u);
    EXPECT_EQ(d.setupReports.back().key, bothKey);
    // The same monitor identifier as before the unplug.
    EXPECT_EQ(d.snapshots.front().snapshot.configurationKey, bothKey);
    expectBackInPlace();
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(d.snapshots.back().snapshot.configurationKey, bothKey);
}

TEST_F(RestorerScenarioTest, WithThePolicyNothingAReplugMovesNothingAndSnapshotsResume) {
    d.start();
    auto bothKey = d.key();
    d.policies[bothKey] = ConnectPolicy::nothing;
    d.loop->advance(20);
    unplugExternal();
    d.loop->advance(10);
    d.loop->advance(30);
    Rect mailOnLaptop = d.ax->frame(mail);
    replugExternal();
    d.loop->advance(0.9);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(d.snapshotReasons().back(), "setup changed");
    EXPECT_EQ(d.snapshots.back().snapshot.configurationKey, bothKey);
    d.loop->advance(20);
    EXPECT_EQ(d.ax->frame(mail), mailOnLaptop);
    EXPECT_EQ(d.setupReports.back().policy, ConnectPolicy::nothing);
    EXPECT_EQ(d.snapshotReasons().back(), "timer");
}

// On X11 the monitors' change reaches the watcher as an event of its own, which may come
// after a periodic inventory that ran while the window manager was already moving the gone
// monitor's windows: that inventory must not become the layout "before the freeze".
TEST_F(RestorerScenarioTest, AnInventoryOverlappingAnUnplugIsNotTheLayoutRestoredAfterTheReplug) {
    d.start();
    auto bothKey = d.key();
    d.policies[bothKey] = ConnectPolicy::ask;
    d.loop->advance(10);
    d.queue()->hold();
    d.loop->advance(5);  // the timer's inventory at 15 waits on the queue
    ASSERT_TRUE(r().snapshotInFlight());

    // The monitor goes and its windows land on the laptop before the notification comes.
    d.displays->remove(SimDesktopPreset::kExternalID);
    place(mail, Rect(100, 100, 1200, 800));
    place(editor, Rect(300, 150, 1100, 800));
    d.queue()->release();
    d.loop->runPending();
    EXPECT_FALSE(r().snapshotInFlight());
    d.displays->postScreenParametersChanged();
    d.loop->advance(10);
    for (const auto& s : d.snapshots)
        if (s.snapshot.configurationKey == bothKey) EXPECT_LT(s.at, 15) << s.snapshot.reason;

    // Meanwhile the user moves a window on the laptop, so that no later snapshot equals it.
    place(notes, Rect(200, 90, 700, 500));
    d.loop->advance(30);
    replugExternal();
    d.loop->advance(0.9);
    ASSERT_EQ(d.setupReports.back().key, bothKey);
    ASSERT_EQ(d.setupReports.back().policy, ConnectPolicy::ask);
    EXPECT_FALSE(r().isFrozen()) << "snapshots run while the prompt waits";
    d.loop->advance(20);

    r().restoreLast(d.setupReports.back().frozenAt);
    expectBackInPlace();
}

TEST_F(RestorerScenarioTest, ABurstOfDisplayNotificationsDuringARestore) {
    d.start();
    d.loop->advance(20);
    d.workspace->post(WorkspaceEvent::willSleep);
    d.loop->advance(100);
    place(notes, Rect(0, 24, 700, 500));
    d.workspace->post(WorkspaceEvent::didWake);
    // Screen parameters keep changing for 8 s, the Dock appearing and going on the laptop.
    for (int i = 1; i <= 32; ++i) {
        d.loop->advance(0.25);
        double dock = i % 2 ? 70 : 0;
        d.displays->reshape(SimDesktopPreset::kLaptopID, Rect(0, 0, 1512, 982), Rect(0, dock, 1512, 958 - dock));
        d.displays->postScreenParametersChanged();
    }
    d.loop->advance(30);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_FALSE(r().status().isFrozen);
    EXPECT_EQ(r().restoreGeneration(), 0);
    EXPECT_TRUE(d.log->starting("restore: freeze timed out").empty());
    EXPECT_PRED2(within2, d.ax->frame(notes), kNotesFrame);
    ASSERT_TRUE(r().status().lastRestore.has_value());
    EXPECT_EQ(d.log->starting("restore pass ").size(), 3u);
}

TEST_F(RestorerScenarioTest, AnApplicationThatQuitsBetweenSnapshotAndRestore) {
    d.start();
    d.loop->advance(20);
    d.workspace->post(WorkspaceEvent::willSleep);
    d.loop->advance(100);
    d.workspace->terminate(kEditor);
    d.ax->removeApplication(kEditor);
    place(notes, Rect(0, 24, 700, 500));
    // Mail quits in the middle of the first pass, just after its size was written.
    d.ax->setCallHook([&](const SimAXCall& call) {
        if (call.op == "set" && call.pid == kMail) {
            d.ax->setCallHook(nullptr);
            d.workspace->terminate(kMail);
            d.ax->removeApplication(kMail);
        }
    });
    place(mail, Rect(0, 24, 1200, 800));
    d.workspace->post(WorkspaceEvent::didWake);
    d.loop->advance(10);

    auto passes = d.log->starting("restore pass ");
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_NE(passes[0].find("records=3 matched=2 moved=2 exact=1"), std::string::npos) << passes[0];
    EXPECT_NE(passes[1].find("records=3 matched=1 moved=0 exact=0"), std::string::npos) << passes[1];
    EXPECT_PRED2(within2, d.ax->frame(notes), kNotesFrame);
    EXPECT_FALSE(r().isFrozen());
    EXPECT_EQ(r().status().lastRestore->rfind("Restored 2 windows · ", 0), 0u);
}

TEST_F(RestorerScenarioTest, AWindowThatRefusesItsSizeCountsAsMovedButNotExact) {
    d.start();
    d.loop->advance(20);
    d.workspace->post(WorkspaceEvent::willSleep);
    d.loop->advance(100);
    // Notes now insists on being at least 900 × 700.
    d.ax->updateWindow(notes, [](SimWindow& w) {
        w.minSize = Size{900, 700};
        w.frame = Rect(0, 24, 900, 700);
    });
    d.workspace->post(WorkspaceEvent::didWake);
    d.loop->advance(10);
    auto passes = d.log->starting("restore pass ");
    ASSERT_EQ(passes.size(), 3u);
    for (const auto& p : passes) EXPECT_NE(p.find("matched=3 moved=1 exact=0"), std::string::npos) << p;
    // At the target's corner, larger than asked; tried again on every pass, never exact.
    EXPECT_EQ(d.ax->frame(notes), Rect(80, 60, 900, 700));
    EXPECT_EQ(r().status().lastRestore->rfind("Restored 1 window · ", 0), 0u);
    EXPECT_FALSE(r().isFrozen());
}

TEST_F(RestorerScenarioTest, AccessLostMidRestore) {
    d.start();
    d.loop->advance(20);
    d.workspace->post(WorkspaceEvent::willSleep);
    d.loop->advance(100);
    place(notes, Rect(0, 24, 700, 500));
    place(mail, Rect(0, 24, 1200, 800));
    d.workspace->post(WorkspaceEvent::didWake);
    d.loop->advance(1.2);  // the first pass ran at 1.0 s
    ASSERT_EQ(d.log->starting("restore pass ").size(), 1u);
    std::string restored = *r().status().lastRestore;
    EXPECT_EQ(restored.rfind("Restored 2 windows · ", 0), 0u);

    d.ax->setTrusted(false);
    place(notes, Rect(0, 24, 700, 500));
    d.loop->advance(10);
    // Nothing more moved, the restore ended, and the status still says what was restored.
    EXPECT_EQ(d.log->starting("restore pass ").size(), 1u);
    EXPECT_EQ(d.ax->frame(notes), Rect(0, 24, 700, 500));
    EXPECT_FALSE(r().isFrozen());
    EXPECT_FALSE(r().status().isFrozen);
    EXPECT_EQ(r().status().lastRestore, restored);

    d.ax->setTrusted(true);
    d.loop->advance(15);
    EXPECT_EQ(d.snapshotReasons().back(), "timer");
}

} // namespace
} // namespace qb
