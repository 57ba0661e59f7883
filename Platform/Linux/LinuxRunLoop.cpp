#include "Platform/Linux/LinuxRunLoop.h"

#include <atomic>
#include <deque>
#include <string>

namespace qb {

struct LinuxRunLoop::State {
    std::mutex mutex;
    std::shared_ptr<Block> block;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    bool repeating = false;
    Clock::time_point start;
    Clock::duration interval{};
    uint64_t fireIndex = 0;
    Clock::time_point due;
    uint64_t seq = 0;

    std::shared_ptr<Block> takeBlock() {
        std::lock_guard lock(mutex);
        return block;
    }
    void dropBlock() {
        std::shared_ptr<Block> old;
        std::lock_guard lock(mutex);
        old.swap(block);
    }
};

class LinuxRunLoop::Handle : public Cancellable {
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

namespace {
std::chrono::steady_clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

class LinuxSerialQueue : public SerialQueue {
public:
    explicit LinuxSerialQueue(std::string label) : label_(std::move(label)), inner_(std::make_shared<Inner>()) {
        inner_->thread = std::thread([inner = inner_] { Inner::main(inner); });
    }
    ~LinuxSerialQueue() override {
        {
            std::lock_guard lock(inner_->mutex);
            inner_->stopping = true;
        }
        inner_->cv.notify_all();
        // Blocks already queued still run. The last reference may go inside one of this
        // queue's own blocks: then the thread finishes on its own (it keeps the state alive).
        if (inner_->thread.get_id() == std::this_thread::get_id()) inner_->thread.detach();
        else inner_->thread.join();
    }
    const std::string& label() const override { return label_; }
    void async(Block block) override {
        {
            std::lock_guard lock(inner_->mutex);
            inner_->blocks.push_back(std::move(block));
        }
        inner_->cv.notify_one();
    }

private:
    struct Inner {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<Block> blocks;
        bool stopping = false;
        std::thread thread;

        static void main(std::shared_ptr<Inner> self) {
            for (;;) {
                Block block;
                {
                    std::unique_lock lock(self->mutex);
                    self->cv.wait(lock, [&] { return self->stopping || !self->blocks.empty(); });
                    if (self->blocks.empty()) return;
                    block = std::move(self->blocks.front());
                    self->blocks.pop_front();
                }
                if (block) block();
            }
        }
    };

    std::string label_;
    std::shared_ptr<Inner> inner_;
};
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

std::shared_ptr<LinuxRunLoop::State> LinuxRunLoop::schedule(double delay, double interval, Block block) {
    auto state = std::make_shared<State>();
    state->block = std::make_shared<Block>(std::move(block));
    auto t = Clock::now();
    {
        std::lock_guard lock(mutex_);
        state->seq = nextSeq_++;
        state->start = t;
        if (interval > 0) {
            state->repeating = true;
            state->interval = toDuration(interval);
            state->fireIndex = 1;
            state->due = t + state->interval;
        } else {
            state->due = t + toDuration(delay > 0 ? delay : 0);
        }
        items_.emplace(std::make_pair(state->due, state->seq), state);
    }
    cv_.notify_all();
    return state;
}

void LinuxRunLoop::async(Block block) { schedule(0, 0, std::move(block)); }

CancellableHandle LinuxRunLoop::asyncAfter(double seconds, Block block) {
    return std::make_shared<Handle>(schedule(seconds, 0, std::move(block)));
}

CancellableHandle LinuxRunLoop::scheduleRepeating(double interval, double /*tolerance*/, Block block) {
    if (!(interval > 0)) interval = 1e-4;
    return std::make_shared<Handle>(schedule(0, interval, std::move(block)));
}

std::shared_ptr<SerialQueue> LinuxRunLoop::makeSerialQueue(const std::string& label) {
    return std::make_shared<LinuxSerialQueue>(label);
}

bool LinuxRunLoop::isMainThread() { return std::this_thread::get_id() == mainThread_; }

void LinuxRunLoop::quit() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cv_.notify_all();
}

void LinuxRunLoop::run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (items_.empty()) {
            cv_.wait(lock);
            continue;
        }
        auto it = items_.begin();
        if (it->second->cancelled) {
            items_.erase(it);
            continue;
        }
        auto due = it->first.first;
        if (due > Clock::now()) {
            cv_.wait_until(lock, due);
            continue;
        }
        auto state = it->second;
        items_.erase(it);
        lock.unlock();

        auto block = state->takeBlock();
        if (block && *block) (*block)();
        if (!state->repeating) {
            state->done = true;
            state->dropBlock();
        }

        lock.lock();
        if (state->repeating && !state->cancelled) {
            // The next multiple of the interval that lies ahead; missed firings are skipped.
            auto t = Clock::now();
            uint64_t next = state->fireIndex + 1;
            auto nextDue = state->start + state->interval * static_cast<int64_t>(next);
            if (nextDue <= t) {
                next = static_cast<uint64_t>((t - state->start) / state->interval) + 1;
                nextDue = state->start + state->interval * static_cast<int64_t>(next);
            }
            state->fireIndex = next;
            state->due = nextDue;
            items_.emplace(std::make_pair(state->due, state->seq), state);
        }
    }
    quit_ = false;
}

} // namespace qb
