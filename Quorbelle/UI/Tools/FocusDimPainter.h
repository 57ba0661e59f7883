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

// Where windows cannot blend, a translucent black is not to be had: the dim becomes a line
// screen instead, whole rows of opaque black at the dim's density, with the other windows
// seen between them and the hole cut out clear. Rows keep the window's shape to a few
// hundred rectangles, where a dot pattern would need one per pixel.
inline constexpr int kDimScreenPeriod = 8;
// Whether the row at this y (from the panel's top) is black at this opacity: of every 8
// rows, the round-down of 8 × opacity plus a half, spread evenly (bit-reversed order).
bool isDimScreenRow(int y, double alpha);
void paintFocusDimScreen(QPainter& painter, const FocusDim& dim, const PanelEnvironment& environment, QSizeF size);

} // namespace qb
