#pragma once
// Draws a zone-overlay panel: the scene of its model, lit edges in the highlight look,
// quiet edges and labels on glass. Each element of the scene is one item of a retained
// canvas, so a panel that keeps its picture redraws only the elements that changed.
#include "Platform/PanelHost.h"
#include "Platform/Qt/RetainedCanvas.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayScene.h"

#include <QSizeF>

#include <string>
#include <vector>

class QPainter;

namespace qb {

class OverlayModel;

// The scene's elements as items, bottom first, identified by their place in the scene.
std::vector<PaintItem> overlaySceneItems(const OverlayScene& scene, const HighlightSettings::Values& look, Color colour,
                                         const PanelEnvironment& environment);
// What every item's look depends on besides its own values.
std::string overlayEnvironment(const PanelEnvironment& environment);

void paintOverlayScene(QPainter& painter, const OverlayScene& scene, const HighlightSettings::Values& look, Color colour,
                       const PanelEnvironment& environment);
// The items of `OverlayModel`'s panel.
std::vector<PaintItem> overlayItems(const OverlayModel& model, const PanelEnvironment& environment, QSizeF size);
// The panel painter of `OverlayModel`.
void paintOverlay(QPainter& painter, const OverlayModel& model, const PanelEnvironment& environment, QSizeF size);

} // namespace qb
