#pragma once
// The clock and the main run loop: the only way core code learns the time, waits, or
// schedules work. The simulated loop runs on a virtual clock that tests advance.
#include "Platform/Types.h"

#include <functional>
#include <memory>
#include <string>

namespace qb {

// A block of work handed to the loop or a queue. It is a member type of the two classes
// (not a namespace-level name) because the grid model owns the name `qb::Block`.
using RunLoopBlock = std::function<void()>;

// A scheduled one-shot block or repeating timer. Dropping the handle does not cancel it.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
    // False once cancelled, and for a one-shot block once it has run.
    virtual bool isValid() const = 0;
};
using CancellableHandle = std::shared_ptr<Cancellable>;

// A serial queue: blocks run one at a time, in submission order, off the main thread.
class SerialQueue {
public:
    using Block = RunLoopBlock;
    virtual ~SerialQueue() = default;
    virtual const std::string& label() const = 0;
    virtual void async(Block block) = 0;
};

class RunLoop {
public:
    using Block = RunLoopBlock;
    virtual ~RunLoop() = default;

    // Wall-clock time.
    virtual Date now() = 0;
    // Monotonic seconds since an arbitrary start.
    virtual double monotonic() = 0;
    // Blocks the calling thread; the simulated loop advances its clock instead.
    virtual void sleep(double seconds) = 0;

    // Runs the block on the main loop later (after the current event).
    virtual void async(Block block) = 0;
    // Runs the block on the main loop after the delay, unless cancelled first.
    virtual CancellableHandle asyncAfter(double seconds, Block block) = 0;
    // Runs the block every interval seconds until cancelled; the tolerance lets the loop
    // fire up to that much later to save power.
    virtual CancellableHandle scheduleRepeating(double interval, double tolerance, Block block) = 0;

    // A new serial background queue with the given label.
    virtual std::shared_ptr<SerialQueue> makeSerialQueue(const std::string& label) = 0;

    // True on the main loop's thread.
    virtual bool isMainThread() = 0;
};

} // namespace qb
