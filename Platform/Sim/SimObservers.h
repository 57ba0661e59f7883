#pragma once
// A list of observers called in registration order. A handler may add or remove observers
// (itself included) while being called: removed ones are skipped, added ones wait for the
// next post.
#include "Platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qb {

template <class... Args>
class SimObservers {
public:
    using Handler = std::function<void(Args...)>;

    SimObservers() : shared_(std::make_shared<Shared>()) {}

    SubscriptionToken add(Handler handler) {
        uint64_t id;
        {
            std::lock_guard lock(shared_->mutex);
            id = shared_->nextId++;
            shared_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        }
        std::weak_ptr<Shared> weak = shared_;
        return std::make_unique<Subscription>([weak, id] {
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                std::erase_if(s->entries, [&](const Entry& e) { return e.id == id; });
            }
        });
    }

    // Calls every observer on the calling thread.
    void post(Args... args) {
        std::vector<Entry> snapshot;
        {
            std::lock_guard lock(shared_->mutex);
            snapshot = shared_->entries;
        }
        for (auto& e : snapshot) {
            if (!isRegistered(e.id)) continue;
            (*e.handler)(args...);
        }
    }

    size_t count() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->entries.size();
    }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct Shared {
        std::mutex mutex;
        uint64_t nextId = 0;
        std::vector<Entry> entries;
    };

    bool isRegistered(uint64_t id) const {
        std::lock_guard lock(shared_->mutex);
        for (auto& e : shared_->entries)
            if (e.id == id) return true;
        return false;
    }

    std::shared_ptr<Shared> shared_;
};

} // namespace qb
