#pragma once
// Observers of one event, called in registration order and removed by dropping their token.
// A handler may add or remove observers (itself included) while being called: removed ones
// are skipped, added ones wait for the next post. Tokens may outlive the list, and the list
// may go inside one of its handlers. Safe to use from several threads; handlers run on the
// posting thread with no lock held.
#include "Platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qb {

template <class... Args>
class ObserverList {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionToken add(Handler handler) {
        uint64_t id;
        {
            std::lock_guard lock(shared_->mutex);
            id = shared_->nextId++;
            shared_->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
        }
        std::weak_ptr<Shared> weak = shared_;
        return std::make_unique<Subscription>([weak, id] {
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                s->handlers.erase(id);
            }
        });
    }

    // Calls every observer on the calling thread.
    void post(Args... args) const {
        auto shared = shared_;  // keeps the table alive if its owner goes in a handler
        std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> snapshot;
        {
            std::lock_guard lock(shared->mutex);
            snapshot.assign(shared->handlers.begin(), shared->handlers.end());
        }
        for (auto& [id, handler] : snapshot) {
            {
                std::lock_guard lock(shared->mutex);
                if (!shared->handlers.count(id)) continue;
            }
            (*handler)(args...);
        }
    }

    size_t count() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->handlers.size();
    }

private:
    struct Shared {
        std::mutex mutex;
        uint64_t nextId = 0;
        std::map<uint64_t, std::shared_ptr<Handler>> handlers;  // ids grow: registration order
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace qb
