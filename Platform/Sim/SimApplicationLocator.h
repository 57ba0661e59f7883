#pragma once
// The installed applications of the simulated desktop: a set that tests fill.
#include "Platform/ApplicationLocator.h"

#include <mutex>
#include <set>
#include <string>

namespace qb {

class SimApplicationLocator : public ApplicationLocator {
public:
    SimApplicationLocator() = default;
    explicit SimApplicationLocator(std::set<std::string> installed) : installed_(std::move(installed)) {}

    bool isInstalled(const std::string& bundleID) override {
        std::lock_guard lock(mutex_);
        return installed_.count(bundleID) > 0;
    }
    void install(const std::string& bundleID) {
        std::lock_guard lock(mutex_);
        installed_.insert(bundleID);
    }
    void uninstall(const std::string& bundleID) {
        std::lock_guard lock(mutex_);
        installed_.erase(bundleID);
    }

private:
    std::mutex mutex_;
    std::set<std::string> installed_;
};

} // namespace qb
