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
    host.setPainter<ArrangeState>(paintArrangePanel);
    host.setPainter<OverlayModel>(paintOverlay);
    host.setPainter<ToastState>(paintToast);
    host.setPainter<SetupPromptView>(paintSetupPrompt);
    host.setPainter<RadialState>(paintRadialRing);
    host.setPainter<FocusDim>(paintFocusDim);
    host.setSolidPainter<FocusDim>(paintFocusDimScreen);
}

} // namespace qb
