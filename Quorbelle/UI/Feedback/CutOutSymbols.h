#pragma once
// The symbols of the toasts and labels whose drawings cut shapes out of a filled disc or
// square ("sparkles", "exclamationmark.circle", …). They draw through a layer of their own, so
// a cut-out clears only the symbol. The one catalogue every view uses (Symbols.h) hands
// these names here.
#include <QColor>
#include <QRectF>

#include <string>
#include <vector>

class QPainter;

namespace qb::symbols::cutout {

// The names the catalogue draws.
const std::vector<std::string>& names();
bool has(const std::string& name);
// Draws the symbol filling the square box (centred in it) in the colour; false for a name
// the catalogue does not know (nothing is drawn).
bool paint(QPainter& painter, const std::string& name, const QRectF& box, const QColor& colour);

} // namespace qb::symbols::cutout
