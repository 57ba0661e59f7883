#include "Platform/Support/ThreadSerialQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qb {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);

TEST(ThreadSerialQueue, RunsBlocksInOrderOnOneThreadOffTheCaller) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    {
        ThreadSerialQueue queue("quorbelle.inventory");
        EXPECT_EQ(queue.label(), "quorbelle.inventory");
        for (int i = 0; i < 200; ++i)
            queue.async([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        queue.async({});  // an empty block is passed over
    }  // dropping the queue lets the submitted blocks run first
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (auto id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(ThreadSerialQueue, ABlockMayDropTheLastReferenceToItsOwnQueue) {
    auto queue = std::make_shared<ThreadSerialQueue>("q");
    auto holder = std::make_shared<std::shared_ptr<ThreadSerialQueue>>(queue);
    std::promise<void> gate, finished;
    auto gateOpen = gate.get_future();
    queue->async([holder, &gateOpen] {
        gateOpen.wait();
        holder->reset();  // the queue goes here, on its own thread
    });
    queue->async([&finished] { finished.set_value(); });  // submitted before: still runs
    queue.reset();
    gate.set_value();
    EXPECT_EQ(finished.get_future().wait_for(kPatience), std::future_status::ready);
}

} // namespace
} // namespace qb
