#pragma once
// Projects: named sets of applications, documents and web pages that open together, each
// in its place ("projects.json").
#include "Platform/Bookmarks.h"
#include "Platform/TextServices.h"
#include "Platform/Types.h"
#include "Platform/UUIDSource.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/JsonFwd.h"
#include "WindowCore/UUID.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// Where a project item's window goes: a zone of a grid (grid and cells), or a captured
// frame relative to the bottom-left corner of the monitor's visible frame (screen
// coordinates) with the size of that visible frame.
struct Placement {
    std::string monitorID;
    std::optional<GridSpec> grid;
    std::optional<CellRange> cells;
    std::optional<std::string> zoneName;
    std::optional<Rect> relativeFrame;
    std::optional<Size> areaSize;

    bool operator==(const Placement& o) const;

    struct Target {
        Rect frame;         // screen coordinates
        bool onOwnMonitor;  // false when the primary or first display stood in
        bool operator==(const Target&) const = default;
    };

    static Placement inZone(const GridSpec& grid, const CellRange& cells, const std::string& zoneName,
                            const std::string& monitorID);
    static Placement captured(const Display& display, const Rect& windowFrame);

    // On the placement's monitor, else the primary display, else the first display; none
    // without displays or without a usable zone or captured frame.
    std::optional<Target> frame(const std::vector<Display>& displays) const;
    // The zone's name, or "captured position".
    std::string summary() const;
};

void to_json(json::Json& j, const Placement& p);
void from_json(const json::Json& j, Placement& p);

struct ProjectItem {
    enum class Kind { app, file, url };

    UUID id;
    Kind kind = Kind::app;
    std::string bundleID;
    std::string appName;
    std::optional<std::string> path;
    std::optional<Bytes> bookmark;
    std::optional<std::string> url;
    std::optional<std::string> browserProfile;
    Placement placement;
    // An application that no installed application stands for: what starts its program,
    // the program file's full path first (run as it stands, never through a shell).
    std::optional<std::vector<std::string>> command;

    bool operator==(const ProjectItem&) const = default;

    // A new item with a fresh id.
    static ProjectItem make(UUIDSource& uuids, Kind kind, std::string bundleID, std::string appName,
                            std::optional<std::string> path, std::optional<Bytes> bookmark,
                            std::optional<std::string> url, std::optional<std::string> browserProfile,
                            Placement placement);

    // The file's name, the page's host, or the application's name.
    std::string displayName() const;
    // The document: its bookmark resolved without asking the user, else its path.
    std::optional<std::filesystem::path> fileURL(Bookmarks& bookmarks) const;
    // The document's name without its last extension, by which its window is recognised.
    std::optional<std::string> titleHint() const;
};

namespace ProjectItemKinds {
const char* rawValue(ProjectItem::Kind kind);
std::optional<ProjectItem::Kind> fromRawValue(const std::string& text);
} // namespace ProjectItemKinds

void to_json(json::Json& j, const ProjectItem::Kind& k);
void from_json(const json::Json& j, ProjectItem::Kind& k);
void to_json(json::Json& j, const ProjectItem& i);
void from_json(const json::Json& j, ProjectItem& i);

struct Project {
    UUID id;
    std::string name;
    std::vector<ProjectItem> items;
    std::optional<uint32_t> keyCode;
    std::optional<uint32_t> modifiers;

    bool operator==(const Project&) const = default;

    // A new project with a fresh id and no hot key.
    static Project make(UUIDSource& uuids, std::string name, std::vector<ProjectItem> items);
    // Only a project with both a key code and modifiers has a hot key.
    bool hasHotKey() const { return keyCode.has_value() && modifiers.has_value(); }
};

void to_json(json::Json& j, const Project& p);
void from_json(const json::Json& j, Project& p);

class ProjectStore {
public:
    ProjectStore(JSONFile<std::vector<Project>> file, std::shared_ptr<TextServices> text);

    const std::vector<Project>& projects() const { return projects_; }
    std::optional<Project> project(const UUID& id) const;
    // Replaces the project with the same id in place, or appends it; then writes.
    void upsert(const Project& project);
    // Drops every project with the id and writes (also when none was dropped).
    void remove(const UUID& id);
    // The base name, else "<base> 2", "<base> 3", ... whichever no project has; names are
    // compared as canonically equivalent Unicode text, letter case mattering.
    std::string uniqueName(const std::string& base) const;

private:
    JSONFile<std::vector<Project>> file_;
    std::shared_ptr<TextServices> text_;
    std::vector<Project> projects_;
};

} // namespace qb
