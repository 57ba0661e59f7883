#include "WindowCore/GridStore.h"

#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/Json.h"
#include "WindowCore/ScreenGrids.h"

#include <algorithm>

namespace qb {

void to_json(json::Json& j, const GridStore::Data& d) {
    j = json::Json::object();
    j["assignments"] = json::encodeValue(d.assignments);
    j["custom"] = json::encodeValue(d.custom);
}

void from_json(const json::Json& j, GridStore::Data& d) {
    d.assignments = json::required<std::map<std::string, std::string>>(j, "assignments");
    d.custom = json::required<std::vector<GridSpec>>(j, "custom");
}

GridStore::GridStore(std::shared_ptr<FileSystem> fs) : GridStore(JSONFile<Data>(std::move(fs), kFileName)) {}

GridStore::GridStore(JSONFile<Data> file) : file_(std::move(file)) {
    if (auto loaded = file_.load()) data_ = std::move(*loaded);
    // A gap or margin beyond what the editor offers would put windows off every display.
    auto within = [](double x, double most) { return x >= 0 ? std::min(x, most) : 0.0; };  // NaN too
    for (auto& g : data_.custom) {
        g.gap = within(g.gap, GridSpec::kMaxGap);
        g.margin = within(g.margin, GridSpec::kMaxMargin);
    }
}

GridSpec GridStore::grid(const Display& display) const {
    auto assigned = data_.assignments.find(display.monitorID);
    const std::string id = assigned != data_.assignments.end() ? assigned->second : defaultGridID(display);
    for (const auto& g : data_.custom)
        if (g.id == id) return g;
    if (auto known = GridTemplates::grid(id)) return *known;
    // A removed custom grid or an identifier that no longer parses.
    return *GridTemplates::grid(kFallbackGridID);
}

std::string GridStore::defaultGridID(const Display& display) {
    const double width = display.frame.width(), height = display.frame.height();
    const double ratio = height > 1 ? width / height : width;
    if (ratio < 1) return "portrait-halves";
    if (ratio >= 2.8) return "uw-25-50-25";
    if (ratio >= 2.2) return "uw-3col";
    if (auto diagonal = display.diagonalInches(); diagonal && *diagonal >= 38) return "4k-quadrants";
    return "halves";
}

std::vector<GridSpec> GridStore::grids(const Display& display) const {
    std::vector<GridSpec> result = GridTemplates::all();
    for (auto& g : ScreenSuggestions::grids(display)) result.push_back(std::move(g));
    result.insert(result.end(), data_.custom.begin(), data_.custom.end());
    return result;
}

std::vector<GridSpec> GridStore::allGrids() const {
    std::vector<GridSpec> result = GridTemplates::all();
    result.insert(result.end(), data_.custom.begin(), data_.custom.end());
    return result;
}

std::vector<std::string> GridStore::families() const {
    std::vector<std::string> result{ScreenSuggestions::family};
    for (auto& f : familiesWithoutScreen()) result.push_back(std::move(f));
    return result;
}

std::vector<std::string> GridStore::familiesWithoutScreen() const {
    std::vector<std::string> result = GridTemplates::families();
    if (!data_.custom.empty()) result.push_back(kCustomFamily);
    return result;
}

bool GridStore::assign(const std::string& gridID, const std::string& monitorID) {
    data_.assignments[monitorID] = gridID;
    return save();
}

bool GridStore::saveCustom(const GridSpec& grid) {
    auto same = std::find_if(data_.custom.begin(), data_.custom.end(), [&](const GridSpec& g) { return g.id == grid.id; });
    if (same != data_.custom.end())
        *same = grid;
    else
        data_.custom.push_back(grid);
    return save();
}

bool GridStore::removeCustom(const std::string& gridID) {
    std::erase_if(data_.custom, [&](const GridSpec& g) { return g.id == gridID; });
    std::erase_if(data_.assignments, [&](const auto& entry) { return entry.second == gridID; });
    return save();
}

bool GridStore::save() { return file_.save(data_); }

} // namespace qb
