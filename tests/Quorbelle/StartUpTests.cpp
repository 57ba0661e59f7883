// Start-up in order, the access poll on the virtual clock, the permission window's button,
// and the model's part of display changes.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimTextServices.h"
#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Calls = std::vector<std::string>;

class StartUpTests : public test::DesktopModelFixture {
protected:
    // The access poll's interval, or 0 when no poll is scheduled.
    double pollInterval() {
        for (const auto& t : loop->repeatingTimers())
            if (t.interval == AppModel::kTrustPollMissing || t.interval == AppModel::kTrustPollWorking) return t.interval;
        return 0;
    }
    // Each window the program makes, with the virtual time it came at, from now on.
    void timeCalls(AppModel&) {
        // The set-up window, with whether it came as a first run.
        windows->onMake = [this](const SimAppWindow& window) {
            auto view = window.contentAs<UseCaseView>();
            timed.push_back(window.spec.title + (view && view->firstRun() ? " (first run)" : "") + " @" + now());
        };
    }
    std::string now() { return std::to_string(loop->monotonic()).substr(0, 4); }
    Calls timed;
};

// Hands every log line to a callback.
struct CallbackSink : LogSink {
    std::function<void(const std::string&)> onLine;
    void write(LogLevel, const std::string&, const std::string&, const std::string& text) override { onLine(text); }
};

TEST_F(StartUpTests, StartRunsItsStepsInOrder) {
    desktop->accessibility->setTrusted(false);
    // The hooks' "listgrids" runs inside runSelfTests: its first line marks that step.
    defaults->setArgument("listgrids", "YES");
    model = makeModel();
    // What is already done when each step is reached.
    Calls seen;
    auto record = [&](const std::string& call) {
        bool restorerTimer = false;
        for (const auto& t : loop->repeatingTimers()) restorerTimer |= t.interval == WindowRestorer::kDefaultInterval;
        seen.push_back(call + ": focus " + (menus->observerCount() ? "y" : "n") + ", hot keys " +
                       std::to_string(desktop->hotKeys->registered().size()) + ", displays " +
                       std::to_string(model->displays->size()) + ", restorer timer " + (restorerTimer ? "y" : "n") +
                       ", poll " + (model->trustTimer ? "y" : "n") + ", toasts " +
                       (model->toasts().isStarted() ? "y" : "n"));
    };
    windows->onMake = [&](const SimAppWindow& window) { record("window " + window.spec.title); };
    auto sink = std::make_shared<CallbackSink>();
    bool listed = false;
    sink->onLine = [&](const std::string& line) {
        if (line.rfind("listgrids: ", 0) == 0 && !std::exchange(listed, true)) record("runSelfTests");
    };
    auto previous = log::sink();
    log::setSink(sink);
    model->start();
    log::setSink(previous);
    EXPECT_EQ(seen, (Calls{
                        "window Welcome to Quorbelle: focus y, hot keys 32, displays 2, restorer timer y, poll n, toasts y",
                        "runSelfTests: focus y, hot keys 32, displays 2, restorer timer y, poll y, toasts y",
                    }));
    // The restorer was hooked up before it started: its status reached the model, and it
    // follows the automatic-restore setting.
    EXPECT_TRUE(model->ruleController().isObserving());
    EXPECT_TRUE(model->restorer().isEnabled);
    EXPECT_TRUE(model->restorer().onSnapshot != nullptr);
    EXPECT_TRUE(model->watcher().onBurstStart && model->watcher().onSettled);
    // The monitor setups answer the restorer's hooks.
    model->setups().update("k", [](SetupProfile& p) { p.policy = ConnectPolicy::ask; });
    EXPECT_EQ(model->restorer().connectPolicy("k"), ConnectPolicy::ask);
    EXPECT_TRUE(model->restorer().onSetupConnected != nullptr);
    // Without access there is no use-case set-up.
    loop->advance(3);
    EXPECT_TRUE(windows->windowsTitled(UseCaseOnboarding::kTitle).empty());
}

TEST_F(StartUpTests, AutoRestoreOffReachesTheRestorerAtStart) {
    defaults->preset("autoRestore", false);
    model = makeModel();
    model->start();
    EXPECT_FALSE(model->restorer().isEnabled);
}

