#pragma once
// Learned corrections: where the user moved an application's window after arranging a
// screen, per monitor combination, grid and set of pieces. Kept in "corrections.json".
#include "Platform/FileSystem.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/JSONFile.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class CorrectionStore {
public:
    // Correction key → bundle identifier → cells.
    using Data = std::map<std::string, std::map<std::string, CellRange>>;

    struct Entry {
        std::string key;
        std::string setupKey;
        std::string gridID;
        std::string bundleID;
        CellRange cells;

        bool operator==(const Entry&) const = default;
    };

    static constexpr const char* kFileName = "corrections.json";

    // Loads "corrections.json" from the settings folder; empty when it gives nothing.
    explicit CorrectionStore(std::shared_ptr<FileSystem> fs);
    explicit CorrectionStore(JSONFile<Data> file);

    // setupKey "|" grid id "|" piece signature.
    static std::string key(const std::string& setupKey, const GridSpec& grid, const std::vector<CellRange>& pieces);

    // The suggester asks this for every tiling it weighs, so a grid without corrections
    // answers without building the piece signature.
    std::map<std::string, CellRange> corrections(const std::string& setupKey, const GridSpec& grid,
                                                 const std::vector<CellRange>& pieces) const;
    void record(const std::string& setupKey, const GridSpec& grid, const std::vector<CellRange>& pieces,
                const std::string& bundleID, const CellRange& cells);
    // Sorted by setup key, grid id, then bundle identifier.
    std::vector<Entry> entries() const;
    void remove(const Entry& entry);
    // None forgets everything; a setup key forgets the keys that begin with it and "|".
    void removeAll(const std::optional<std::string>& setupKey);

    JSONFile<Data> file;
    Data data;

private:
    void save();
};

} // namespace qb

template <>
struct std::hash<qb::CorrectionStore::Entry> {
    size_t operator()(const qb::CorrectionStore::Entry& e) const;
};
