#pragma once
// Which grid each monitor uses, and the user's own grids, kept in "grids.json".
#include "Platform/FileSystem.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/JsonFwd.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qb {

class GridStore {
public:
    struct Data {
        std::map<std::string, std::string> assignments;  // monitorID → grid id
        std::vector<GridSpec> custom;                     // in the order first saved
        bool operator==(const Data&) const = default;
    };

    static constexpr const char* kFileName = "grids.json";
    static constexpr const char* kFallbackGridID = "halves";
    static constexpr const char* kCustomFamily = "Custom";

    // Reads "grids.json" once; a missing or undecodable file gives an empty store.
    explicit GridStore(std::shared_ptr<FileSystem> fs);
    explicit GridStore(JSONFile<Data> file);

    const Data& data() const { return data_; }

    // The grid used on the display: its assignment, else its default; a custom grid first,
    // then a built-in or screen-fitted one, else "halves". Always answers a grid.
    GridSpec grid(const Display& display) const;
    // The grid a monitor gets before the user chooses one, from its full frame and size.
    static std::string defaultGridID(const Display& display);
    // Built-in grids, then the screen-fitted grids of the display, then the custom grids.
    std::vector<GridSpec> grids(const Display& display) const;
    // Built-in grids followed by the custom grids.
    std::vector<GridSpec> allGrids() const;
    // "For This Screen", the built-in families, then "Custom" when there are custom grids.
    std::vector<std::string> families() const;
    std::vector<std::string> families(const Display&) const { return families(); }
    std::vector<std::string> familiesWithoutScreen() const;

    // Each change writes the whole file, even when nothing changed; answers whether the
    // write succeeded (the change stays in memory either way).
    bool assign(const std::string& gridID, const std::string& monitorID);
    bool saveCustom(const GridSpec& grid);
    bool removeCustom(const std::string& gridID);

private:
    bool save();

    JSONFile<Data> file_;
    Data data_;
};

void to_json(json::Json& j, const GridStore::Data& d);
void from_json(const json::Json& j, GridStore::Data& d);

} // namespace qb
