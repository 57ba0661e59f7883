#include "Platform/Sim/SimGlobalHotKeys.h"

namespace qb {

bool SimGlobalHotKeys::installHandler(std::function<void(HotKeyID)> handler) {
    handler_ = std::move(handler);
    ++installs_;
    return true;
}

HotKeyRegistration SimGlobalHotKeys::registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id) {
    auto combo = std::make_pair(keyCode, modifiers);
    if (auto it = answers_.find(combo); it != answers_.end()) return {it->second, std::nullopt};
    if (taken_.count(combo)) return {kHotKeyExistsErr, std::nullopt};
    if (systemHolds_ && systemHolds_(keyCode, modifiers)) return {kHotKeyExistsErr, std::nullopt};
    for (auto& [h, r] : registered_)
        if (r.keyCode == keyCode && r.modifiers == modifiers) return {kHotKeyExistsErr, std::nullopt};
    HotKeyHandle handle = next_++;
    registered_[handle] = {keyCode, modifiers, id};
    return {0, handle};
}

int SimGlobalHotKeys::unregisterHotKey(HotKeyHandle handle) {
    return registered_.erase(handle) ? 0 : -9876;  // unknown handle: invalid reference
}

void SimGlobalHotKeys::takeByAnotherProgram(uint32_t keyCode, uint32_t modifiers) {
    taken_.insert({keyCode, modifiers});
}

void SimGlobalHotKeys::setSystemShortcuts(std::function<bool(uint32_t keyCode, uint32_t modifiers)> holds) {
    systemHolds_ = std::move(holds);
}

void SimGlobalHotKeys::releaseByAnotherProgram(uint32_t keyCode, uint32_t modifiers) {
    taken_.erase({keyCode, modifiers});
}

SubscriptionToken SimGlobalHotKeys::observeHolders(std::function<void()> changed) {
    const uint64_t number = nextObserver_++;
    holderObservers_[number] = std::move(changed);
    return std::make_unique<Subscription>([this, number] { holderObservers_.erase(number); });
}

void SimGlobalHotKeys::changeHolders() {
    auto observers = holderObservers_;
    for (auto& [number, observer] : observers)
        if (observer) observer();
}

void SimGlobalHotKeys::answerWith(uint32_t keyCode, uint32_t modifiers, int status) {
    answers_[{keyCode, modifiers}] = status;
}

bool SimGlobalHotKeys::press(uint32_t keyCode, uint32_t modifiers) {
    for (auto& [h, r] : registered_) {
        if (r.keyCode == keyCode && r.modifiers == modifiers) {
            HotKeyID id = r.id;
            if (handler_) handler_(id);
            return true;
        }
    }
    return false;
}

std::vector<SimGlobalHotKeys::Registered> SimGlobalHotKeys::registered() const {
    std::vector<Registered> out;
    for (auto& [h, r] : registered_) out.push_back(r);
    return out;
}

std::optional<HotKeyID> SimGlobalHotKeys::idFor(uint32_t keyCode, uint32_t modifiers) const {
    for (auto& [h, r] : registered_)
        if (r.keyCode == keyCode && r.modifiers == modifiers) return r.id;
    return std::nullopt;
}

} // namespace qb
