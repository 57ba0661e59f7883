#include "Quorbelle/UI/Menus/MenuBarMenu.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Menus/QtMenus.h"

#include <QMenu>
#include <QTimer>

namespace qb {

MenuBarMenu::MenuBarMenu(QMenu* menu, std::shared_ptr<AppModel> model, std::function<void()> quit)
    : QObject(menu), menu_(menu), model_(std::move(model)), content_(*model_, std::move(quit)) {
    connect(menu, &QMenu::aboutToShow, this, &MenuBarMenu::rebuild);
    changed_ = model_->changed.subscribe([this] {
        if (menu_ && menu_->isVisible()) refresh();
    });
    if (const auto& tracking = model_->services().menuTracking) {
        // Handlers of one notification run in the order they subscribed; this one may come
        // before the focus tracker's, so the recomputation waits for the next turn.
        tracking_ = tracking->observeBegin([this] {
            QTimer::singleShot(0, this, [this] {
                if (menu_ && menu_->isVisible()) refresh();
            });
        });
    }
    rebuild();
}

void MenuBarMenu::rebuild() {
    shown_ = content_.body();
    fillQMenu(menu_, shown_);
    ++fills_;
}

void MenuBarMenu::refresh() {
    Menu computed = content_.body();
    if (computed == shown_) return;
    shown_ = std::move(computed);
    fillQMenu(menu_, shown_);
    ++fills_;
}

std::unique_ptr<QMenu> makeMenuBarMenu(std::shared_ptr<AppModel> model, std::function<void()> quit) {
    auto menu = std::make_unique<QMenu>();
    new MenuBarMenu(menu.get(), std::move(model), std::move(quit));
    return menu;
}

} // namespace qb
