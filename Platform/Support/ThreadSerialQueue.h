#pragma once
// A serial queue on its own std::thread: blocks run one at a time, in submission order, off
// the thread that submits them. The production loops hand these out, and the simulated
// queues run on one when a test asks for a real thread.
#include "Platform/RunLoop.h"

#include <memory>
#include <string>
#include <thread>

namespace qb {

class ThreadSerialQueue : public SerialQueue {
public:
    explicit ThreadSerialQueue(std::string label);
    // Blocks already submitted still run; then the thread ends. When the last reference goes
    // inside one of this queue's own blocks, the thread finishes on its own.
    ~ThreadSerialQueue() override;
    ThreadSerialQueue(const ThreadSerialQueue&) = delete;
    ThreadSerialQueue& operator=(const ThreadSerialQueue&) = delete;

    const std::string& label() const override { return label_; }
    void async(Block block) override;

private:
    struct State;

    std::string label_;
    // Shared with the thread, so that it outlives this object when the thread is detached.
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace qb
