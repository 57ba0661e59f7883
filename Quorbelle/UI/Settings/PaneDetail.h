#pragma once
// The detail of a settings pane, built anew each time the pane is shown.
#include "Quorbelle/Settings/SettingsWindow.h"

class QScrollArea;
class QWidget;
class QVBoxLayout;

namespace qb {

class AppModel;

QWidget* makePaneDetail(Pane pane, AppModel& model, QWidget* parent);

// Gives a pane its scrolling form with the title on top; answers the form's column, into
// which the pane adds its groups.
QVBoxLayout* makePaneForm(QWidget* pane, const char* title);

// The frameless area a pane scrolls in, only downwards. It is a stop of Tab, where its
// arrow and page keys scroll it, and shows a ring in the accent colour while it has the
// focus.
QScrollArea* makePaneScrollArea(QWidget* parent);

} // namespace qb
