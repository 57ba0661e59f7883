#pragma once
// The detail of a settings pane, built anew each time the pane is shown.
#include "Quorbelle/Settings/SettingsWindow.h"

class QWidget;

namespace qb {

class AppModel;

QWidget* makePaneDetail(Pane pane, AppModel& model, QWidget* parent);

} // namespace qb
