#include "Quorbelle/UI/PanelPainters.h"

#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/Tools/SetupPromptView.h"
#include "Quorbelle/UI/Tools/SetupPromptPainter.h"

namespace qb {

void installPanelPainters(QtPanelHost& host) { host.setPainter<SetupPromptView>(paintSetupPrompt); }

} // namespace qb
