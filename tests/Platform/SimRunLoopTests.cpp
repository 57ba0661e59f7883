#include "Platform/Sim/SimRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qb {
namespace {

struct Event {
    std::string name;
    double at;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) { return os << e.name << "@" << e.at; }

class SimRunLoopTest : public ::testing::Test {
protected:
    SimRunLoop loop;
    std::vector<Event> events;

    RunLoopBlock record(std::string name) {
        return [this, name] { events.push_back({name, loop.monotonic()}); };
    }
};

TEST_F(SimRunLoopTest, StartsAtTheFixedDate) {
    EXPECT_EQ(loop.monotonic(), 0);
    EXPECT_EQ(loop.now().secondsSince1970, 1767225600);  // 2026-01-01T00:00:00Z
    loop.advance(2.5);
    EXPECT_EQ(loop.now().secondsSince1970, 1767225602.5);
}

TEST_F(SimRunLoopTest, TimersDelaysCancellationAndSleepInterleaveInTimeOrder) {
    auto b = loop.asyncAfter(2, record("b"));
    auto a = loop.asyncAfter(1, [this] {
        events.push_back({"a", loop.monotonic()});
        loop.sleep(0.7);  // the main thread is busy until 1.7
    });
    auto t = loop.scheduleRepeating(1.5, 0.2, record("t"));
    auto x = loop.asyncAfter(1.2, record("x"));
    loop.async(record("now"));
    x->cancel();

    EXPECT_EQ(loop.advance(3.2), 5u);

    // The timer due at 1.5 waits for the sleeping block and fires at 1.7; its next firing
    // keeps to the interval's multiples (3.0).
    std::vector<Event> expected{{"now", 0}, {"a", 1}, {"t", 1.7}, {"b", 2}, {"t", 3}};
    EXPECT_EQ(events, expected);
    EXPECT_DOUBLE_EQ(loop.monotonic(), 3.2);
    EXPECT_FALSE(a->isValid());
    EXPECT_FALSE(b->isValid());
    EXPECT_FALSE(x->isValid());
    EXPECT_TRUE(t->isValid());
    EXPECT_EQ(loop.sleeps(), std::vector<double>{0.7});
}

TEST_F(SimRunLoopTest, TiesRunInSubmissionOrder) {
    auto timer = loop.scheduleRepeating(1, 0, record("timer"));  // first at 1, then 2
    auto a = loop.asyncAfter(2, record("a"));
    auto b = loop.asyncAfter(1, record("b"));
    auto c = loop.asyncAfter(2, record("c"));
    loop.async(record("d"));
    auto e = loop.asyncAfter(0, record("e"));
    loop.advance(2);
    std::vector<Event> expected{{"d", 0}, {"e", 0}, {"timer", 1}, {"b", 1}, {"timer", 2}, {"a", 2}, {"c", 2}};
    EXPECT_EQ(events, expected);
}

TEST_F(SimRunLoopTest, RepeatingTimerFiresAtExactMultiplesAndRecordsTolerance) {
    int fired = 0;
    CancellableHandle timer;
    timer = loop.scheduleRepeating(0.25, 0.05, [&] {
        events.push_back({"t", loop.monotonic()});
        if (++fired == 3) timer->cancel();  // a timer may cancel itself while firing
    });
    auto snapshot = loop.scheduleRepeating(15, 2, [] {});
    ASSERT_EQ(loop.repeatingTimers().size(), 2u);
    EXPECT_EQ(loop.repeatingTimers()[1].interval, 15);
    EXPECT_EQ(loop.repeatingTimers()[1].tolerance, 2);
    EXPECT_EQ(loop.repeatingTimers()[0].tolerance, 0.05);

    for (int i = 0; i < 8; ++i) loop.advance(0.125);
    std::vector<Event> expected{{"t", 0.25}, {"t", 0.5}, {"t", 0.75}};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(timer->isValid());
    ASSERT_EQ(loop.repeatingTimers().size(), 1u);
    EXPECT_EQ(loop.repeatingTimers()[0].nextFire, 15);
    snapshot->cancel();
    EXPECT_TRUE(loop.repeatingTimers().empty());
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(SimRunLoopTest, RepeatingTimerSkipsFiringsMissedWhileTheThreadSlept) {
    auto timer = loop.scheduleRepeating(0.25, 0, [this] {
        events.push_back({"t", loop.monotonic()});
        if (events.size() == 1) loop.sleep(0.6);  // until 0.85
    });
    loop.advance(1.3);
    std::vector<Event> expected{{"t", 0.25}, {"t", 1.0}, {"t", 1.25}};
    EXPECT_EQ(events, expected);
}

TEST_F(SimRunLoopTest, SleepMovesTheClockWithoutRunningAnything) {
    auto later = loop.asyncAfter(1, record("later"));
    loop.sleep(5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(loop.monotonic(), 5);
    // The overdue block runs when the loop next processes, at the current time.
    loop.runPending();
    EXPECT_EQ(events, (std::vector<Event>{{"later", 5}}));
}

TEST_F(SimRunLoopTest, RunPendingRunsWhatIsDueNowIncludingWhatItAdds) {
    loop.async([this] {
        events.push_back({"first", loop.monotonic()});
        loop.async(record("added"));
        loop.asyncAfter(0.1, record("future"));
    });
    EXPECT_EQ(loop.runPending(), 2u);
    EXPECT_EQ(events, (std::vector<Event>{{"first", 0}, {"added", 0}}));
    EXPECT_EQ(loop.monotonic(), 0);
    EXPECT_EQ(loop.pendingCount(), 1u);
    EXPECT_EQ(loop.nextFireTime(), 0.1);
}

TEST_F(SimRunLoopTest, RunUntilStopsWhenThePredicateHolds) {
    int count = 0;
    auto t = loop.scheduleRepeating(0.5, 0, [&] { ++count; });
    EXPECT_TRUE(loop.runUntil([&] { return count == 3; }, 10));
    EXPECT_EQ(loop.monotonic(), 1.5);
    EXPECT_FALSE(loop.runUntil([&] { return count == 100; }, 1));
    EXPECT_EQ(loop.monotonic(), 2.5);
    EXPECT_EQ(count, 5);
    loop.runUntil(Date{SimRunLoop::kStartDate + 4});
    EXPECT_EQ(loop.monotonic(), 4);
    EXPECT_EQ(count, 8);
}

TEST_F(SimRunLoopTest, MainThreadIsTheCreatorsAndNotInsideQueueBlocks) {
    EXPECT_TRUE(loop.isMainThread());
    bool onOther = true;
    std::thread([&] { onOther = loop.isMainThread(); }).join();
    EXPECT_FALSE(onOther);

    auto q = loop.makeSerialQueue("quorbelle.inventory");
    bool inQueue = true;
    q->async([&] { inQueue = loop.isMainThread(); });
    loop.runPending();
    EXPECT_FALSE(inQueue);
    EXPECT_TRUE(loop.isMainThread());
}

TEST_F(SimRunLoopTest, SleepFromAnotherThreadAdvancesTheSharedClock) {
    std::thread([&] { loop.sleep(0.35); }).join();
    EXPECT_DOUBLE_EQ(loop.monotonic(), 0.35);
}

TEST_F(SimRunLoopTest, SerialQueueRunsInOrderWhenTheLoopProcesses) {
    auto q = loop.makeSerialQueue("q");
    EXPECT_EQ(q->label(), "q");
    EXPECT_EQ(loop.queue("q"), loop.queues()[0]);
    q->async(record("q1"));
    loop.async(record("main"));
    q->async(record("q2"));
    EXPECT_TRUE(events.empty());  // nothing runs by itself
    loop.runPending();
    EXPECT_EQ(events, (std::vector<Event>{{"q1", 0}, {"main", 0}, {"q2", 0}}));
}

TEST_F(SimRunLoopTest, HeldQueueWaitsForDrain) {
    auto q = loop.queue("held");
    EXPECT_EQ(q, nullptr);
    loop.makeSerialQueue("held");
    q = loop.queue("held");
    q->hold();
    q->async(record("1"));
    q->async([this] {
        events.push_back({"2", loop.monotonic()});
        loop.queue("held")->async(record("3"));  // added while draining: runs in the same drain
    });
    loop.advance(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(q->pendingCount(), 2u);
    EXPECT_TRUE(q->drainOne());
    EXPECT_EQ(q->drain(), 2u);
    EXPECT_EQ(events, (std::vector<Event>{{"1", 1}, {"2", 1}, {"3", 1}}));
    EXPECT_EQ(q->completedCount(), 3u);

    q->async(record("4"));
    q->release();
    loop.runPending();
    EXPECT_EQ(events.back(), (Event{"4", 1}));
    EXPECT_FALSE(q->drainOne());
}

TEST_F(SimRunLoopTest, RealThreadQueueHandsResultsBackThroughAsync) {
    auto queue = std::static_pointer_cast<SimSerialQueue>(loop.makeSerialQueue("quorbelle.inventory"));
    queue->runOnRealThread(true);
    constexpr int kBlocks = 500;
    std::vector<int> delivered;  // touched on the main thread only
    std::atomic<bool> offMain{true};
    std::thread::id mainId = std::this_thread::get_id();
    for (int i = 0; i < kBlocks; ++i) {
        queue->async([&, i] {
            if (std::this_thread::get_id() == mainId || loop.isMainThread()) offMain = false;
            loop.async([&, i] { delivered.push_back(i); });
        });
    }
    // The main thread keeps serving its loop while the queue posts.
    while (delivered.size() < static_cast<size_t>(kBlocks)) {
        loop.runPending();
        if (queue->pendingCount() == 0) {
            queue->waitUntilIdle();
            loop.runPending();
            break;
        }
    }
    ASSERT_EQ(delivered.size(), static_cast<size_t>(kBlocks));
    for (int i = 0; i < kBlocks; ++i) EXPECT_EQ(delivered[i], i);
    EXPECT_TRUE(offMain);
    EXPECT_EQ(queue->completedCount(), static_cast<size_t>(kBlocks));
}

TEST_F(SimRunLoopTest, RealThreadQueueHonoursHoldAndGivesItsBlocksBackToTheLoop) {
    auto queue = std::static_pointer_cast<SimSerialQueue>(loop.makeSerialQueue("q"));
    const auto mainId = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> ran;  // name, on the main thread
    auto note = [&](std::string name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            ran.push_back({name, std::this_thread::get_id() == mainId});
        };
    };
    queue->async(note("before"));  // asked of the loop, then the queue moves to a thread
    queue->runOnRealThread(true);
    queue->waitUntilIdle();
    EXPECT_EQ(queue->completedCount(), 1u);

    queue->hold();
    queue->async(note("held"));
    queue->waitUntilIdle();  // held: returns at once
    EXPECT_EQ(queue->pendingCount(), 1u);
    queue->release();
    queue->waitUntilIdle();
    EXPECT_EQ(queue->pendingCount(), 0u);

    queue->hold();
    queue->async(note("back on the loop"));
    queue->runOnRealThread(false);
    queue->release();
    EXPECT_EQ(loop.runPending(), 1u);  // the run first asked of the loop takes the block
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, bool>>{
                       {"before", false}, {"held", false}, {"back on the loop", true}}));
    EXPECT_EQ(queue->completedCount(), 3u);
}

TEST_F(SimRunLoopTest, CancelledDelayReleasesItsBlock) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> weak = token;
    auto h = loop.asyncAfter(10, [token] {});
    token.reset();
    EXPECT_FALSE(weak.expired());
    h->cancel();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(loop.pendingCount(), 0u);
    EXPECT_EQ(loop.nextFireTime(), std::nullopt);
}

} // namespace
} // namespace qb
