#pragma once
// Draws a focus-mode dim: the panel filled black at the dim's opacity, with the rounded hole
// around the focused window left clear (even-odd fill).
#include "Platform/PanelHost.h"

#include <QPainterPath>
#include <QSizeF>

class QPainter;

namespace qb {

class FocusDim;

// The dim's outline in panel points: the whole panel, and the hole when there is one.
QPainterPath focusDimPath(const FocusDim& dim, QSizeF size);
void paintFocusDim(QPainter& painter, const FocusDim& dim, const PanelEnvironment& environment, QSizeF size);

} // namespace qb
