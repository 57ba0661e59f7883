#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimAccessibilityObservers.h"
#include "Platform/Sim/SimMenuTracking.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimWorkspace.h"
#include "Quorbelle/FocusTracker.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

constexpr int kNotes = 101, kMail = 102, kTerminal = 103;

class FocusTrackerTests : public test::LogCaptureTest {
protected:
    FocusTrackerTests() {
        addApp(kNotes, "com.example.notes", "Notes");
        addApp(kMail, "com.example.mail", "Mail");
        addApp(kTerminal, "com.example.terminal", "Terminal");
        notes1 = addWindow(kNotes, "Shopping");
        notes2 = addWindow(kNotes, "Ideas");
        mail1 = addWindow(kMail, "Inbox");
        term1 = addWindow(kTerminal, "zsh");
    }

    void addApp(int pid, const char* bundle, const char* name) {
        ax->addApplication(pid);
        workspace->addApplication(RunningApplication{pid, bundle, name});
    }
    SimWindowID addWindow(int pid, const char* title) {
        SimWindow w;
        w.title = title;
        w.frame = Rect(100, 100, 800, 600);
        return ax->addWindow(pid, w);
    }
    // The user clicks into a window: its application comes to the front (activation) or,
    // when it is in front already, its focused window changes (accessibility notification).
    void focus(int pid, SimWindowID window) {
        ax->setFocusedWindow(pid, window);
        auto front = workspace->frontmostApplication();
        if (front && front->pid == pid) observers->post(pid, kAXFocusedWindowChangedNotification);
        else workspace->activate(pid);
    }
    std::vector<std::string> historyTitles() const {
        std::vector<std::string> titles;
        for (auto& e : tracker.history()) titles.push_back(e.window->title().value_or("?"));
        return titles;
    }

    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimAccessibility> ax = std::make_shared<SimAccessibility>(loop);
    std::shared_ptr<SimWorkspace> workspace = std::make_shared<SimWorkspace>();
    std::shared_ptr<SimAccessibilityObservers> observers = std::make_shared<SimAccessibilityObservers>();
    std::shared_ptr<SimMenuTracking> menus = std::make_shared<SimMenuTracking>();
    FocusTracker tracker{ax, workspace, observers, menus, loop};
    SimWindowID notes1 = 0, notes2 = 0, mail1 = 0, term1 = 0;
};

TEST_F(FocusTrackerTests, StartRecordsTheFrontWindowAndFollowsFocusChanges) {
    ax->setFocusedWindow(kNotes, notes1);
    workspace->setFrontmost(kNotes);
    tracker.start();
    EXPECT_EQ(historyTitles(), (std::vector<std::string>{"Shopping"}));
    EXPECT_EQ(tracker.observedPID(), kNotes);

    focus(kNotes, notes2);  // another window of the same application
    focus(kNotes, notes2);  // the same window again adds nothing
    focus(kMail, mail1);
    focus(kNotes, notes2);
    EXPECT_EQ(historyTitles(), (std::vector<std::string>{"Shopping", "Ideas", "Inbox", "Ideas"}));
    // The observer follows the frontmost application only.
    EXPECT_EQ(observers->attachedCount(kNotes), 1);
    EXPECT_EQ(observers->attachedCount(kMail), 0);
}

TEST_F(FocusTrackerTests, HistoryKeepsTheNewestTwelve) {
    tracker.start();
    for (int i = 0; i < 13; ++i) {
        focus(kNotes, i % 2 ? notes2 : notes1);
        loop->advance(1);
    }
    ASSERT_EQ(tracker.history().size(), 12u);
    EXPECT_EQ(tracker.history().front().at, Date{SimRunLoop::kStartDate + 1});
    EXPECT_EQ(tracker.history().back().at, Date{SimRunLoop::kStartDate + 12});
}

TEST_F(FocusTrackerTests, WithoutAccessNothingIsRecorded) {
    ax->setTrusted(false);
    tracker.start();
    focus(kNotes, notes1);
    focus(kMail, mail1);
    EXPECT_TRUE(tracker.history().empty());
    EXPECT_EQ(tracker.current(), std::nullopt);
}

