#pragma once
// What the loops that keep their own time-ordered list share: the state of a scheduled
// block (one-shot or repeating), the handle that cancels it, and the list itself. `Time` is
// the loop's clock: a time point, or seconds as a double on the virtual clock.
#include "Platform/RunLoop.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qb {

// A block that can be cancelled from any thread while the loop may be running it.
struct CancellableBlock {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};  // a one-shot block that has run
    bool repeating = false;

    explicit CancellableBlock(RunLoopBlock b) : block_(std::make_shared<RunLoopBlock>(std::move(b))) {}
    virtual ~CancellableBlock() = default;

    // Runs the block on the calling thread; a one-shot block is then done and let go.
    void fire() {
        auto b = takeBlock();
        if (b && *b) (*b)();
        if (!repeating) {
            done = true;
            dropBlock();
        }
    }
    // Lets the block (and what it captured) go at once, not when the loop reaches it.
    void cancel() {
        cancelled = true;
        dropBlock();
    }
    bool isValid() const { return !cancelled && !done; }

private:
    std::shared_ptr<RunLoopBlock> takeBlock() {
        std::lock_guard lock(mutex_);
        return block_;
    }
    void dropBlock() {
        std::shared_ptr<RunLoopBlock> old;
        {
            std::lock_guard lock(mutex_);
            old = std::move(block_);
        }
        // `old` may be the block that is running right now; the runner holds its own copy.
    }

    std::mutex mutex_;
    std::shared_ptr<RunLoopBlock> block_;
};

class CancellableBlockHandle : public Cancellable {
public:
    explicit CancellableBlockHandle(std::shared_ptr<CancellableBlock> state) : state_(std::move(state)) {}
    void cancel() override { state_->cancel(); }
    bool isValid() const override { return state_->isValid(); }

private:
    std::shared_ptr<CancellableBlock> state_;
};

// A block with its due time. A repeating one fires at exact multiples of its interval from
// the time it was made.
template <class Time, class Span>
struct ScheduledItem : CancellableBlock {
    using CancellableBlock::CancellableBlock;

    Time start{};
    Span interval{};
    uint64_t fireIndex = 0;  // the next firing is start + fireIndex × interval
    Time due{};
    uint64_t seq = 0;        // orders items due at the same time

    void startOnce(Time now, Span delay) {
        start = now;
        due = now + delay;
    }
    void startRepeating(Time now, Span every) {
        repeating = true;
        start = now;
        interval = every;
        fireIndex = 1;
        due = now + every;
    }
    // After a firing, decided as a real timer does: the next multiple of the interval that
    // lies ahead of `now`; firings missed while the thread was busy or asleep are skipped.
    void scheduleNextFiring(Time now) {
        uint64_t next = fireIndex + 1;
        Time nextDue = firingAt(next);
        if (nextDue <= now) {
            next = static_cast<uint64_t>((now - start) / interval) + 1;
            nextDue = firingAt(next);
            while (nextDue <= now) nextDue = firingAt(++next);  // rounding on a double clock
        }
        fireIndex = next;
        due = nextDue;
    }

private:
    Time firingAt(uint64_t index) const { return start + interval * static_cast<int64_t>(index); }
};

// Items in the order they fall due, ties in the order they were added. Not locked: the loop
// guards it with its own mutex.
template <class Time, class Item>
class ScheduledItems {
public:
    // Puts a new item in its place (its due time must be set).
    void add(const std::shared_ptr<Item>& item) {
        item->seq = nextSeq_++;
        put(item);
    }
    // Puts a repeating item back after it fired (its next due time set).
    void put(const std::shared_ptr<Item>& item) { items_.emplace(std::make_pair(item->due, item->seq), item); }

    // The earliest item not cancelled (cancelled ones before it are dropped); none when empty.
    std::shared_ptr<Item> front() {
        while (!items_.empty()) {
            auto it = items_.begin();
            if (!it->second->cancelled) return it->second;
            items_.erase(it);
        }
        return nullptr;
    }
    // Takes out the item front() returned.
    void popFront() {
        if (!items_.empty()) items_.erase(items_.begin());
    }

    // Items not cancelled.
    size_t liveCount() const {
        size_t n = 0;
        for (auto& [key, item] : items_)
            if (!item->cancelled) ++n;
        return n;
    }
    // The due time of the earliest item not cancelled.
    std::optional<Time> nextDue() const {
        for (auto& [key, item] : items_)
            if (!item->cancelled) return key.first;
        return std::nullopt;
    }

private:
    std::multimap<std::pair<Time, uint64_t>, std::shared_ptr<Item>> items_;
    uint64_t nextSeq_ = 0;
};

} // namespace qb
