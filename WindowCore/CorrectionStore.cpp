#include "WindowCore/CorrectionStore.h"

#include "WindowCore/Json.h"
#include "WindowCore/LayoutSuggester.h"

#include <algorithm>
#include <functional>

namespace qb {

CorrectionStore::CorrectionStore(std::shared_ptr<FileSystem> fs)
    : CorrectionStore(JSONFile<Data>(std::move(fs), kFileName)) {}

CorrectionStore::CorrectionStore(JSONFile<Data> f) : file(std::move(f)) {
    if (auto loaded = file.load()) data = std::move(*loaded);
}

std::string CorrectionStore::key(const std::string& setupKey, const GridSpec& grid,
                                 const std::vector<CellRange>& pieces) {
    return setupKey + "|" + grid.id + "|" + LayoutSuggester::pieceSignature(pieces);
}

std::map<std::string, CellRange> CorrectionStore::corrections(const std::string& setupKey, const GridSpec& grid,
                                                               const std::vector<CellRange>& pieces) const {
    if (data.empty()) return {};
    const std::string prefix = setupKey + "|" + grid.id + "|";
    const auto first = data.lower_bound(prefix);
    if (first == data.end() || first->first.compare(0, prefix.size(), prefix) != 0) return {};
    const auto it = data.find(prefix + LayoutSuggester::pieceSignature(pieces));
    if (it == data.end()) return {};
    return it->second;
}

void CorrectionStore::record(const std::string& setupKey, const GridSpec& grid, const std::vector<CellRange>& pieces,
                             const std::string& bundleID, const CellRange& cells) {
    data[key(setupKey, grid, pieces)][bundleID] = cells;
    save();
}

namespace {
// The first two parts of a key split at "|", empty parts dropped.
std::pair<std::string, std::string> setupAndGrid(const std::string& key) {
    std::string parts[2];
    int found = 0;
    size_t start = 0;
    while (found < 2 && start <= key.size()) {
        size_t end = key.find('|', start);
        if (end == std::string::npos) end = key.size();
        if (end > start) parts[found++] = key.substr(start, end - start);
        start = end + 1;
    }
    return {parts[0], parts[1]};
}
} // namespace

std::vector<CorrectionStore::Entry> CorrectionStore::entries() const {
    std::vector<Entry> result;
    for (const auto& [key, apps] : data) {
        const auto [setupKey, gridID] = setupAndGrid(key);
        for (const auto& [bundleID, cells] : apps) result.push_back({key, setupKey, gridID, bundleID, cells});
    }
    std::stable_sort(result.begin(), result.end(), [](const Entry& a, const Entry& b) {
        if (a.setupKey != b.setupKey) return a.setupKey < b.setupKey;
        if (a.gridID != b.gridID) return a.gridID < b.gridID;
        return a.bundleID < b.bundleID;
    });
    return result;
}

void CorrectionStore::remove(const Entry& entry) {
    if (auto it = data.find(entry.key); it != data.end()) {
        it->second.erase(entry.bundleID);
        if (it->second.empty()) data.erase(it);
    }
    save();
}

void CorrectionStore::removeAll(const std::optional<std::string>& setupKey) {
    if (!setupKey) {
        data.clear();
    } else {
        const std::string prefix = *setupKey + "|";
        std::erase_if(data, [&](const auto& item) { return item.first.compare(0, prefix.size(), prefix) == 0; });
    }
    save();
}

void CorrectionStore::save() { file.save(data); }

} // namespace qb

size_t std::hash<qb::CorrectionStore::Entry>::operator()(const qb::CorrectionStore::Entry& e) const {
    size_t h = 0;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    std::hash<std::string> text;
    std::hash<int64_t> number;
    mix(text(e.key));
    mix(text(e.setupKey));
    mix(text(e.gridID));
    mix(text(e.bundleID));
    mix(number(e.cells.col));
    mix(number(e.cells.row));
    mix(number(e.cells.colSpan));
    mix(number(e.cells.rowSpan));
    return h;
}
