#pragma once
// The user's application shapes and preferred widths, kept in "shapes.json".
#include "Platform/FileSystem.h"
#include "WindowCore/AppShape.h"
#include "WindowCore/JSONFile.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace qb {

class ShapeStore {
public:
    struct Data {
        // Only where the user's shape differs from the built-in one.
        std::map<std::string, AppShape> overrides;
        // Applications whose shape the user switched off.
        std::set<std::string> cleared;
        ShapeWidths widths;
        bool placeOnLaunch = false;

        bool operator==(const Data&) const = default;
    };

    static constexpr const char* kFileName = "shapes.json";

    // Loads "shapes.json" from the settings folder; defaults when it gives nothing.
    explicit ShapeStore(std::shared_ptr<FileSystem> fs);
    explicit ShapeStore(JSONFile<Data> file);

    // Switched off, else the user's choice, else the built-in table, else none.
    std::optional<AppShape> shape(const std::string& bundleID) const;
    bool isBuiltIn(const std::string& bundleID) const;
    // None switches the application's shape off.
    void setShape(std::optional<AppShape> shape, const std::string& bundleID);
    // Back to the built-in shape (or none).
    void reset(const std::string& bundleID);
    // Refuses a non-finite width (returns false and keeps the old one): the file could not
    // be written with it. Any finite value is stored as given.
    bool setWidth(AppShape shape, double millimetres);
    void setPlaceOnLaunch(bool on);

    JSONFile<Data> file;
    Data data;

private:
    void save();
};

void to_json(json::Json& j, const ShapeStore::Data& d);
void from_json(const json::Json& j, ShapeStore::Data& d);

} // namespace qb
