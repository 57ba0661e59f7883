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

// The panel as items of a retained canvas, bottom first: the header, the cards in order and
// the message. Each item holds copies of what it draws (texts, tiles, icons as pictures made
// here, the highlight look), so it may be drawn on another thread while the state goes on
// changing; a change of the selection changes only the two cards it concerns.
// The selected card is tinted, outlined with a lit edge and enlarged by 2 %, following the
// state's selection spring; under Reduce Motion it neither springs nor grows.
std::vector<PaintItem> arrangePanelItems(const ArrangeState& state, const PanelEnvironment& environment, QSizeF size);
// What every item's look depends on besides its own values: the layout's place and scale in
// the panel, and the environment.
std::string arrangePanelEnvironment(const ArrangeState& state, const PanelEnvironment& environment, QSizeF size);
void paintArrangePanel(QPainter& painter, const ArrangeState& state, const PanelEnvironment& environment, QSizeF size);

} // namespace qb
