#pragma once
// Monitor setups: per combination of connected monitors, a name, a saved layout, what to
// do when the combination connects, and a project to open then ("setups.json").
#include "WindowCore/JSONFile.h"
#include "WindowCore/JsonFwd.h"
#include "WindowCore/UUID.h"
#include "WindowCore/WindowSnapshot.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb {

enum class ConnectPolicy { restoreLast, savedLayout, ask, nothing };

namespace ConnectPolicies {
// The four policies in declaration order.
const std::vector<ConnectPolicy>& allCases();
// The persisted string value, which is also the policy's identifier.
const char* rawValue(ConnectPolicy policy);
// Exactly the four string values, case-sensitive.
std::optional<ConnectPolicy> fromRawValue(const std::string& text);
// The user-facing title ("Restore last positions", ...).
const char* title(ConnectPolicy policy);
} // namespace ConnectPolicies

void to_json(json::Json& j, const ConnectPolicy& p);
void from_json(const json::Json& j, ConnectPolicy& p);

struct SetupProfile {
    std::string key;
    std::optional<std::string> name;
    std::optional<WindowSnapshot> pinned;
    ConnectPolicy policy = ConnectPolicy::restoreLast;
    std::optional<UUID> projectID;

    bool operator==(const SetupProfile&) const = default;

    // The saved layout counts as restoring the last positions until a layout is pinned.
    ConnectPolicy effectivePolicy() const;
};

void to_json(json::Json& j, const SetupProfile& p);
void from_json(const json::Json& j, SetupProfile& p);

class SetupStore {
public:
    using Map = std::map<std::string, SetupProfile>;

    explicit SetupStore(JSONFile<Map> file);

    const Map& profiles() const { return profiles_; }
    // The stored profile, or the key's default profile (not stored).
    SetupProfile profile(const std::string& key) const;
    // Applies the change to the stored or default profile, stores it and writes the file
    // (also when nothing changed).
    void update(const std::string& key, const std::function<void(SetupProfile&)>& change);
    // Drops the key's profile and writes the file (also when there was none).
    void remove(const std::string& key);

private:
    JSONFile<Map> file_;
    Map profiles_;
};

} // namespace qb
