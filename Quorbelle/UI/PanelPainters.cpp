#include "Quorbelle/UI/PanelPainters.h"

#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/UI/Tools/ArrangeView.h"

namespace qb {

void installPanelPainters(QtPanelHost& host) {
    host.setPainter<ArrangeState>(paintArrangePanel);
}

} // namespace qb
