#pragma once
// Pops a plain menu up at the pointer and returns when it has closed. By then the chosen
// item's action (if any) has run; a dismissed menu runs nothing.
#include "Quorbelle/Menus/MenuModel.h"

namespace qb {

class MenuPopup {
public:
    virtual ~MenuPopup() = default;
    virtual void popUpAtPointer(const Menu& menu) = 0;
};

} // namespace qb
