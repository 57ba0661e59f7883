#include "Platform/Support/ThreadSerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace qb {

struct ThreadSerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Block> blocks;
    bool stopping = false;

    static void main(std::shared_ptr<State> self) {
        for (;;) {
            Block block;
            {
                std::unique_lock lock(self->mutex);
                self->wake.wait(lock, [&] { return self->stopping || !self->blocks.empty(); });
                if (self->blocks.empty()) return;
                block = std::move(self->blocks.front());
                self->blocks.pop_front();
            }
            if (block) block();
        }
    }
};

ThreadSerialQueue::ThreadSerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
    thread_ = std::thread([state = state_] { State::main(state); });
}

ThreadSerialQueue::~ThreadSerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
}

void ThreadSerialQueue::async(Block block) {
    {
        std::lock_guard lock(state_->mutex);
        state_->blocks.push_back(std::move(block));
    }
    state_->wake.notify_one();
}

} // namespace qb
