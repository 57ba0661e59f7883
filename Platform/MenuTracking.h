#pragma once
// Begin and end of menu tracking, for every menu of this process (submenus included).
#include "Platform/Subscription.h"

#include <functional>

namespace qb {

class MenuTracking {
public:
    virtual ~MenuTracking() = default;
    // Handlers run on the main loop, once per menu that opens and once per menu that closes.
    virtual SubscriptionToken observeBegin(std::function<void()> handler) = 0;
    virtual SubscriptionToken observeEnd(std::function<void()> handler) = 0;
};

} // namespace qb
