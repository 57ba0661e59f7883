#include "Platform/Sim/SimUserDefaults.h"

namespace qb {

std::optional<DefaultsValue> SimUserDefaults::object(const std::string& key) {
    std::lock_guard lock(mutex_);
    return domains_.object(key);
}

void SimUserDefaults::set(const std::string& key, std::optional<DefaultsValue> value) {
    std::lock_guard lock(mutex_);
    domains_.set(key, std::move(value));
    writes_.push_back(key);
}

std::map<std::string, DefaultsValue> SimUserDefaults::stored() const {
    std::lock_guard lock(mutex_);
    return domains_.stored;
}

std::vector<std::string> SimUserDefaults::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void SimUserDefaults::clearWrites() {
    std::lock_guard lock(mutex_);
    writes_.clear();
}

void SimUserDefaults::preset(const std::string& key, DefaultsValue value) {
    std::lock_guard lock(mutex_);
    domains_.stored[key] = std::move(value);
}

void SimUserDefaults::setArgument(const std::string& key, DefaultsValue value) {
    std::lock_guard lock(mutex_);
    domains_.arguments[key] = std::move(value);
}

} // namespace qb
