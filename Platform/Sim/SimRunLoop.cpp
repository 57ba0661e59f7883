#include "Platform/Sim/SimRunLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>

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

struct SimRunLoop::State {
    std::mutex mutex;
    std::shared_ptr<Block> block;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    bool repeating = false;
    double start = 0;     // monotonic time the timer was made
    double interval = 0;
    double tolerance = 0;
    uint64_t fireIndex = 0;  // next firing is start + fireIndex × interval
    double due = 0;
    uint64_t seq = 0;

    std::shared_ptr<Block> takeBlock() {
        std::lock_guard lock(mutex);
        return block;
    }
    void dropBlock() {
        std::shared_ptr<Block> old;
        {
            std::lock_guard lock(mutex);
            old = std::move(block);
        }
        // `old` may be the block that is running right now; the runner holds its own copy.
    }
};

class SimRunLoop::Handle : public Cancellable {
public:
    explicit Handle(std::shared_ptr<State> s) : state_(std::move(s)) {}
    void cancel() override {
        state_->cancelled = true;
        state_->dropBlock();
    }
    bool isValid() const override { return !state_->cancelled && !state_->done; }

private:
    std::shared_ptr<State> state_;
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
    auto state = std::make_shared<State>();
    state->block = std::make_shared<Block>(std::move(block));
    std::lock_guard lock(mutex_);
    state->seq = nextSeq_++;
    state->start = clock_;
    if (interval > 0) {
        state->repeating = true;
        state->interval = interval;
        state->tolerance = tolerance;
        state->fireIndex = 1;
        state->due = clock_ + interval;
        repeating_.push_back(state);
    } else {
        state->due = clock_ + std::max(0.0, delay);
    }
    items_.emplace(std::make_pair(state->due, state->seq), state);
    return state;
}

void SimRunLoop::async(Block block) { schedule(0, 0, 0, std::move(block)); }

CancellableHandle SimRunLoop::asyncAfter(double seconds, Block block) {
    return std::make_shared<Handle>(schedule(seconds, 0, 0, std::move(block)));
}

CancellableHandle SimRunLoop::scheduleRepeating(double interval, double tolerance, Block block) {
    // A non-positive interval would fire forever at one instant; treat it as the smallest step.
    if (!(interval > 0)) interval = 1e-4;
    return std::make_shared<Handle>(schedule(0, interval, tolerance, std::move(block)));
}

bool SimRunLoop::isMainThread() { return std::this_thread::get_id() == mainThread_ && tQueueDepth == 0; }

bool SimRunLoop::runOne(double limit) {
    std::shared_ptr<State> state;
    std::shared_ptr<Block> block;
    {
        std::lock_guard lock(mutex_);
        for (;;) {
            if (items_.empty()) return false;
            auto it = items_.begin();
            auto s = it->second;
            if (s->cancelled) {
                items_.erase(it);
                continue;
            }
            if (it->first.first > limit) return false;
            items_.erase(it);
            state = s;
            break;
        }
        clock_ = std::max(clock_, state->due);
    }
    block = state->takeBlock();
    if (block && *block) (*block)();
    if (!state->repeating) {
        state->done = true;
        state->dropBlock();
        return true;
    }
    std::lock_guard lock(mutex_);
    if (state->cancelled) return true;
    // Exact multiples of the interval from the timer's start, decided after the firing as a
    // real timer does: firings missed while the thread was busy or asleep are skipped.
    uint64_t next = state->fireIndex + 1;
    double nextDue = state->start + static_cast<double>(next) * state->interval;
    if (nextDue <= clock_) {
        next = static_cast<uint64_t>(std::floor((clock_ - state->start) / state->interval)) + 1;
        nextDue = state->start + static_cast<double>(next) * state->interval;
        while (nextDue <= clock_) nextDue = state->start + static_cast<double>(++next) * state->interval;
    }
    state->fireIndex = next;
    state->due = nextDue;
    items_.emplace(std::make_pair(state->due, state->seq), state);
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
    size_t n = 0;
    for (auto& [key, item] : items_)
        if (!item->cancelled) ++n;
    return n;
}

std::optional<double> SimRunLoop::nextFireTime() const {
    std::lock_guard lock(mutex_);
    for (auto& [key, item] : items_)
        if (!item->cancelled) return key.first;
    return std::nullopt;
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
    if (realThread_) {
        cv_.notify_all();
    } else if (!held_) {
        scheduleOnLoop();
    }
}

void SimSerialQueue::scheduleOnLoop() {
    if (!loop_) return;
    ++loopRunsScheduled_;
    std::weak_ptr<SimSerialQueue> weak = weak_from_this();
    loop_->async([weak] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            if (self->loopRunsScheduled_ > 0) --self->loopRunsScheduled_;
            if (self->held_ || self->realThread_) return;
        }
        self->runNext();
    });
}

void SimSerialQueue::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void SimSerialQueue::release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    if (realThread_) {
        cv_.notify_all();
        return;
    }
    while (loopRunsScheduled_ < blocks_.size()) scheduleOnLoop();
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
        stopping_ = false;
        thread_ = std::thread([this] { threadMain(); });
        return;
    }
    stopThread();
    std::lock_guard lock(mutex_);
    if (!held_) while (loopRunsScheduled_ < blocks_.size()) scheduleOnLoop();
}

void SimSerialQueue::threadMain() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return stopping_ || (!held_ && !running_ && !blocks_.empty()); });
            if (stopping_) return;
        }
        runNext();
    }
}

void SimSerialQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    if (!realThread_) return;
    cv_.wait(lock, [&] { return held_ || stopping_ || (blocks_.empty() && !running_); });
}

void SimSerialQueue::stopThread() {
    std::thread t;
    {
        std::lock_guard lock(mutex_);
        if (!realThread_) return;
        stopping_ = true;
        realThread_ = false;
        t = std::move(thread_);
    }
    cv_.notify_all();
    if (t.joinable()) t.join();
}

void SimSerialQueue::detach() {
    stopThread();
    std::lock_guard lock(mutex_);
    loop_ = nullptr;
    blocks_.clear();
}

} // namespace qb
