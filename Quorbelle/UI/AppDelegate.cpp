#include "Quorbelle/UI/AppDelegate.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/Menus/MenuBarMenu.h"
#include "Quorbelle/UI/ModelAdapter.h"

#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

namespace qb {

AppDelegate::AppDelegate(AppServices services, QObject* parent)
    : QObject(parent), model_(AppModel::make(std::move(services))) {
    adapter_ = std::make_unique<ModelAdapter>(model_);
    // The menu-bar item's content is built with the model, before launching finishes.
    extra_ = std::make_unique<MenuBarExtra>(makeMenuBarMenu(model_, [] { QCoreApplication::quit(); }));
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    if (launched_) return;
    launched_ = true;
    model_->start();
}

void AppDelegate::scheduleLaunch() {
    QTimer::singleShot(0, this, [this] { applicationDidFinishLaunching(); });
}

} // namespace qb
