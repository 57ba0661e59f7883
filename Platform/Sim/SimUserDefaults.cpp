#include "Platform/Sim/SimUserDefaults.h"

namespace qb {

std::optional<DefaultsValue> SimUserDefaults::object(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = arguments_.find(key); it != arguments_.end()) return it->second;
    if (auto it = stored_.find(key); it != stored_.end()) return it->second;
    return std::nullopt;
}

void SimUserDefaults::set(const std::string& key, std::optional<DefaultsValue> value) {
    std::lock_guard lock(mutex_);
    if (value) stored_[key] = std::move(*value);
    else stored_.erase(key);
    writes_.push_back(key);
}

std::map<std::string, DefaultsValue> SimUserDefaults::stored() const {
    std::lock_guard lock(mutex_);
    return stored_;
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
    stored_[key] = std::move(value);
}

void SimUserDefaults::setArgument(const std::string& key, DefaultsValue value) {
    std::lock_guard lock(mutex_);
    arguments_[key] = std::move(value);
}

} // namespace qb
