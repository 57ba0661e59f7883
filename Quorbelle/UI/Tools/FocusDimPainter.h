#pragma once
// Draws a focus-mode dim: the panel filled black at the dim's opacity, with the rounded hole
// around the focused window left clear (even-odd fill).
#include "Platform/PanelHost.h"
#include "Platform/Qt/QtPanelHost.h"

#include <QPainterPath>
#include <QSizeF>

class QPainter;

namespace qb {

class FocusDim;

// The dim's outline in panel points: the whole panel, and the hole when there is one.
QPainterPath focusDimPath(const FocusDim& dim, QSizeF size);
void paintFocusDim(QPainter& painter, const FocusDim& dim, const PanelEnvironment& environment, QSizeF size);

// The dim as one colour over a region, for a window that holds no picture: with a desktop
// that blends, the display in black at the dim's opacity; where windows cannot blend a
// translucent black is not to be had, and the dim becomes a line screen instead, whole rows
// of opaque black at the dim's density with the other windows seen between them. Rows keep
// the window's shape to a few hundred rectangles, where a dot pattern would need one per
// pixel. The hole is cut out of either.
inline constexpr int kDimScreenPeriod = 8;
// Whether the row at this y (from the panel's top) is black at this opacity: of every 8
// rows, the round-down of 8 × opacity plus a half, spread evenly (bit-reversed order).
bool isDimScreenRow(int y, double alpha);
// The line screen's rows are `cutUnit` device pixels tall: rows of one pixel a window cut in
// units of two would keep as two, merging the screen into solid black.
SolidLook focusDimSolid(const FocusDim& dim, const PanelEnvironment& environment, QSizeF size, bool composited,
                        int cutUnit = 1);

} // namespace qb
