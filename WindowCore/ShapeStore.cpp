#include "WindowCore/ShapeStore.h"

#include "WindowCore/Json.h"
#include "WindowCore/Logger.h"

#include <cmath>
#include <vector>

namespace qb {

namespace {
std::optional<AppShape> builtIn(const std::string& bundleID) {
    const auto& table = BuiltInShapes::table();
    auto it = table.find(bundleID);
    if (it == table.end()) return std::nullopt;
    return it->second;
}
} // namespace

ShapeStore::ShapeStore(std::shared_ptr<FileSystem> fs) : ShapeStore(JSONFile<Data>(std::move(fs), kFileName)) {}

ShapeStore::ShapeStore(JSONFile<Data> f) : file(std::move(f)) {
    if (auto loaded = file.load()) data = std::move(*loaded);
}

std::optional<AppShape> ShapeStore::shape(const std::string& bundleID) const {
    if (data.cleared.count(bundleID)) return std::nullopt;
    if (auto it = data.overrides.find(bundleID); it != data.overrides.end()) return it->second;
    return builtIn(bundleID);
}

bool ShapeStore::isBuiltIn(const std::string& bundleID) const {
    return !data.overrides.count(bundleID) && !data.cleared.count(bundleID) && builtIn(bundleID).has_value();
}

void ShapeStore::setShape(std::optional<AppShape> shape, const std::string& bundleID) {
    if (!shape) {
        data.overrides.erase(bundleID);
        data.cleared.insert(bundleID);
    } else {
        data.cleared.erase(bundleID);
        if (builtIn(bundleID) == shape) data.overrides.erase(bundleID);
        else data.overrides[bundleID] = *shape;
    }
    save();
}

void ShapeStore::reset(const std::string& bundleID) {
    data.overrides.erase(bundleID);
    data.cleared.erase(bundleID);
    save();
}

bool ShapeStore::setWidth(AppShape shape, double millimetres) {
    if (!std::isfinite(millimetres)) {
        log::error(std::string("Refused a non-finite width for ") + AppShapes::rawValue(shape) + " windows");
        return false;
    }
    data.widths.setWidth(shape, millimetres);
    save();
    return true;
}

void ShapeStore::setPlaceOnLaunch(bool on) {
    data.placeOnLaunch = on;
    save();
}

void ShapeStore::save() { file.save(data); }

void to_json(json::Json& j, const ShapeStore::Data& d) {
    j = json::Json::object();
    json::Json cleared = json::Json::array();
    for (const auto& id : d.cleared) cleared.push_back(id);
    j["cleared"] = std::move(cleared);
    json::Json overrides = json::Json::object();
    for (const auto& [id, shape] : d.overrides) overrides[id] = AppShapes::rawValue(shape);
    j["overrides"] = std::move(overrides);
    j["placeOnLaunch"] = d.placeOnLaunch;
    j["widths"] = json::encodeValue(d.widths);
}

void from_json(const json::Json& j, ShapeStore::Data& d) {
    auto cleared = json::required<std::vector<std::string>>(j, "cleared");
    d.cleared = std::set<std::string>(cleared.begin(), cleared.end());
    d.overrides = json::required<std::map<std::string, AppShape>>(j, "overrides");
    d.placeOnLaunch = json::required<bool>(j, "placeOnLaunch");
    d.widths = json::required<ShapeWidths>(j, "widths");
}

} // namespace qb
