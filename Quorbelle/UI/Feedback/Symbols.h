#pragma once
// A small catalogue of the symbols this program shows, drawn by our own hand: the names the
// toasts and labels use ("checkmark.circle.fill", "sparkles", …) each have a drawing.
#include <QColor>
#include <QRectF>

#include <string>
#include <vector>

class QPainter;

namespace qb::symbols {

// The names the catalogue draws.
const std::vector<std::string>& names();
bool has(const std::string& name);
// Draws the symbol filling the square box (centred in it) in the colour; false for a name
// the catalogue does not know (nothing is drawn).
bool paint(QPainter& painter, const std::string& name, const QRectF& box, const QColor& colour);

} // namespace qb::symbols
