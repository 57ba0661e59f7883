#pragma once
// Accessibility observers of the simulated desktop. The desktop (or a test) posts a
// notification for a process; every attached observer of that process that registered
// the notification gets it.
#include "Platform/AccessibilityObservers.h"

#include <map>
#include <set>
#include <vector>

namespace qb {

class SimAccessibilityObservers : public AccessibilityObservers {
public:
    std::unique_ptr<AccessibilityObserver> create(
        int pid, std::function<void(const std::string& notification)> callback) override;

    // Creation for this process fails from now on.
    void failCreation(int pid) { failing_.insert(pid); }
    void allowCreation(int pid) { failing_.erase(pid); }

    // Delivers the notification; returns how many observers got it.
    int post(int pid, const std::string& notification);

    // Every creation attempt in order (failed ones included).
    const std::vector<int>& creationAttempts() const { return attempts_; }
    // Live observers attached to the main loop, by process.
    int attachedCount(int pid) const;

private:
    friend class SimAccessibilityObserver;
    struct Entry {
        int pid = 0;
        std::set<std::string> notifications;
        bool attached = false;
        std::function<void(const std::string&)> callback;
    };
    std::shared_ptr<std::map<int, Entry>> live_ = std::make_shared<std::map<int, Entry>>();
    int next_ = 1;
    std::set<int> failing_;
    std::vector<int> attempts_;
};

} // namespace qb
