#include "Platform/Sim/SimAccessibilityObservers.h"

namespace qb {

class SimAccessibilityObserver : public AccessibilityObserver {
public:
    SimAccessibilityObserver(std::weak_ptr<std::map<int, SimAccessibilityObservers::Entry>> live, int key)
        : live_(std::move(live)), key_(key) {}
    ~SimAccessibilityObserver() override {
        if (auto l = live_.lock()) l->erase(key_);
    }
    int addApplicationNotification(const std::string& notification) override {
        if (auto l = live_.lock()) (*l)[key_].notifications.insert(notification);
        return 0;
    }
    void attachToMainLoop() override {
        if (auto l = live_.lock()) (*l)[key_].attached = true;
    }

private:
    std::weak_ptr<std::map<int, SimAccessibilityObservers::Entry>> live_;
    int key_;
};

std::unique_ptr<AccessibilityObserver> SimAccessibilityObservers::create(
    int pid, std::function<void(const std::string&)> callback) {
    attempts_.push_back(pid);
    if (failing_.count(pid)) return nullptr;
    int key = next_++;
    (*live_)[key] = Entry{pid, {}, false, std::move(callback)};
    return std::make_unique<SimAccessibilityObserver>(live_, key);
}

int SimAccessibilityObservers::post(int pid, const std::string& notification) {
    std::vector<std::function<void(const std::string&)>> targets;
    for (auto& [k, e] : *live_)
        if (e.pid == pid && e.attached && e.notifications.count(notification)) targets.push_back(e.callback);
    for (auto& t : targets) t(notification);
    return int(targets.size());
}

int SimAccessibilityObservers::attachedCount(int pid) const {
    int n = 0;
    for (auto& [k, e] : *live_)
        if (e.pid == pid && e.attached) ++n;
    return n;
}

} // namespace qb
