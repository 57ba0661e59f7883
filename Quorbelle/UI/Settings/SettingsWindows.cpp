#include "Quorbelle/UI/Settings/SettingsWindows.h"

#include "Platform/Qt/QtAppWindows.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"

namespace qb {

void teachSettingsWindow(QtAppWindowHost& host) {
    host.teach<SettingsView>([](const std::shared_ptr<SettingsView>& view) { return new SettingsWindowWidget(*view); });
}

} // namespace qb
