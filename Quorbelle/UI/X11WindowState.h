#pragma once
// The program's own furniture on an X desktop (the grid button standing in for the tray, the
// panels the window manager manages) stands on every desktop and stays out of the taskbar and
// the pager: it is no window to switch to. Nothing happens off X11.
#include <QWidget>

namespace qb {

// Marks the widget's window; on every desktop only when `everyDesktop`. Best called as it is
// about to show: a window manager reads these as a window maps, and forgets them when it is
// withdrawn. A window already mapped is asked for through the window manager.
void keepOutOfTaskbar(QWidget& widget, bool everyDesktop);

} // namespace qb
