#pragma once
// A run loop on a virtual clock. Nothing runs by itself: a test advances the clock and
// every due item (async block, delayed block, timer firing, serial-queue block) runs on the
// calling thread in time order, ties in submission order.
#include "Platform/RunLoop.h"
#include "Platform/Support/ScheduledItems.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qb {

class SimRunLoop;
class ThreadSerialQueue;

// A serial queue of the simulated loop. By default its blocks run in order when the main
// loop processes (advance, runPending); a held queue keeps them until drained by hand; a
// queue on a real thread runs them on its own std::thread.
class SimSerialQueue : public SerialQueue, public std::enable_shared_from_this<SimSerialQueue> {
public:
    ~SimSerialQueue() override;

    const std::string& label() const override { return label_; }
    void async(Block block) override;

    // Keeps submitted blocks until drain() or release().
    void hold();
    // Hands held blocks back to their normal way of running.
    void release();
    bool isHeld() const;
    // Runs queued blocks on the calling thread, in order, including blocks they add.
    // Returns how many ran.
    size_t drain();
    // Runs only the next queued block; false when there is none.
    bool drainOne();
    size_t pendingCount() const;
    // Total blocks run on this queue.
    size_t completedCount() const;

    // When on, blocks run on a real background thread of this queue.
    void runOnRealThread(bool on);
    // Blocks the caller until every submitted block has run (real-thread mode), or
    // returns at once otherwise.
    void waitUntilIdle();

private:
    friend class SimRunLoop;
    SimSerialQueue(SimRunLoop* loop, std::string label);
    void detach();
    // With mutex_ held: a run of the next block, asked of the loop or of the thread.
    Block makeRun(bool onThread);
    void scheduleOnLoop();
    void scheduleOnThread();
    // Asks for runs of the blocks waiting without one, unless held.
    void scheduleWaiting();
    bool runNext();              // runs one block on the calling thread
    void stopThread();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    SimRunLoop* loop_;
    std::deque<Block> blocks_;
    bool held_ = false;
    bool realThread_ = false;
    bool running_ = false;       // a block is executing
    size_t completed_ = 0;
    // Runs asked of the loop or the thread and not yet started: each takes the next block.
    size_t loopRunsScheduled_ = 0;
    size_t threadRunsScheduled_ = 0;
    std::unique_ptr<ThreadSerialQueue> thread_;  // while on a real thread
};

class SimRunLoop : public RunLoop {
public:
    // 2026-01-01T00:00:00Z; the monotonic clock starts at 0.
    static constexpr double kStartDate = 1767225600;

    SimRunLoop();
    ~SimRunLoop() override;
    SimRunLoop(const SimRunLoop&) = delete;
    SimRunLoop& operator=(const SimRunLoop&) = delete;

    Date now() override;
    double monotonic() override;
    // Moves the virtual clock on; runs nothing (a sleeping thread does not serve its loop).
    void sleep(double seconds) override;
    void async(Block block) override;
    CancellableHandle asyncAfter(double seconds, Block block) override;
    CancellableHandle scheduleRepeating(double interval, double tolerance, Block block) override;
    std::shared_ptr<SerialQueue> makeSerialQueue(const std::string& label) override;
    bool isMainThread() override;

    // ---- Test controls (main thread) ----
    // Runs every item due within the next `seconds`, moving the clock to each item's time,
    // then to the end. Returns how many items ran.
    size_t advance(double seconds);
    // Runs the items due now, including ones they add for now. Returns how many ran.
    size_t runPending();
    // Advances to the given wall-clock date (no-op when it is not later).
    size_t runUntil(Date date);
    // Advances item by item until the predicate holds (checked first, then after each
    // item) or `maxSeconds` pass; true when it held.
    bool runUntil(const std::function<bool()>& predicate, double maxSeconds);

    // Items waiting (async, delayed, timers, queue runs), cancelled ones left out.
    size_t pendingCount() const;
    // Monotonic time of the next item, none when nothing waits.
    std::optional<double> nextFireTime() const;

    struct TimerInfo {
        double interval = 0;
        double tolerance = 0;
        double nextFire = 0;  // monotonic
    };
    // The repeating timers still scheduled, in submission order.
    std::vector<TimerInfo> repeatingTimers() const;
    // Every sleep() call's duration, in order (a gesture's pauses, a slow application's answers).
    std::vector<double> sleeps() const;
    // The serial queues made so far.
    std::vector<std::shared_ptr<SimSerialQueue>> queues() const;
    std::shared_ptr<SimSerialQueue> queue(const std::string& label) const;

private:
    friend class SimSerialQueue;
    struct State;

    std::shared_ptr<State> schedule(double delay, double interval, double tolerance, Block block);
    // Runs the earliest item due at or before `limit`; false when there is none.
    bool runOne(double limit);

    mutable std::mutex mutex_;
    double clock_ = 0;
    ScheduledItems<double, State> items_;
    std::vector<std::shared_ptr<State>> repeating_;
    std::vector<double> sleeps_;
    std::vector<std::shared_ptr<SimSerialQueue>> queues_;
    std::thread::id mainThread_;
};

} // namespace qb
