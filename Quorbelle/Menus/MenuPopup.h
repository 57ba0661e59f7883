#pragma once
// Pops a plain menu up at the pointer and returns while it shows: the menu runs on the main
// loop, not in a loop of its own. `closed` runs once it has closed, after the chosen item's
// action (if any); a dismissed menu runs no item.
#include "Quorbelle/Menus/MenuModel.h"

#include <functional>

namespace qb {

class MenuPopup {
public:
    virtual ~MenuPopup() = default;
    virtual void popUpAtPointer(const Menu& menu, std::function<void()> closed) = 0;
};

} // namespace qb
