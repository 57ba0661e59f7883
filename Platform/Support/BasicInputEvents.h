#pragma once
// The monitors of input events and their delivery, shared by the simulated desktop and the
// X11 one: whoever sees an event delivers it to this program's local monitors when the
// program receives it, to the global monitors when another application does.
#include "Platform/InputEvents.h"

#include <map>
#include <memory>
#include <vector>

namespace qb {

class BasicInputEvents : public InputEvents {
public:
    // An event of this program: the local monitors whose mask holds its kind see it in the
    // order they were added until one swallows it. True when it was swallowed.
    bool deliverLocal(const InputEvent& event);
    // An event another application receives: every global monitor whose mask holds its kind.
    void deliverGlobal(const InputEvent& event);

    size_t localMonitorCount() const { return local_->monitors.size(); }
    size_t globalMonitorCount() const { return global_->monitors.size(); }
    // The masks of the live monitors, in the order they were added.
    std::vector<InputEventMask> localMasks() const;
    std::vector<InputEventMask> globalMasks() const;

    // ---- InputEvents ----
    SubscriptionToken addLocalMonitor(InputEventMask mask, LocalInputMonitor handler) override;
    SubscriptionToken addGlobalMonitor(InputEventMask mask, GlobalInputMonitor handler) override;

private:
    template <class Handler>
    struct Monitors {
        struct Entry {
            InputEventMask mask = 0;
            std::shared_ptr<Handler> handler;
        };
        uint64_t nextId = 0;
        std::map<uint64_t, Entry> monitors;  // ids grow: the order they were added
    };
    template <class Handler>
    static SubscriptionToken add(const std::shared_ptr<Monitors<Handler>>& list, InputEventMask mask, Handler handler);

    std::shared_ptr<Monitors<LocalInputMonitor>> local_ = std::make_shared<Monitors<LocalInputMonitor>>();
    std::shared_ptr<Monitors<GlobalInputMonitor>> global_ = std::make_shared<Monitors<GlobalInputMonitor>>();
};

} // namespace qb
