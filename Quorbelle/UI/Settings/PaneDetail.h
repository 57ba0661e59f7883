#pragma once
// The detail of a settings pane, built anew each time the pane is shown.
#include "Quorbelle/Settings/SettingsWindow.h"

class QWidget;
class QVBoxLayout;

namespace qb {

class AppModel;

QWidget* makePaneDetail(Pane pane, AppModel& model, QWidget* parent);

// Gives a pane its scrolling form with the title on top; answers the form's column, into
// which the pane adds its groups.
QVBoxLayout* makePaneForm(QWidget* pane, const char* title);

} // namespace qb
