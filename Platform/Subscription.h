#pragma once
// An observer registration: destroying the token removes the observer.
#include <functional>
#include <memory>

namespace qb {

class Subscription {
public:
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Subscription() { cancel(); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void cancel() {
        if (cancel_) {
            auto c = std::move(cancel_);
            cancel_ = nullptr;
            c();
        }
    }

private:
    std::function<void()> cancel_;
};

using SubscriptionToken = std::unique_ptr<Subscription>;

} // namespace qb
