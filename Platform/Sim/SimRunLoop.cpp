#include "Platform/Sim/SimRunLoop.h"

#include "Platform/Support/ThreadSerialQueue.h"

#include <algorithm>

namespace qb {

namespace {
// Depth of serial-queue blocks running on this thread: such a block is "off the main thread"
// even when a test drains the queue from the main thread.
thread_local int tQueueDepth = 0;

struct QueueScope {
    QueueScope() { ++tQueueDepth; }
    ~QueueScope() { --tQueueDepth; }
};
} // namespace

// ---- Scheduled items ------------------------------------------------------------------

struct SimRunLoop::State : ScheduledItem<double, double> {
    using ScheduledItem::ScheduledItem;
    double tolerance = 0;
};

SimRunLoop::SimRunLoop() : mainThread_(std::this_thread::get_id()) {}

SimRunLoop::~SimRunLoop() {
    std::vector<std::shared_ptr<SimSerialQueue>> queues;
    {
        std::lock_guard lock(mutex_);
        queues = queues_;
    }
    for (auto& q : queues) q->detach();
}

Date SimRunLoop::now() { return Date{kStartDate + monotonic()}; }

double SimRunLoop::monotonic() {
    std::lock_guard lock(mutex_);
    return clock_;
}

void SimRunLoop::sleep(double seconds) {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(seconds);
    if (seconds > 0) clock_ += seconds;
}

std::shared_ptr<SimRunLoop::State> SimRunLoop::schedule(double delay, double interval, double tolerance,
                                                        Block block) {
    auto state = std::make_shared<State>(std::move(block));
    std::lock_guard lock(mutex_);
    if (interval > 0) {
        state->startRepeating(clock_, interval);
        state->tolerance = tolerance;
        repeating_.push_back(state);
    } else {
        state->startOnce(clock_, std::max(0.0, delay));
    }
    items_.add(state);
    return state;
}

void SimRunLoop::async(Block block) { schedule(0, 0, 0, std::move(block)); }

CancellableHandle SimRunLoop::asyncAfter(double seconds, Block block) {
    return std::make_shared<CancellableBlockHandle>(schedule(seconds, 0, 0, std::move(block)));
}

CancellableHandle SimRunLoop::scheduleRepeating(double interval, double tolerance, Block block) {
    // A non-positive interval would fire forever at one instant; treat it as the smallest step.
    if (!(interval > 0)) interval = 1e-4;
    return std::make_shared<CancellableBlockHandle>(schedule(0, interval, tolerance, std::move(block)));
}

bool SimRunLoop::isMainThread() { return std::this_thread::get_id() == mainThread_ && tQueueDepth == 0; }

bool SimRunLoop::runOne(double limit) {
    std::shared_ptr<State> state;
    {
        std::lock_guard lock(mutex_);
        state = items_.front();
        if (!state || state->due > limit) return false;
        items_.popFront();
        clock_ = std::max(clock_, state->due);
    }
    state->fire();
    if (!state->repeating) return true;
    std::lock_guard lock(mutex_);
    if (state->cancelled) return true;
    state->scheduleNextFiring(clock_);
    items_.put(state);
    return true;
}

size_t SimRunLoop::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(mutex_);
        target = clock_ + std::max(0.0, seconds);
    }
    size_t count = 0;
    for (;;) {
        double limit;
        {
            std::lock_guard lock(mutex_);
            limit = std::max(target, clock_);
        }
        if (!runOne(limit)) break;
        ++count;
    }
    std::lock_guard lock(mutex_);
    clock_ = std::max(clock_, target);
    return count;
}

size_t SimRunLoop::runPending() { return advance(0); }

size_t SimRunLoop::runUntil(Date date) {
    double delta = date.timeIntervalSince(now());
    return advance(delta > 0 ? delta : 0);
}

bool SimRunLoop::runUntil(const std::function<bool()>& predicate, double maxSeconds) {
    if (predicate()) return true;
    double end;
    {
        std::lock_guard lock(mutex_);
        end = clock_ + std::max(0.0, maxSeconds);
    }
    while (runOne(end)) {
        if (predicate()) return true;
    }
    {
        std::lock_guard lock(mutex_);
        clock_ = std::max(clock_, end);
    }
    return predicate();
}

size_t SimRunLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return items_.liveCount();
}

std::optional<double> SimRunLoop::nextFireTime() const {
    std::lock_guard lock(mutex_);
    return items_.nextDue();
}

std::vector<SimRunLoop::TimerInfo> SimRunLoop::repeatingTimers() const {
    std::lock_guard lock(mutex_);
    std::vector<TimerInfo> out;
    for (auto& s : repeating_)
        if (!s->cancelled) out.push_back({s->interval, s->tolerance, s->due});
    return out;
}

