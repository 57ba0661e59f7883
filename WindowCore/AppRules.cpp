#include "WindowCore/AppRules.h"

#include "WindowCore/DragSnap.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/Json.h"

#include <algorithm>

namespace qb {

std::optional<AppRule> AppRule::make(const std::string& bundleID, const std::string& appName, const Rect& frame,
                                     const std::vector<Display>& displays,
                                     const std::function<GridSpec(const Display&)>& gridOf, UUIDSource& uuids) {
    auto display = Geometry::display(frame, displays);
    if (!display) return std::nullopt;
    GridSpec grid = gridOf(*display);
    const Rect& area = display->visibleFrame;
    auto zones = grid.zones();

    CellRange cells;
    std::string zoneName;
    if (auto index = GridLayout::zoneIndex(frame, grid, area, GridLayout::kMatchTolerance); index && *index < zones.size()) {
        cells = zones[*index].cells;
        zoneName = zones[*index].name;
    } else {
        cells = GridLayout::cellsCovering(frame, grid, area);
        auto number = DragSnap::zoneNumber(cells, grid);
        zoneName = number && *number >= 1 && static_cast<size_t>(*number) <= zones.size()
                       ? zones[static_cast<size_t>(*number - 1)].name
                       : grid.rangeName(cells);
    }
    return AppRule{UUID::make(uuids), bundleID, appName, display->monitorID, std::move(grid), cells, zoneName, true, true};
}

std::optional<Rect> AppRule::frame(const std::vector<Display>& displays) const {
    for (const auto& d : displays)
        if (d.monitorID == monitorID) return GridLayout::frame(cells, grid, d.visibleFrame);
    return std::nullopt;
}

void to_json(json::Json& j, const AppRule& r) {
    j = json::Json::object();
    j["id"] = json::encodeValue(r.id);
    j["bundleID"] = r.bundleID;
    j["appName"] = r.appName;
    j["monitorID"] = r.monitorID;
    j["grid"] = json::encodeValue(r.grid);
    j["cells"] = json::encodeValue(r.cells);
    j["zoneName"] = r.zoneName;
    j["isEnabled"] = r.isEnabled;
    j["onLaunch"] = r.onLaunch;
}

void from_json(const json::Json& j, AppRule& r) {
    r.id = json::required<UUID>(j, "id");
    r.bundleID = json::required<std::string>(j, "bundleID");
    r.appName = json::required<std::string>(j, "appName");
    r.monitorID = json::required<std::string>(j, "monitorID");
    r.grid = json::required<GridSpec>(j, "grid");
    r.cells = json::required<CellRange>(j, "cells");
    r.zoneName = json::required<std::string>(j, "zoneName");
    r.isEnabled = json::required<bool>(j, "isEnabled");
    r.onLaunch = json::required<bool>(j, "onLaunch");
}

AppRuleStore::AppRuleStore(JSONFile<std::vector<AppRule>> file, std::shared_ptr<TextServices> text)
    : file_(std::move(file)), text_(std::move(text)) {
    if (auto loaded = file_.load()) rules_ = std::move(*loaded);
}

std::optional<AppRule> AppRuleStore::rule(const std::string& bundleID) const {
    for (const auto& r : rules_)
        if (r.bundleID == bundleID) return r;
    if (formerKey)
        for (const auto& r : rules_)
            if (formerKey(r.bundleID, bundleID)) return r;
    return std::nullopt;
}

void AppRuleStore::upsert(const AppRule& rule) {
    // The id decides first: matching "id or application, whichever comes first" could
    // replace another application's rule and leave two rules with one id.
    auto byID = std::find_if(rules_.begin(), rules_.end(), [&](const AppRule& r) { return r.id == rule.id; });
    if (byID != rules_.end()) {
        *byID = rule;
        auto kept = byID - rules_.begin();
        std::vector<AppRule> out;
        out.reserve(rules_.size());
        for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(rules_.size()); ++i)
            if (i == kept || rules_[i].bundleID != rule.bundleID) out.push_back(std::move(rules_[i]));
        rules_ = std::move(out);
    } else {
        auto byBundle =
            std::find_if(rules_.begin(), rules_.end(), [&](const AppRule& r) { return r.bundleID == rule.bundleID; });
        if (byBundle != rules_.end()) *byBundle = rule;
        else rules_.push_back(rule);
    }
    std::stable_sort(rules_.begin(), rules_.end(), [&](const AppRule& a, const AppRule& b) {
        return text_->localizedCaseInsensitiveCompare(a.appName, b.appName) < 0;
    });
    file_.save(rules_);
}

void AppRuleStore::remove(const UUID& id) {
    std::erase_if(rules_, [&](const AppRule& r) { return r.id == id; });
    file_.save(rules_);
}

} // namespace qb
