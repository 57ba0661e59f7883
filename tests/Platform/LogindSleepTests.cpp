// Sleep and wake from systemd-logind's signal, on a bus of the test's own.
#include "Platform/Linux/LogindSleep.h"

#include "Support/PrivateBus.h"
#include "Support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace qb {
namespace {

// Runs the default GLib context, where the signal arrives, until the condition holds.
bool iterateUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

// Awake, the program holds a delay lock, so the machine waits for what it does before sleep;
// it lets go once the handler has run, and takes a new one once the machine woke.
TEST(LogindSleepTests, TheSignalsReachTheHandlerInOrderAndTheMachineWaitsForTheHandlerBeforeSleep) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ok()) << "no dbus-daemon (scripts/deps.sh installs it)";
    bus.answerInhibit();
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    std::vector<bool> seen;
    std::vector<int> heldInHandler;
    std::string problem;
    auto sleep = LogindSleep::connect(
        [&](bool sleeping) {
            seen.push_back(sleeping);
            heldInHandler.push_back(bus.locksHeld());
        },
        problem);
    ASSERT_TRUE(sleep) << problem;
    ASSERT_TRUE(iterateUntil([&] { return bus.locksHeld() == 1; })) << "no delay lock taken";
    EXPECT_EQ(bus.inhibits(), (std::vector<std::string>{"sleep Quorbelle Saving where the windows are delay"}));

    bus.prepareForSleep(true);
    ASSERT_TRUE(iterateUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(heldInHandler, std::vector<int>{1}) << "the machine waits while the handler runs";
    EXPECT_TRUE(iterateUntil([&] { return bus.locksHeld() == 0; })) << "and may sleep once it is done";

    bus.prepareForSleep(false);
    ASSERT_TRUE(iterateUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    ASSERT_TRUE(iterateUntil([&] { return bus.locksHeld() == 1; })) << "no new lock after waking";
    EXPECT_EQ(bus.inhibits().size(), 2u);

    // Gone with its owner: the lock goes too.
    sleep.reset();
    EXPECT_TRUE(iterateUntil([&] { return bus.locksHeld() == 0; }));
}

// A signal already waiting on the loop when the owner goes must not reach the handler, whose
// captures may be gone by then. Sent while the connection is still open, so that it does
// arrive: only the owner's going can keep it from the handler.
TEST(LogindSleepTests, ASignalWaitingOnTheLoopWhenTheOwnerGoesNeverReachesTheHandler) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ok()) << "no dbus-daemon (scripts/deps.sh installs it)";
    bus.answerInhibit();
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    std::vector<bool> seen;
    std::string problem;
    auto sleep = LogindSleep::connect([&](bool sleeping) { seen.push_back(sleeping); }, problem);
    ASSERT_TRUE(sleep) << problem;
    ASSERT_TRUE(iterateUntil([&] { return bus.locksHeld() == 1; }));
    // Asleep and the lock let go: nothing of the program's is on its way any more.
    bus.prepareForSleep(true);
    ASSERT_TRUE(iterateUntil([&] { return seen.size() == 1 && bus.locksHeld() == 0; }));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }

    bus.prepareForSleep(false);
    // Waits, without running the loop, until the signal is there to be dispatched.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!g_main_context_pending(nullptr)) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    sleep.reset();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(seen, std::vector<bool>{true}) << "the waiting signal reached the handler of an owner that is gone";
    EXPECT_EQ(bus.inhibits().size(), 1u) << "a lock was asked for after the owner went";
}

// Where nothing answers for logind's locks the signals still come through.
TEST(LogindSleepTests, WithoutDelayLocksTheSignalsStillReachTheHandler) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ok()) << "no dbus-daemon (scripts/deps.sh installs it)";
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    std::vector<bool> seen;
    std::string problem;
    auto sleep = LogindSleep::connect([&](bool sleeping) { seen.push_back(sleeping); }, problem);
    ASSERT_TRUE(sleep) << problem;
    bus.prepareForSleep(true);
    bus.prepareForSleep(false);
    ASSERT_TRUE(iterateUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(LogindSleepTests, WithoutASystemBusThereIsNothingToListenToAndItSaysWhy) {
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/qb-no-bus");
    std::string problem;
    auto sleep = LogindSleep::connect([](bool) {}, problem);
    EXPECT_FALSE(sleep);
    EXPECT_FALSE(problem.empty());
}

} // namespace
} // namespace qb
