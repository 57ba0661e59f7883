#pragma once
// Symbols by their published names, drawn with our own simple line drawings in one
// colour. Names the catalogue does not know draw as a dashed square, so a missing drawing
// shows instead of silently leaving a gap.
#include <QColor>
#include <QRectF>
#include <QWidget>

#include <string>

class QPainter;

namespace qb {

namespace symbols {
// True when the catalogue has a drawing of its own for the name.
bool knows(const std::string& name);
// Draws the symbol centred in the rectangle, fitted to its shorter side.
void paint(QPainter& painter, const std::string& name, const QRectF& rect, const QColor& colour);
} // namespace symbols

// A symbol at a fixed size, in one colour.
class SymbolView : public QWidget {
public:
    SymbolView(std::string name, int side, QColor colour, QWidget* parent = nullptr);
    void setSymbol(std::string name, QColor colour);
    const std::string& symbol() const { return name_; }
    const QColor& colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    QColor colour_;
};

} // namespace qb
