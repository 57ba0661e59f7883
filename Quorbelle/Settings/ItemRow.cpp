#include "Quorbelle/Settings/ItemRow.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/ShownName.h"

#include <algorithm>

namespace qb {

void storeProject(AppModel& model, const Project& project) {
    model.projects().upsert(project);
    model.registerHotkeys();
    model.changed.notify();
}

ItemRow::ItemRow(ProjectItem item, Project project, AppModel& model)
    : item_(std::move(item)), projectID_(project.id), model_(model) {}

std::string ItemRow::kindText() const {
    switch (item_.kind) {
    case ProjectItem::Kind::app: return "app";
    case ProjectItem::Kind::file: return "document · " + isolatedName(item_.appName);
    case ProjectItem::Kind::url: {
        std::string text = "page · " + isolatedName(item_.appName);
        if (item_.browserProfile) text += " · " + isolatedName(*item_.browserProfile);
        return text;
    }
    }
    return {};
}

std::optional<std::string> ItemRow::address() const {
    if (item_.kind != ProjectItem::Kind::url) return std::nullopt;
    return item_.url;
}

void ItemRow::changePage(const ProjectItem& edited) {
    if (item_.kind != ProjectItem::Kind::url || edited.kind != ProjectItem::Kind::url) return;
    modifyItem(false, [&](ProjectItem& item) {
        item.url = edited.url;
        item.bundleID = edited.bundleID;
        item.appName = edited.appName;
        item.browserProfile = edited.browserProfile;
    });
}

std::string ItemRow::placementText() const { return model_.placementDescription(item_.placement); }

std::optional<MiniZone> ItemRow::miniZone() const {
    const auto& p = item_.placement;
    if (!p.grid || !p.cells) return std::nullopt;
    return MiniZone{*p.grid, *p.cells};
}

std::vector<ItemRow::PlaceMenu> ItemRow::placeMenus() const {
    std::vector<PlaceMenu> menus;
    for (const auto& display : model_.displays.get()) {
        GridSpec grid = model_.grids().grid(display);
        menus.push_back({display, model_.monitorName(display), grid, grid.zones()});
    }
    return menus;
}

void ItemRow::placeInZone(const Display& display, const GridSpec& grid, const Zone& zone) {
    modifyItem(false, [&](ProjectItem& item) {
        item.placement = Placement::inZone(grid, zone.cells, zone.name, display.monitorID);
    });
}

void ItemRow::modifyItem(bool remove, const std::function<void(ProjectItem&)>& change) {
    auto stored = model_.projects().project(projectID_);
    if (!stored) return;
    Project copy = std::move(*stored);
    auto it = std::find_if(copy.items.begin(), copy.items.end(), [&](const ProjectItem& i) { return i.id == item_.id; });
    if (it == copy.items.end()) return;
    if (remove) copy.items.erase(it);
    else if (change) change(*it);
    storeProject(model_, copy);
}

} // namespace qb
