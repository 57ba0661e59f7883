#pragma once
// Draws the arrange panel: the header, one card per suggestion with a miniature of its grid
// in which each window's application sits in the piece it would take, the "Keep as is" card
// and, when nothing fits, a message. Everything is laid out by ArrangeLayout at 960 × 400
// points and scaled by the state's `scale`.
#include "Platform/PanelHost.h"
#include "Platform/Qt/RetainedCanvas.h"
#include "Quorbelle/Tools/ArrangeState.h"

#include <QSizeF>

#include <string>
#include <vector>

class QPainter;

namespace qb {

// The panel as items of a retained canvas, bottom first: the header, the cards (by index), and
// the message when nothing fits; a frame of the selection's spring redraws the two cards it
// moves between. Icons are resolved here, on the main thread; the items draw only on the
// picture, so they may draw on the pool.
std::vector<PaintItem> arrangePanelItems(const ArrangeState& state, const PanelEnvironment& environment, QSizeF size);
std::string arrangePanelEnvironment(const ArrangeState& state, const PanelEnvironment& environment, QSizeF size);

// The selected card is tinted, outlined with a lit edge and enlarged by 2 %, following the
// state's selection spring; under Reduce Motion it neither springs nor grows.
void paintArrangePanel(QPainter& painter, const ArrangeState& state, const PanelEnvironment& environment, QSizeF size);

} // namespace qb
