#pragma once
// The menu-bar menu, computed from the model each time it is asked for: the window actions
// for the menu target, arrange tools, focus mode, Spaces, projects, zones, shapes, app
// rules, grids, restore, monitors and diagnostics. It keeps no state of its own; every
// item acts through the model, its stores and its controllers.
#include "Quorbelle/Menus/MenuModel.h"
#include "Quorbelle/ShortcutAction.h"
#include "WindowCore/AppShape.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <functional>
#include <optional>
#include <string>

namespace qb {

class AppModel;

// What a menu item that stands for a shortcut action shows beside its title: the effective
// combo, when the current keyboard layout can name its key and the system took it as a hot
// key. For a zone, its zone action's.
std::optional<KeyCombo> menuKeyEquivalent(AppModel& model, ShortcutAction action);
std::optional<KeyCombo> zoneKeyEquivalent(AppModel& model, int zoneIndex);


class MenuContent {
public:
    // The submenus of the window's moves and sizes.
    static constexpr const char* kMoveTitle = "Move";
    static constexpr const char* kSizeTitle = "Size";

    // `quit` ends the program; the Qt layer gives it.
    explicit MenuContent(AppModel& model, std::function<void()> quit = nullptr);

    // The top-level items.
    Menu body();

    // Actions shared by the items.
    void performFromMenu(ShortcutAction action);
    void moveToZoneFromMenu(int index);
    void toggleFocusMode();
    void showSettings(const std::optional<std::string>& pane);
    void quit();

    // An item that stands for a shortcut action shows its effective combo, when the
    // current layout can name its key.
    std::optional<KeyCombo> keyEquivalent(ShortcutAction action);

    // Groups of the body.
    MenuItem zonesSection(const Display& display);
    MenuItem actionItem(ShortcutAction action);
    MenuItem appRulesSection();

    // Shapes and grids.
    Menu shapeMenu(const std::optional<AppShape>& shape, const std::string& bundleID);
    void chooseShape(bool proposed, AppShape shape, const std::string& bundleID);
    void clearShape(bool proposed, const std::string& bundleID);
    void useBuiltInShape(const std::string& bundleID);
    Menu gridMenu();
    void chooseGrid(bool proposed, const GridSpec& grid, const Display& display);
    void showGridOnScreen(const Display& display);

    // Desktops, projects, restore, monitors, diagnostics.
    Menu spacesMenu();
    void setSpacesEnabled(bool on);
    Menu projectsMenu();
    MenuItem restoreSection();
    void takeSnapshotNow();
    Menu monitorsMenu();
    Menu diagnosticsMenu();

    // "List", "Document", …; "None" without a shape.
    static std::string shapeName(const std::optional<AppShape>& shape);
    // The shape's name, " — " and what it suits.
    static std::string shapeLabel(AppShape shape, const PlatformWords& words);

private:
    AppModel& model_;
    std::function<void()> quit_;
};

} // namespace qb