TEST_F(StartUpTests, SnapshotsFeedTheRememberedSizes) {
    startModel();
    // The first snapshot of start-up went to the remembered sizes.
    EXPECT_TRUE(model->sizes().data().count("com.apple.Notes"));
    EXPECT_TRUE(model->restoreStatus->lastSnapshotAt.has_value());
}

TEST_F(StartUpTests, AFirstRunWithAccessOffersTheUseCaseSetUpOneSecondLater) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool offered;
    };
    std::vector<Case> cases = {
        {"first run", [] {}, true},
        {"already set up", [this] { defaults->preset("didOnboardUseCase", true); }, false},
        // Any value for a hook key counts, even a flag that is off.
        {"diagnostic hook", [this] { defaults->preset("restoretest", false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = std::make_shared<SimUserDefaults>();
        c.prepare();
        timed.clear();
        model = makeModel();
        model->start();
        timeCalls(*model);
        loop->advance(0.99);
        EXPECT_TRUE(timed.empty());
        loop->advance(2);
        EXPECT_EQ(timed, c.offered ? Calls{"Set Up Quorbelle (first run) @1.00"} : Calls{});
        EXPECT_EQ(pollInterval(), 5.0);
    }
}

TEST_F(StartUpTests, TheAccessPollFollowsGrantsAndWithdrawals) {
    desktop->accessibility->setTrusted(false);
    model = makeModel();
    model->start();
    timeCalls(*model);
    auto permission = windows->latest(OnboardingWindow::kTitle);
    ASSERT_TRUE(permission);
    EXPECT_TRUE(permission->isVisible());
    EXPECT_EQ(pollInterval(), 1.0);

    loop->advance(2.5);
    desktop->accessibility->setTrusted(true);  // the user grants access at 2.5 s
    loop->advance(0.49);
    EXPECT_FALSE(model->isTrusted);
    loop->advance(0.01);  // the poll at 3 s notices
    EXPECT_TRUE(model->isTrusted);
    EXPECT_EQ(pollInterval(), 5.0);
    loop->advance(1.1);
    EXPECT_TRUE(permission->isVisible());
    loop->advance(0.2);  // closed 1.2 s after the poll saw access
    EXPECT_FALSE(permission->isVisible());
    loop->advance(0.7);
    EXPECT_EQ(timed, (Calls{"Set Up Quorbelle (first run) @4.50"}));

    // Losing access only speeds the poll up: no window opens.
    timed.clear();
    desktop->accessibility->setTrusted(false);
    loop->advance(3);  // the 5 s poll at 8 s
    EXPECT_FALSE(model->isTrusted);
    EXPECT_EQ(pollInterval(), 1.0);
    EXPECT_TRUE(timed.empty());

    // A new grant after the set-up was done closes the window and offers nothing.
    model->onboarding().show();
    defaults->preset("didOnboardUseCase", true);
    desktop->accessibility->setTrusted(true);
    loop->advance(1);
    EXPECT_TRUE(model->isTrusted);
    EXPECT_TRUE(permission->isVisible());
    loop->advance(2);
    EXPECT_FALSE(permission->isVisible());
    EXPECT_TRUE(timed.empty());
    EXPECT_EQ(windows->windowsTitled(OnboardingWindow::kTitle).size(), 1u);
}

TEST_F(StartUpTests, AHookSuppressesTheSetUpOnlyAtStart) {
    defaults->preset("listgrids", true);
    desktop->accessibility->setTrusted(false);
    model = makeModel();
    model->start();
    timeCalls(*model);
    desktop->accessibility->setTrusted(true);
    loop->advance(3);
    EXPECT_FALSE(windows->latest(OnboardingWindow::kTitle)->isVisible());
    EXPECT_EQ(timed, (Calls{"Set Up Quorbelle (first run) @2.50"}));
}

TEST_F(StartUpTests, TheDelayedSetUpHoldsTheModelWeakly) {
    desktop->accessibility->setTrusted(false);
    model = makeModel();
    model->start();
    desktop->accessibility->setTrusted(true);
    loop->advance(1);
    ASSERT_TRUE(model->isTrusted);
    std::weak_ptr<AppModel> weak = model;
    const size_t windowsBefore = windows->madeCount();
    model.reset();
    // The pending set-up block does not keep the model (nor the run loop it owns) alive.
    EXPECT_TRUE(weak.expired());
    loop->advance(2);
    EXPECT_EQ(windows->madeCount(), windowsBefore);  // the block found no model and showed nothing
}

TEST_F(StartUpTests, TrustedButFailingAccessNeedsTheApplicationAddedAgain) {
    startModel();
    desktop->accessibility->setStaleGrant(true);
    loop->advance(5);
    EXPECT_FALSE(model->isTrusted);
    EXPECT_TRUE(model->needsReAdd);
    // needsReAdd is assigned on every tick.
    int changes = 0;
    auto token = model->needsReAdd.subscribe([&](bool) { ++changes; });
    loop->advance(3);
    EXPECT_EQ(changes, 3);

    model->openAccessibilitySettings();
    EXPECT_EQ(desktop->accessibility->promptCount(), 1);
    EXPECT_EQ(opener->openedURLs,
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));
    loop->advance(0.59);
    EXPECT_TRUE(opener->revealed.empty());
    loop->advance(0.01);
    EXPECT_EQ(opener->revealed, (std::vector<std::vector<std::filesystem::path>>{{"/Applications/Quorbelle.app"}}));
}

TEST_F(StartUpTests, ThePermissionButtonRevealsNothingWhenAccessIsSimplyMissing) {
    desktop->accessibility->setTrusted(false);
    model = makeModel();
    model->start();
    model->openAccessibilitySettings();
    loop->advance(1);
    EXPECT_EQ(opener->openedURLs.size(), 1u);
    EXPECT_TRUE(opener->revealed.empty());
}

class DisplayChangeTests : public test::DesktopModelFixture {
protected:
    std::string timeNow() { return SimTextServices().shortTime(loop->now()); }
    void settle() {
        desktop->displays->postScreenParametersChanged();
        loop->advance(1);
    }
};

TEST_F(DisplayChangeTests, TheMonitorTextNamesMonitorsThatCameAndWentOnly) {
    startModel();
    ASSERT_EQ(model->displays->size(), 2u);
    EXPECT_EQ(model->lastMonitorChange.get(), std::nullopt);

    desktop->displays->remove(SimDesktopPreset::kExternalID);
    desktop->displays->postScreenParametersChanged();
    EXPECT_TRUE(model->restoreStatus->isFrozen);  // frozen at the first notice
    loop->advance(1);
    EXPECT_EQ(model->displays->size(), 1u);
    EXPECT_EQ(model->lastMonitorChange.get(), "Studio 27 disconnected · " + timeNow());

    // A new resolution on the same monitor: new displays, the text stays.
    loop->advance(120);
    desktop->displays->reshape(SimDesktopPreset::kLaptopID, Rect(0, 0, 1800, 1169), Rect(0, 0, 1800, 1145));
    std::string before = *model->lastMonitorChange.get();
    settle();
    EXPECT_EQ(model->displays->at(0).frame, Rect(0, 0, 1800, 1169));
    EXPECT_EQ(model->lastMonitorChange.get(), before);

    // A nickname names the monitor when it comes back.
    std::string external;
    for (const auto& k : model->watcher().registry().known())
        if (k.fingerprint.name == "Studio 27") external = k.id;
    model->watcher().registry().setNickname(std::string("Desk"), external);
    desktop->displays->add(SimDesktopPreset::external27());
    settle();
    EXPECT_EQ(model->displays->size(), 2u);
    EXPECT_EQ(model->lastMonitorChange.get(), "Desk connected · " + timeNow());
}

TEST_F(DisplayChangeTests, SeveralMonitorsAndUnknownOnesInOneLine) {
    startModel();
    DisplayWatcher::Event event;
    event.displays = model->displays.get();
    event.change.added = {"never-seen", model->displays->at(1).monitorID};
    event.change.removed = {model->displays->at(0).monitorID};
    model->displaysChanged(event);
    EXPECT_EQ(model->lastMonitorChange.get(),
              "Monitor connected, Studio 27 connected, Built-in Retina Display disconnected · " + timeNow());
}

} // namespace
} // namespace qb
