#pragma once
// User defaults in memory, with an optional launch-argument domain in front.
#include "Platform/UserDefaults.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qb {

class SimUserDefaults : public UserDefaults {
public:
    SimUserDefaults() = default;
    explicit SimUserDefaults(const std::vector<std::string>& launchArguments)
        : domains_{parseArgumentDomain(launchArguments), {}} {}

    std::optional<DefaultsValue> object(const std::string& key) override;
    void set(const std::string& key, std::optional<DefaultsValue> value) override;

    // Test access to the stored domain and the list of writes in order.
    std::map<std::string, DefaultsValue> stored() const;
    std::vector<std::string> writes() const;
    void clearWrites();
    // Puts a value in the stored domain without counting it as a write by the program.
    void preset(const std::string& key, DefaultsValue value);
    void setArgument(const std::string& key, DefaultsValue value);

private:
    mutable std::mutex mutex_;
    DefaultsDomains domains_;
    std::vector<std::string> writes_;
};

} // namespace qb
