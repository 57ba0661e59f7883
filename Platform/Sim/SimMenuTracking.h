#pragma once
// Menu tracking of the simulated process: tests open and close menus by hand.
#include "Platform/MenuTracking.h"

#include <map>
#include <memory>

namespace qb {

class SimMenuTracking : public MenuTracking {
public:
    SubscriptionToken observeBegin(std::function<void()> handler) override { return add(true, std::move(handler)); }
    SubscriptionToken observeEnd(std::function<void()> handler) override { return add(false, std::move(handler)); }

    void beginTracking() { post(true); }
    void endTracking() { post(false); }
    size_t observerCount() const { return state_->handlers.size(); }

private:
    struct State {
        int next = 0;
        std::map<int, std::pair<bool, std::function<void()>>> handlers;
    };
    SubscriptionToken add(bool begin, std::function<void()> handler) {
        int id = state_->next++;
        state_->handlers[id] = {begin, std::move(handler)};
        std::weak_ptr<State> weak = state_;
        return std::make_unique<Subscription>([weak, id] {
            if (auto s = weak.lock()) s->handlers.erase(id);
        });
    }
    void post(bool begin) {
        auto copy = state_->handlers;  // a handler may remove itself
        for (auto& [id, h] : copy)
            if (h.first == begin && state_->handlers.count(id)) h.second();
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace qb
