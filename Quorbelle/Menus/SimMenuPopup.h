#pragma once
// The pop-up menu of the simulated desktop: each pop-up takes the next scripted answer, a
// path of titles to choose (as `findMenuItem` reads it) or a dismissal, and records the menu
// it was given. Menu tracking, when given, sees the menu open and close around the choice,
// as it would for a real menu.
#include "Platform/Sim/SimMenuTracking.h"
#include "Quorbelle/Menus/MenuPopup.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class SimMenuPopup : public MenuPopup {
public:
    explicit SimMenuPopup(std::shared_ptr<SimMenuTracking> tracking = nullptr) : tracking_(std::move(tracking)) {}

    // Chooses the item at the path the next time a menu pops up.
    void chooseNext(std::vector<std::string> path) { script_.push_back(std::move(path)); }
    // Closes the next menu without a choice.
    void dismissNext() { script_.push_back(std::nullopt); }

    // Without a scripted answer the menu is dismissed. A path that names no item, or an item
    // that cannot be chosen, is recorded in `missedChoices` and chooses nothing.
    void popUpAtPointer(const Menu& menu, std::function<void()> closed) override;

    std::vector<Menu> shown;
    std::vector<std::vector<std::string>> missedChoices;

private:
    std::shared_ptr<SimMenuTracking> tracking_;
    std::deque<std::optional<std::vector<std::string>>> script_;
};

} // namespace qb
