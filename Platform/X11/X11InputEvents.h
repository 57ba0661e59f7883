#pragma once
// Input-event monitors on X11. Watching other programs' keys and mouse takes the XInput2
// raw events, which this build does not read yet: until it does, every monitor is refused,
// as the interface lets a platform do, and the tools that need one stay off.
#include "Platform/InputEvents.h"

namespace qb {

class X11InputEvents : public InputEvents {
public:
    SubscriptionToken addLocalMonitor(InputEventMask, LocalInputMonitor) override { return nullptr; }
    SubscriptionToken addGlobalMonitor(InputEventMask, GlobalInputMonitor) override { return nullptr; }
};

} // namespace qb
