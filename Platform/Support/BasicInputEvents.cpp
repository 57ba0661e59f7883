#include "Platform/Support/BasicInputEvents.h"

namespace qb {

namespace {

// The handlers to call, taken before the first runs: monitors added by a handler wait for the
// next event; removed ones are skipped by the caller's check.
template <class Entries>
std::vector<std::pair<uint64_t, typename Entries::mapped_type>> matching(const Entries& entries,
                                                                        const InputEvent& event) {
    std::vector<std::pair<uint64_t, typename Entries::mapped_type>> out;
    for (const auto& [id, entry] : entries)
        if (event.matches(entry.mask)) out.emplace_back(id, entry);
    return out;
}

} // namespace

template <class Handler>
SubscriptionToken BasicInputEvents::add(const std::shared_ptr<Monitors<Handler>>& list, InputEventMask mask,
                                      Handler handler) {
    uint64_t id = list->nextId++;
    list->monitors[id] = {mask, std::make_shared<Handler>(std::move(handler))};
    std::weak_ptr<Monitors<Handler>> weak = list;
    return std::make_unique<Subscription>([weak, id] {
        if (auto l = weak.lock()) l->monitors.erase(id);
    });
}

SubscriptionToken BasicInputEvents::addLocalMonitor(InputEventMask mask, LocalInputMonitor handler) {
    return add(local_, mask, std::move(handler));
}

SubscriptionToken BasicInputEvents::addGlobalMonitor(InputEventMask mask, GlobalInputMonitor handler) {
    return add(global_, mask, std::move(handler));
}

bool BasicInputEvents::deliverLocal(const InputEvent& event) {
    auto list = local_;  // a handler may drop this service's last owner
    for (auto& [id, entry] : matching(list->monitors, event)) {
        if (!list->monitors.count(id)) continue;
        if ((*entry.handler)(event)) return true;
    }
    return false;
}

void BasicInputEvents::deliverGlobal(const InputEvent& event) {
    auto list = global_;
    for (auto& [id, entry] : matching(list->monitors, event)) {
        if (!list->monitors.count(id)) continue;
        (*entry.handler)(event);
    }
}

std::vector<InputEventMask> BasicInputEvents::localMasks() const {
    std::vector<InputEventMask> out;
    for (const auto& [id, entry] : local_->monitors) out.push_back(entry.mask);
    return out;
}

std::vector<InputEventMask> BasicInputEvents::globalMasks() const {
    std::vector<InputEventMask> out;
    for (const auto& [id, entry] : global_->monitors) out.push_back(entry.mask);
    return out;
}

} // namespace qb
