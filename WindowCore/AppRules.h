#pragma once
// App rules: an application's windows belong in one zone of one monitor ("rules.json").
#include "Platform/TextServices.h"
#include "Platform/Types.h"
#include "Platform/UUIDSource.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/JsonFwd.h"
#include "WindowCore/UUID.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct AppRule {
    UUID id;
    std::string bundleID;
    std::string appName;
    std::string monitorID;
    GridSpec grid;  // the rule's own copy; later edits of the monitor's grid do not reach it
    CellRange cells;
    std::string zoneName;
    bool isEnabled = true;
    bool onLaunch = true;

    bool operator==(const AppRule&) const = default;

    // A new enabled rule for the window's frame (screen coordinates): the zone it fills
    // within 12 points, else the cells whose centres it covers. None without displays.
    static std::optional<AppRule> make(const std::string& bundleID, const std::string& appName, const Rect& frame,
                                       const std::vector<Display>& displays,
                                       const std::function<GridSpec(const Display&)>& gridOf, UUIDSource& uuids);

    // The frame of the rule's cells in its own grid on its monitor's visible frame, in
    // screen coordinates; none when that monitor is not connected.
    std::optional<Rect> frame(const std::vector<Display>& displays) const;
};

void to_json(json::Json& j, const AppRule& r);
void from_json(const json::Json& j, AppRule& r);

class AppRuleStore {
public:
    AppRuleStore(JSONFile<std::vector<AppRule>> file, std::shared_ptr<TextServices> text);

    const std::vector<AppRule>& rules() const { return rules_; }
    // The first rule of the application, enabled or not: one stored under its bundle
    // identifier, else one stored under a key that `formerKey` says names it.
    std::optional<AppRule> rule(const std::string& bundleID) const;
    // Whether a stored key that is not the bundle identifier still names the application
    // (see storedapp::names); none matches only the identifier.
    std::function<bool(const std::string& stored, const std::string& bundleID)> formerKey;
    // Replaces the rule with the same id (dropping any other rule of the same application),
    // else the application's rule, else appends; then sorts by application name and writes.
    void upsert(const AppRule& rule);
    // Drops every rule with the id and writes (also when none was dropped).
    void remove(const UUID& id);

private:
    JSONFile<std::vector<AppRule>> file_;
    std::shared_ptr<TextServices> text_;
    std::vector<AppRule> rules_;
};

} // namespace qb
