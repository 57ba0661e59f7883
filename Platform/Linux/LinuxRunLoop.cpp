#include "Platform/Linux/LinuxRunLoop.h"

#include "Platform/Support/ThreadSerialQueue.h"

namespace qb {

namespace {
std::chrono::steady_clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}
} // namespace

LinuxRunLoop::LinuxRunLoop() : mainThread_(std::this_thread::get_id()) {}

LinuxRunLoop::~LinuxRunLoop() = default;

Date LinuxRunLoop::now() {
    auto t = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(t).count()};
}

double LinuxRunLoop::monotonic() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

void LinuxRunLoop::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::shared_ptr<LinuxRunLoop::Item> LinuxRunLoop::schedule(double delay, double interval, Block block) {
    auto item = std::make_shared<Item>(std::move(block));
    auto t = Clock::now();
    {
        std::lock_guard lock(mutex_);
        if (interval > 0) item->startRepeating(t, toDuration(interval));
        else item->startOnce(t, toDuration(delay > 0 ? delay : 0));
        items_.add(item);
        // Woken under the lock: once the loop can see the item it may run it, quit and be
        // destroyed, so a thread that posted must not touch the loop after unlocking.
        cv_.notify_all();
    }
    return item;
}

void LinuxRunLoop::async(Block block) { schedule(0, 0, std::move(block)); }

CancellableHandle LinuxRunLoop::asyncAfter(double seconds, Block block) {
    return std::make_shared<CancellableBlockHandle>(schedule(seconds, 0, std::move(block)));
}

CancellableHandle LinuxRunLoop::scheduleRepeating(double interval, double /*tolerance*/, Block block) {
    if (!(interval > 0)) interval = 1e-4;
    return std::make_shared<CancellableBlockHandle>(schedule(0, interval, std::move(block)));
}

std::shared_ptr<SerialQueue> LinuxRunLoop::makeSerialQueue(const std::string& label) {
    return std::make_shared<ThreadSerialQueue>(label);
}

bool LinuxRunLoop::isMainThread() { return std::this_thread::get_id() == mainThread_; }

void LinuxRunLoop::quit() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        cv_.notify_all();
    }
}

void LinuxRunLoop::run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        auto item = items_.front();
        if (!item) {
            cv_.wait(lock);
            continue;
        }
        auto due = item->due;
        if (due > Clock::now()) {
            cv_.wait_until(lock, due);
            continue;
        }
        items_.popFront();
        lock.unlock();

        item->fire();

        lock.lock();
        if (item->repeating && !item->cancelled) {
            item->scheduleNextFiring(Clock::now());
            items_.put(item);
        }
    }
    quit_ = false;
}

} // namespace qb