std::vector<double> SimRunLoop::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

std::vector<std::shared_ptr<SimSerialQueue>> SimRunLoop::queues() const {
    std::lock_guard lock(mutex_);
    return queues_;
}

std::shared_ptr<SimSerialQueue> SimRunLoop::queue(const std::string& label) const {
    std::lock_guard lock(mutex_);
    for (auto& q : queues_)
        if (q->label() == label) return q;
    return nullptr;
}

std::shared_ptr<SerialQueue> SimRunLoop::makeSerialQueue(const std::string& label) {
    std::shared_ptr<SimSerialQueue> q(new SimSerialQueue(this, label));
    std::lock_guard lock(mutex_);
    queues_.push_back(q);
    return q;
}

// ---- Serial queues --------------------------------------------------------------------

SimSerialQueue::SimSerialQueue(SimRunLoop* loop, std::string label) : label_(std::move(label)), loop_(loop) {}

SimSerialQueue::~SimSerialQueue() { stopThread(); }

void SimSerialQueue::async(Block block) {
    std::lock_guard lock(mutex_);
    blocks_.push_back(std::move(block));
    if (held_) return;
    if (realThread_) scheduleOnThread();
    else scheduleOnLoop();
}

SimSerialQueue::Block SimSerialQueue::makeRun(bool onThread) {
    std::weak_ptr<SimSerialQueue> weak = weak_from_this();
    return [weak, onThread] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            auto& scheduled = onThread ? self->threadRunsScheduled_ : self->loopRunsScheduled_;
            if (scheduled > 0) --scheduled;
            // Held, or switched to the other way of running since: that way runs the block.
            if (self->held_ || self->realThread_ != onThread) return;
        }
        self->runNext();
    };
}

void SimSerialQueue::scheduleOnLoop() {
    if (!loop_) return;
    ++loopRunsScheduled_;
    loop_->async(makeRun(false));
}

void SimSerialQueue::scheduleOnThread() {
    ++threadRunsScheduled_;
    thread_->async(makeRun(true));
}

void SimSerialQueue::scheduleWaiting() {
    if (held_) return;
    if (realThread_) {
        while (threadRunsScheduled_ < blocks_.size()) scheduleOnThread();
    } else {
        while (loopRunsScheduled_ < blocks_.size()) scheduleOnLoop();
    }
}

void SimSerialQueue::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void SimSerialQueue::release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    scheduleWaiting();
}

bool SimSerialQueue::isHeld() const {
    std::lock_guard lock(mutex_);
    return held_;
}

bool SimSerialQueue::runNext() {
    Block block;
    {
        std::unique_lock lock(mutex_);
        // One block at a time, whoever runs it (loop, drain, or the queue's thread).
        cv_.wait(lock, [&] { return !running_; });
        if (blocks_.empty()) return false;
        block = std::move(blocks_.front());
        blocks_.pop_front();
        running_ = true;
    }
    {
        QueueScope scope;
        if (block) block();
    }
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        ++completed_;
    }
    cv_.notify_all();
    return true;
}

size_t SimSerialQueue::drain() {
    size_t n = 0;
    while (runNext()) ++n;
    return n;
}

bool SimSerialQueue::drainOne() { return runNext(); }

size_t SimSerialQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return blocks_.size();
}

size_t SimSerialQueue::completedCount() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

void SimSerialQueue::runOnRealThread(bool on) {
    if (on) {
        std::lock_guard lock(mutex_);
        if (realThread_) return;
        realThread_ = true;
        thread_ = std::make_unique<ThreadSerialQueue>(label_);
        scheduleWaiting();
        return;
    }
    stopThread();
    std::lock_guard lock(mutex_);
    scheduleWaiting();
}

void SimSerialQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    if (!realThread_) return;
    cv_.wait(lock, [&] { return held_ || !realThread_ || (blocks_.empty() && !running_); });
}

void SimSerialQueue::stopThread() {
    std::unique_ptr<ThreadSerialQueue> thread;
    {
        std::lock_guard lock(mutex_);
        if (!realThread_) return;
        realThread_ = false;
        threadRunsScheduled_ = 0;
        thread = std::move(thread_);
    }
    cv_.notify_all();
    // Waits for the block that is running; the runs still queued on the thread find the
    // queue off it and leave their blocks to the loop.
    thread.reset();
}

void SimSerialQueue::detach() {
    stopThread();
    std::lock_guard lock(mutex_);
    loop_ = nullptr;
    blocks_.clear();
}

} // namespace qb
