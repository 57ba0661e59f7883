#pragma once
// Draws the arrange panel: the header, one card per suggestion with a miniature of its grid
// in which each window's application sits in the piece it would take, the "Keep as is" card
// and, when nothing fits, a message. Everything is laid out by ArrangeLayout at 960 × 400
// points and scaled by the state's `scale`.
#include "Platform/PanelHost.h"
#include "Quorbelle/Tools/ArrangeState.h"

#include <QSizeF>


class QPainter;

namespace qb {

// The selected card is tinted, outlined with a lit edge and enlarged by 2 %, following the
// state's selection spring; under Reduce Motion it neither springs nor grows.
void paintArrangePanel(QPainter& painter, const ArrangeState& state, const PanelEnvironment& environment, QSizeF size);

} // namespace qb
