#pragma once
// Draws the radial ring from its state: the pills around the centre, the hub, the pointer
// arc and the caption; and renders the two sample rings of the diagnostic image.
#include "Platform/PanelHost.h"
#include "Platform/Qt/RetainedCanvas.h"

#include <QSizeF>

#include <string>
#include <vector>

class QPainter;

namespace qb {

class RadialState;

// The ring as items of a retained canvas, bottom first: the pills (by zone), the hub, the
// pointer arc and the caption; a frame in which only some pills moved redraws those.
std::vector<PaintItem> radialRingItems(const RadialState& state, const PanelEnvironment& environment, QSizeF size);
std::string radialRingEnvironment(const RadialState& state, const PanelEnvironment& environment, QSizeF size);
void paintRadialRing(QPainter& painter, const RadialState& state, const PanelEnvironment& environment, QSizeF size);

namespace radialring {
// A sample state: a built-in grid laid out on a 5120 × 1410 screen, the zone of the slot lit.
std::shared_ptr<RadialState> sample(const std::string& gridID, size_t slot, double angle);
// The diagnostic image: two sample rings one above the other on a dark diagonal gradient,
// at scale 2, written as PNG to the path; every failure is silent.
void renderImage(const std::string& path);
} // namespace radialring

} // namespace qb
