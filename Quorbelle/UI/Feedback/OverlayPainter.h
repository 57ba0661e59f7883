#pragma once
// Draws a zone-overlay panel: the scene of its model, lit edges in the highlight look,
// quiet edges and labels on glass.
#include "Platform/PanelHost.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayScene.h"

#include <QSizeF>

class QPainter;

namespace qb {

class OverlayModel;

void paintOverlayScene(QPainter& painter, const OverlayScene& scene, const HighlightSettings::Values& look, Color colour,
                       const PanelEnvironment& environment);
// The panel painter of `OverlayModel`.
void paintOverlay(QPainter& painter, const OverlayModel& model, const PanelEnvironment& environment, QSizeF size);

} // namespace qb
