#include "WindowCore/MonitorSetups.h"
#include "WindowCore/Json.h"

namespace qb {

namespace {
const json::EnumNames<ConnectPolicy>& policyNames() {
    static const json::EnumNames<ConnectPolicy> names{{{ConnectPolicy::restoreLast, "restoreLast"},
                                                       {ConnectPolicy::savedLayout, "savedLayout"},
                                                       {ConnectPolicy::ask, "ask"},
                                                       {ConnectPolicy::nothing, "nothing"}}};
    return names;
}
} // namespace

namespace ConnectPolicies {

const std::vector<ConnectPolicy>& allCases() {
    static const std::vector<ConnectPolicy> all{ConnectPolicy::restoreLast, ConnectPolicy::savedLayout,
                                                ConnectPolicy::ask, ConnectPolicy::nothing};
    return all;
}

const char* rawValue(ConnectPolicy policy) { return policyNames().name(policy); }

std::optional<ConnectPolicy> fromRawValue(const std::string& text) { return policyNames().value(text); }

const char* title(ConnectPolicy policy) {
    switch (policy) {
    case ConnectPolicy::restoreLast: return "Restore last positions";
    case ConnectPolicy::savedLayout: return "Apply saved layout";
    case ConnectPolicy::ask: return "Ask me";
    case ConnectPolicy::nothing: return "Do nothing";
    }
    return "";
}

} // namespace ConnectPolicies

void to_json(json::Json& j, const ConnectPolicy& p) { j = ConnectPolicies::rawValue(p); }
void from_json(const json::Json& j, ConnectPolicy& p) { p = policyNames().decode(j); }

ConnectPolicy SetupProfile::effectivePolicy() const {
    if (policy == ConnectPolicy::savedLayout && !pinned) return ConnectPolicy::restoreLast;
    return policy;
}

void to_json(json::Json& j, const SetupProfile& p) {
    j = json::Json::object();
    j["key"] = p.key;
    json::setOptional(j, "name", p.name);
    json::setOptional(j, "pinned", p.pinned);
    j["policy"] = json::encodeValue(p.policy);
    json::setOptional(j, "projectID", p.projectID);
}

void from_json(const json::Json& j, SetupProfile& p) {
    p.key = json::required<std::string>(j, "key");
    p.name = json::optional<std::string>(j, "name");
    p.pinned = json::optional<WindowSnapshot>(j, "pinned");
    p.policy = json::required<ConnectPolicy>(j, "policy");
    p.projectID = json::optional<UUID>(j, "projectID");
}

SetupStore::SetupStore(JSONFile<Map> file) : file_(std::move(file)) {
    if (auto loaded = file_.load()) profiles_ = std::move(*loaded);
}

SetupProfile SetupStore::profile(const std::string& key) const {
    if (auto it = profiles_.find(key); it != profiles_.end()) return it->second;
    SetupProfile fallback;
    fallback.key = key;
    return fallback;
}

void SetupStore::update(const std::string& key, const std::function<void(SetupProfile&)>& change) {
    SetupProfile p = profile(key);
    if (change) change(p);
    profiles_[key] = std::move(p);
    file_.save(profiles_);
}

void SetupStore::remove(const std::string& key) {
    profiles_.erase(key);
    file_.save(profiles_);
}

} // namespace qb
