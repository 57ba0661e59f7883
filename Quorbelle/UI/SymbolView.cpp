#include "Quorbelle/UI/SymbolView.h"

#include "Quorbelle/UI/Symbols.h"

#include <QPainter>

namespace qb {

SymbolView::SymbolView(std::string name, int side, QColor colour, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), colour_(colour) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolView::setSymbol(std::string name, QColor colour) {
    if (name == name_ && colour == colour_) return;
    name_ = std::move(name);
    colour_ = colour;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    symbols::draw(p, name_, QRectF(rect()), colour_);
}

} // namespace qb
