#include "Quorbelle/UI/PanelPainters.h"

#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/UI/Feedback/OverlayPainter.h"

namespace qb {

void installPanelPainters(QtPanelHost& host) {
    host.setPainter<OverlayModel>(paintOverlay);
}

} // namespace qb
