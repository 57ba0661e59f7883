#include "Quorbelle/UI/PanelPainters.h"

#include "Platform/Qt/QtPanelHost.h"

namespace qb {

void installPanelPainters(QtPanelHost& host) { (void)host; }

} // namespace qb
