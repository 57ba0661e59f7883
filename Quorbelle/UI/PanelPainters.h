#pragma once
// Teaches the panel host to draw every kind of panel content the application shows.
namespace qb {

class QtPanelHost;

// One painter per content kind; each kind of panel adds its line here.
void installPanelPainters(QtPanelHost& host);

} // namespace qb
