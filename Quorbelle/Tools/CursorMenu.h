#pragma once
// The menu at the pointer: the zones of a window's display, the moves, the sizes and
// "Restore Window Positions", each with the hot key that does the same. The window is the
// one focused when the menu was asked for; every choice acts on it, whatever has focus
// when the choice is made, and its application comes to the front once the menu closes.
#include "Quorbelle/FocusTracker.h"
#include "Quorbelle/Menus/MenuModel.h"
#include "Quorbelle/ShortcutAction.h"

#include <functional>
#include <memory>
#include <optional>

namespace qb {

class AppModel;

class CursorMenu {
public:
    static constexpr const char* kNoWindowTitle = "No window to arrange";

    explicit CursorMenu(AppModel& model);
    ~CursorMenu();
    CursorMenu(const CursorMenu&) = delete;
    CursorMenu& operator=(const CursorMenu&) = delete;

    // Takes the entry as the target, pops the menu up at the pointer and, when it has
    // closed (chosen from or not), activates the target's application. Without an entry
    // the menu holds one disabled line and nothing is activated.
    void show(const std::optional<FocusTracker::Entry>& entry);
    // The menu for the current target, as `show` pops it up.
    Menu build();

    // What the items do. Each does nothing without a target, except the restore.
    void moveToZone(int index);
    void perform(ShortcutAction action);
    void restoreWindows();

    // Kept from one show to the next; closing the menu does not clear it.
    const std::optional<FocusTracker::Entry>& target() const { return target_; }

private:
    // An item whose callback does nothing once this menu is gone.
    MenuItem item(const std::string& title, std::optional<KeyCombo> key, std::function<void(CursorMenu&)> run);

    AppModel& model_;
    std::optional<FocusTracker::Entry> target_;
    // Item callbacks hold this weakly: they may outlive the menu.
    std::shared_ptr<CursorMenu*> alive_;
};

} // namespace qb
