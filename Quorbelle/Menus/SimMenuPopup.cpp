#include "Quorbelle/Menus/SimMenuPopup.h"

namespace qb {

void SimMenuPopup::popUpAtPointer(const Menu& menu, std::function<void()> closed) {
    shown.push_back(menu);
    std::optional<std::vector<std::string>> answer;
    if (!script_.empty()) {
        answer = std::move(script_.front());
        script_.pop_front();
    }
    if (tracking_) tracking_->beginTracking();
    const MenuItem* item = answer ? findMenuItem(menu, *answer) : nullptr;
    bool choosable = item && item->enabled &&
                     (item->kind == MenuItem::Kind::button || item->kind == MenuItem::Kind::toggle);
    if (answer && !choosable) missedChoices.push_back(*answer);
    if (tracking_) tracking_->endTracking();
    // The menu has closed before the chosen item acts, as with a real menu.
    if (choosable) item->choose();
    if (closed) closed();
}

} // namespace qb
