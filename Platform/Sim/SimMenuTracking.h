#pragma once
// Menu tracking of the simulated process: tests open and close menus by hand.
#include "Platform/MenuTracking.h"
#include "Platform/Support/ObserverList.h"

namespace qb {

class SimMenuTracking : public MenuTracking {
public:
    SubscriptionToken observeBegin(std::function<void()> handler) override { return begin_.add(std::move(handler)); }
    SubscriptionToken observeEnd(std::function<void()> handler) override { return end_.add(std::move(handler)); }

    void beginTracking() { begin_.post(); }
    void endTracking() { end_.post(); }
    size_t observerCount() const { return begin_.count() + end_.count(); }

private:
    ObserverList<> begin_;
    ObserverList<> end_;
};

} // namespace qb
