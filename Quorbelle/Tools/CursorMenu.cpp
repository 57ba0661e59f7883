#include "Quorbelle/Tools/CursorMenu.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Menus/MenuContent.h"
#include "Quorbelle/Menus/MenuPopup.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/ShownName.h"

#include <string>
#include <utility>

namespace qb {

namespace {

using A = ShortcutAction;

const ShortcutAction kMoves[] = {A::cycleNext, A::cyclePrevious, A::previousZone, A::nextZone,
                                 A::zoneUp,    A::zoneDown,      A::nextDisplay,  A::previousDisplay};
const ShortcutAction kSizes[] = {A::growWidth, A::shrinkWidth, A::maximize, A::center};

} // namespace

CursorMenu::CursorMenu(AppModel& model) : model_(model), alive_(std::make_shared<CursorMenu*>(this)) {}

CursorMenu::~CursorMenu() = default;

MenuItem CursorMenu::item(const std::string& title, std::optional<KeyCombo> key, std::function<void(CursorMenu&)> run) {
    std::weak_ptr<CursorMenu*> weak = alive_;
    return MenuItem::button(
        title,
        [weak, run = std::move(run)] {
            if (auto alive = weak.lock()) run(**alive);
        },
        key);
}

Menu CursorMenu::build() {
    Menu menu;
    if (!target_) {
        menu.push_back(MenuItem::text(kNoWindowTitle));
        return menu;
    }

    std::optional<Display> display;
    const auto& displays = model_.displays.get();
    if (auto frame = target_->window->frame())
        display = Geometry::display(Geometry::flipped(*frame, Geometry::primaryHeight(displays)), displays);

    std::string header = isolatedName(target_->app.localizedName.value_or(""));
    if (display) header += (header.empty() ? "" : " · ") + isolatedName(model_.monitorName(*display));
    menu.push_back(MenuItem::text(header));

    if (display) {
        GridSpec grid = model_.grids().grid(*display);
        menu.push_back(MenuItem::separator());
        menu.push_back(MenuItem::text("Zones — " + isolatedName(grid.name)));
        const std::vector<Zone> zones = grid.zones();
        for (size_t i = 0; i < zones.size(); ++i) {
            const int index = int(i);
            menu.push_back(
                item(zones[i].name, zoneKeyEquivalent(model_, index), [index](CursorMenu& m) { m.moveToZone(index); }));
        }
    }

    auto addActions = [&](const auto& actions) {
        menu.push_back(MenuItem::separator());
        for (ShortcutAction action : actions)
            menu.push_back(item(shortcutaction::title(action), menuKeyEquivalent(model_, action),
                                [action](CursorMenu& m) { m.perform(action); }));
    };
    addActions(kMoves);
    addActions(kSizes);

    menu.push_back(MenuItem::separator());
    menu.push_back(item(shortcutaction::title(A::restoreWindows), menuKeyEquivalent(model_, A::restoreWindows),
                        [](CursorMenu& m) { m.restoreWindows(); }));
    nameKeys(menu, model_.words());
    return menu;
}

void CursorMenu::show(const std::optional<FocusTracker::Entry>& entry) {
    target_ = entry;
    const Menu menu = build();
    // A choice may show the menu again and change the target: activate this entry's.
    const bool activates = entry.has_value();
    const int pid = activates ? entry->app.pid : 0;
    std::weak_ptr<CursorMenu*> weak = alive_;
    model_.services().menuPopup->popUpAtPointer(menu, [weak, activates, pid] {
        if (!activates) return;
        if (auto alive = weak.lock()) (*alive)->model_.services().workspace->activate(pid);
    });
}

void CursorMenu::moveToZone(int index) {
    if (!target_) return;
    model_.moveToZone(index, AppModel::Source::capturedEntry(*target_));
}

void CursorMenu::perform(ShortcutAction action) {
    if (!target_) return;
    model_.perform(action, AppModel::Source::capturedEntry(*target_));
}

void CursorMenu::restoreWindows() { model_.restorer().restoreNow(); }

} // namespace qb
