#pragma once
// The production run loop: a small event loop on the thread that calls run(). Async blocks,
// delayed blocks and timer firings run in time order (ties in submission order); each
// serial queue runs its blocks on its own std::thread.
#include "Platform/RunLoop.h"
#include "Platform/Support/ScheduledItems.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qb {

class LinuxRunLoop : public RunLoop {
public:
    LinuxRunLoop();
    ~LinuxRunLoop() override;
    LinuxRunLoop(const LinuxRunLoop&) = delete;
    LinuxRunLoop& operator=(const LinuxRunLoop&) = delete;

    Date now() override;
    double monotonic() override;
    void sleep(double seconds) override;
    void async(Block block) override;
    CancellableHandle asyncAfter(double seconds, Block block) override;
    // Fires at multiples of the interval from now; missed firings are skipped. The
    // tolerance is accepted but this loop fires on time.
    CancellableHandle scheduleRepeating(double interval, double tolerance, Block block) override;
    std::shared_ptr<SerialQueue> makeSerialQueue(const std::string& label) override;
    // The thread that created the loop.
    bool isMainThread() override;

    // Serves the loop on the calling thread until quit() (callable from any thread).
    void run();
    void quit();

private:
    using Clock = std::chrono::steady_clock;
    using Item = ScheduledItem<Clock::time_point, Clock::duration>;

    std::shared_ptr<Item> schedule(double delay, double interval, Block block);

    std::mutex mutex_;
    std::condition_variable cv_;
    ScheduledItems<Clock::time_point, Item> items_;
    bool quit_ = false;
    std::thread::id mainThread_;
};

} // namespace qb