TEST_F(FocusTrackerTests, CurrentAsksTheFrontApplicationOrFallsBackToHistoryWhenThisProgramIsInFront) {
    tracker.start();
    focus(kNotes, notes1);
    focus(kMail, mail1);
    ax->setFocusedWindow(kMail, std::nullopt);
    ax->setMainWindow(kMail, std::nullopt);
    EXPECT_EQ(tracker.current(), std::nullopt);  // Mail is in front and has no window now
    ax->setFocusedWindow(kMail, mail1);
    auto current = tracker.current();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->window->title(), "Inbox");
    EXPECT_EQ(current->app.pid, kMail);

    // This program's settings window comes to the front: the newest entry is meant.
    workspace->addApplication(RunningApplication{500, "com.ternwick.quorbelle", "Quorbelle"});
    workspace->activate(500);
    EXPECT_EQ(tracker.observedPID(), kMail);  // this program is never observed
    current = tracker.current();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->window->title(), "Inbox");
}

TEST_F(FocusTrackerTests, MenuTargetIsTheNewestEntryOlderThanSixTenthsOfASecond) {
    tracker.start();
    focus(kNotes, notes1);
    loop->advance(2);
    focus(kMail, mail1);  // a click right before the menu opens
    loop->advance(0.5);
    menus->beginTracking();
    ASSERT_TRUE(tracker.menuTarget());
    EXPECT_EQ(tracker.menuTarget()->window->title(), "Shopping");
    EXPECT_EQ(logs.infos(), (std::vector<std::string>{
                                "menu target: kept Notes window; focus moved to Mail right before the menu opened"}));

    // A submenu keeps the target even when focus moved meanwhile.
    loop->advance(1);
    menus->beginTracking();
    EXPECT_EQ(tracker.menuTarget()->window->title(), "Shopping");
    menus->endTracking();
    menus->endTracking();
    menus->endTracking();  // more ends than begins
    EXPECT_EQ(tracker.openMenus(), 0);
    // The target stays after the menu closed.
    EXPECT_EQ(tracker.menuTargetOrCurrent()->window->title(), "Shopping");

    // Focus held for a while: the newest entry is the target and nothing is logged.
    logs.clear();
    focus(kTerminal, term1);
    loop->advance(2);
    menus->beginTracking();
    EXPECT_EQ(tracker.menuTarget()->window->title(), "zsh");
    EXPECT_TRUE(logs.infos().empty());
}

TEST_F(FocusTrackerTests, AtExactlySixTenthsTheNewestEntryIsTheTarget) {
    tracker.start();
    focus(kNotes, notes1);
    loop->advance(0.6);
    menus->beginTracking();  // 0.6 s is not more than 0.6 s: no older entry, so the newest
    EXPECT_EQ(tracker.menuTarget()->window->title(), "Shopping");
    EXPECT_TRUE(logs.infos().empty());
}

TEST_F(FocusTrackerTests, WithAnEmptyHistoryAMenuHasNoTarget) {
    tracker.start();
    menus->beginTracking();
    EXPECT_EQ(tracker.menuTarget(), std::nullopt);
    EXPECT_EQ(tracker.menuTargetOrCurrent(), std::nullopt);
}

TEST_F(FocusTrackerTests, AFailedObserverIsNotRetriedUntilAnotherApplicationWasObserved) {
    observers->failCreation(kNotes);
    tracker.start();
    focus(kNotes, notes1);
    workspace->activate(kNotes);
    workspace->activate(kNotes);
    EXPECT_EQ(observers->creationAttempts(), (std::vector<int>{kNotes}));
    EXPECT_FALSE(tracker.hasObserver());
    EXPECT_EQ(tracker.observedPID(), kNotes);
    // Activation still records, but focus changes inside Notes go unseen.
    ax->setFocusedWindow(kNotes, notes2);
    EXPECT_EQ(observers->post(kNotes, kAXFocusedWindowChangedNotification), 0);
    EXPECT_EQ(historyTitles(), (std::vector<std::string>{"Shopping"}));

    focus(kMail, mail1);
    workspace->activate(kNotes);
    EXPECT_EQ(observers->creationAttempts(), (std::vector<int>{kNotes, kMail, kNotes}));
    EXPECT_EQ(historyTitles(), (std::vector<std::string>{"Shopping", "Inbox", "Ideas"}));
}

TEST_F(FocusTrackerTests, NotificationsAfterTheTrackerIsGoneDoNothing) {
    auto tracker2 = std::make_unique<FocusTracker>(ax, workspace, observers, menus, loop);
    tracker2->start();
    focus(kNotes, notes1);
    EXPECT_EQ(menus->observerCount(), 2u);
    tracker2.reset();
    // Its observers went with it: nothing calls into the freed tracker.
    EXPECT_EQ(menus->observerCount(), 0u);
    EXPECT_EQ(observers->attachedCount(kNotes), 0);
    focus(kMail, mail1);
    menus->beginTracking();
    EXPECT_EQ(observers->post(kMail, kAXFocusedWindowChangedNotification), 0);
}

} // namespace
} // namespace qb
