#pragma once
// One item of a project in its editor: the item's name, its kind, where its window goes
// (in words and as a miniature), a "Place" menu per connected display and a delete
// button. Both actions change the item in a copy of its project as stored when they act,
// so that a rename or a hot key stored since the row was built is kept.
#include "Quorbelle/Settings/MiniZone.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/Projects.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

// Stores a changed project: replaced in place in the store, every hot key registered
// again, and the model's change notification sent.
void storeProject(AppModel& model, const Project& project);

class ItemRow {
public:
    static constexpr const char* kPlaceMenu = "Place";
    static constexpr const char* kTrashSymbol = "trash";
    // A page's button that opens its address in the web page sheet.
    static constexpr const char* kEditPage = "Edit…";
    static constexpr double kIconSize = 24;
    static constexpr Size kMiniZoneSize{56, 22};

    // One submenu of "Place": a connected display and the zones of the grid it uses now.
    struct PlaceMenu {
        Display display;
        std::string title;
        GridSpec grid;
        std::vector<Zone> zones;
        bool operator==(const PlaceMenu&) const = default;
    };

    ItemRow(ProjectItem item, Project project, AppModel& model);

    const ProjectItem& item() const { return item_; }
    AppModel& model() const { return model_; }
    std::string name() const { return item_.displayName(); }
    // A page's whole address, as stored (its name shows only the host); none for an app or a
    // document.
    std::optional<std::string> address() const;
    // "app", "document · " + app, "page · " + browser [+ " · " + profile].
    std::string kindText() const;
    // Where the window goes, in words.
    std::string placementText() const;
    // Only a placement in a zone of a grid has a miniature.
    std::optional<MiniZone> miniZone() const;
    // Read from the model's displays when asked, in their order.
    std::vector<PlaceMenu> placeMenus() const;

    void placeInZone(const Display& display, const GridSpec& grid, const Zone& zone);
    // The page as edited in the web page sheet: its address, browser and profile replace
    // the stored ones; nothing for an app or a document.
    void changePage(const ProjectItem& edited);
    // The delete button: no confirmation.
    void remove() { modifyItem(true, {}); }
    // Changes (or removes) the item in a copy of the stored project and stores it; an item
    // or a project no longer stored changes nothing.
    void modifyItem(bool remove, const std::function<void(ProjectItem&)>& change);

private:
    ProjectItem item_;
    // Only the project's identity: the row may outlive edits of the project's other fields.
    UUID projectID_;
    AppModel& model_;
};

} // namespace qb
