#include "Quorbelle/UI/PanelPainters.h"

#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/Tools/FocusMode.h"
#include "Quorbelle/Tools/RadialState.h"
#include "Quorbelle/Tools/SetupPromptView.h"
#include "Quorbelle/UI/Tools/ArrangeView.h"
#include "Quorbelle/UI/Feedback/OverlayPainter.h"
#include "Quorbelle/UI/Feedback/ToastPainter.h"
#include "Quorbelle/UI/Tools/FocusDimPainter.h"
#include "Quorbelle/UI/Tools/RadialRingPainter.h"
#include "Quorbelle/UI/Tools/SetupPromptPainter.h"

namespace qb {

void installPanelPainters(QtPanelHost& host) {
    // The panel opens with its first drawing, which is too long for one turn of the main loop
    // (its glass, its lit edge and its icons): it shows once drawn on the pool.
    host.setItems<ArrangeState>(arrangePanelItems, arrangePanelEnvironment, QtPanelHost::ItemDrawing::aside);
    host.setItems<OverlayModel>(overlayItems, [](const OverlayModel&, const PanelEnvironment& env, QSizeF) {
        return overlayEnvironment(env);
    });
    host.setPainter<ToastState>(paintToast);
    host.setPainter<SetupPromptView>(paintSetupPrompt);
    // The prompt is as wide as its texts in the font it is drawn with.
    SetupPromptView::setTextWidth(setupPromptTextWidth);
    host.setItems<RadialState>(radialRingItems, radialRingEnvironment);
    host.setPainter<FocusDim>(paintFocusDim);
    host.setSolid<FocusDim>(focusDimSolid);
}

} // namespace qb
