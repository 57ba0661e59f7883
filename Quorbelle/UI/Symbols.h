#pragma once
// The symbols the program's windows show, by their published names ("square.grid.3x2",
// "checkmark.circle.fill", "arrow.right"): small drawings of our own in one colour, so
// every view names a symbol the same way and gets the same picture.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

#include <string>
#include <vector>

class QPainter;

namespace qb::symbols {

// Draws the symbol into the rectangle (centred in its largest square) in the colour;
// false, and nothing drawn, for a name the catalog does not hold.
bool draw(QPainter& painter, const std::string& name, const QRectF& rect, const QColor& colour);
bool known(const std::string& name);
// Every name the catalog holds.
std::vector<std::string> names();
// The symbol as an icon for buttons and list rows (sizes 16 to 64), in the colour, and in
// the second colour where its row or button is selected.
QIcon icon(const std::string& name, const QColor& colour, const QColor& selected = Qt::white);
QPixmap pixmap(const std::string& name, int side, const QColor& colour, double devicePixelRatio = 1);

} // namespace qb::symbols
