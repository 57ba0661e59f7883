#include "Quorbelle/UI/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

namespace qb {

namespace symbols {

namespace {

// Each drawing works in a 24 × 24 box; `pen` strokes lines, `fill` fills shapes.
struct Ink {
    QPainter& p;
    QColor colour;
    QPen pen(double width = 1.8) const {
        QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        return pen;
    }
    void stroke(const QPainterPath& path, double width = 1.8) {
        p.setPen(pen(width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    void fill(const QPainterPath& path) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(path);
    }
};

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

void gridCells(Ink& ink, int columns, int rows) {
    const double margin = 2, gap = 2;
    const double w = (24 - 2 * margin - (columns - 1) * gap) / columns;
    const double h = (18 - (rows - 1) * gap) / rows;
    QPainterPath path;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) path.addRoundedRect(QRectF(margin + c * (w + gap), 3 + r * (h + gap), w, h), 1.5, 1.5);
    ink.fill(path);
}

const std::map<std::string, std::function<void(Ink&)>>& drawings() {
    static const std::map<std::string, std::function<void(Ink&)>> table = {
        {"square.grid.3x2", [](Ink& ink) { gridCells(ink, 3, 2); }},
        {"checkmark.circle.fill",
         [](Ink& ink) {
             QPainterPath disc;
             disc.addEllipse(QRectF(1.5, 1.5, 21, 21));
             QPainterPath check;
             check.moveTo(7, 12.5);
             check.lineTo(10.5, 16);
             check.lineTo(17, 8.5);
             ink.fill(disc);
             Ink white{ink.p, QColor(Qt::white)};
             white.stroke(check, 2.4);
         }},
        {"circle.dotted",
         [](Ink& ink) {
             QPainterPath dots;
             for (int i = 0; i < 12; ++i) {
                 const double a = i * M_PI / 6;
                 dots.addEllipse(QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)), 1.2, 1.2);
             }
             ink.fill(dots);
         }},
        {"arrow.right",
         [](Ink& ink) {
             QPainterPath path;
             path.moveTo(4, 12);
             path.lineTo(20, 12);
             path.moveTo(14, 6);
             path.lineTo(20, 12);
             path.lineTo(14, 18);
             ink.stroke(path, 2);
         }},
        {"paintbrush.pointed",
         [](Ink& ink) {
             QPainterPath handle;
             handle.moveTo(20, 3);
             handle.lineTo(10, 13);
             ink.stroke(handle, 2.6);
             QPainterPath tip;
             tip.moveTo(10.5, 11.5);
             tip.cubicTo(7, 12, 5, 14, 5, 17);
             tip.lineTo(3, 21);
             tip.lineTo(7, 19);
             tip.cubicTo(10, 19, 12, 17, 12.5, 13.5);
             tip.closeSubpath();
             ink.fill(tip);
         }},
        {"film",
         [](Ink& ink) {
             ink.stroke(roundedRect(3, 3, 18, 18, 2.5));
             QPainterPath lines;
             lines.moveTo(7.5, 3);
             lines.lineTo(7.5, 21);
             lines.moveTo(16.5, 3);
             lines.lineTo(16.5, 21);
             lines.moveTo(7.5, 12);
             lines.lineTo(16.5, 12);
             for (double y : {7.5, 16.5}) {
                 lines.moveTo(3, y);
                 lines.lineTo(7.5, y);
                 lines.moveTo(16.5, y);
                 lines.lineTo(21, y);
             }
             ink.stroke(lines, 1.4);
         }},
        {"cube",
         [](Ink& ink) {
             QPainterPath path;
             path.moveTo(12, 2.5);
             path.lineTo(20.5, 7);
             path.lineTo(20.5, 17);
             path.lineTo(12, 21.5);
             path.lineTo(3.5, 17);
             path.lineTo(3.5, 7);
             path.closeSubpath();
             path.moveTo(3.5, 7);
             path.lineTo(12, 11.5);
             path.lineTo(20.5, 7);
             path.moveTo(12, 11.5);
             path.lineTo(12, 21.5);
             ink.stroke(path);
         }},
        {"chevron.left.forwardslash.chevron.right",
         [](Ink& ink) {
             QPainterPath path;
             path.moveTo(7, 7);
             path.lineTo(2.5, 12);
             path.lineTo(7, 17);
             path.moveTo(17, 7);
             path.lineTo(21.5, 12);
             path.lineTo(17, 17);
             path.moveTo(14, 4.5);
             path.lineTo(10, 19.5);
             ink.stroke(path, 2);
         }},
        {"text.book.closed",
         [](Ink& ink) {
             ink.stroke(roundedRect(5, 2.5, 15, 19, 2));
             QPainterPath lines;
             lines.moveTo(8, 2.5);
             lines.lineTo(8, 21.5);
             lines.moveTo(11, 8);
             lines.lineTo(17, 8);
             lines.moveTo(11, 11.5);
             lines.lineTo(17, 11.5);
             ink.stroke(lines, 1.4);
         }},
        {"graduationcap",
         [](Ink& ink) {
             QPainterPath board;
             board.moveTo(12, 4);
             board.lineTo(22.5, 9);
             board.lineTo(12, 14);
             board.lineTo(1.5, 9);
             board.closeSubpath();
             ink.fill(board);
             QPainterPath body;
             body.moveTo(6, 11.5);
             body.lineTo(6, 16.5);
             body.cubicTo(9, 19.5, 15, 19.5, 18, 16.5);
             body.lineTo(18, 11.5);
             body.moveTo(21, 9.5);
             body.lineTo(21, 16);
             ink.stroke(body);
         }},
        {"dot.radiowaves.left.and.right",
         [](Ink& ink) {
             QPainterPath dot;
             dot.addEllipse(QPointF(12, 12), 2.2, 2.2);
             ink.fill(dot);
             QPainterPath waves;
             for (double r : {5.5, 9.5}) {
                 waves.arcMoveTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 135);
                 waves.arcTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 135, 90);
                 waves.arcMoveTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), -45);
                 waves.arcTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), -45, 90);
             }
             ink.stroke(waves);
         }},
        {"envelope",
         [](Ink& ink) {
             ink.stroke(roundedRect(2.5, 5, 19, 14, 2));
             QPainterPath flap;
             flap.moveTo(3, 6);
             flap.lineTo(12, 13);
             flap.lineTo(21, 6);
             ink.stroke(flap);
         }},
        {"rectangle.3.group",
         [](Ink& ink) {
             QPainterPath path;
             path.addRoundedRect(QRectF(2.5, 3.5, 9, 17), 1.5, 1.5);
             path.addRoundedRect(QRectF(13.5, 3.5, 8, 7.5), 1.5, 1.5);
             path.addRoundedRect(QRectF(13.5, 13, 8, 7.5), 1.5, 1.5);
             ink.stroke(path, 1.6);
         }},
        {"square.stack.3d.up",
         [](Ink& ink) {
             QPainterPath path;
             for (int i = 0; i < 3; ++i) {
                 const double y = 4 + i * 4.5;
                 path.moveTo(12, y);
                 path.lineTo(21, y + 4);
                 path.lineTo(12, y + 8);
                 path.lineTo(3, y + 4);
                 path.closeSubpath();
             }
             ink.stroke(path, 1.5);
         }},
        {"app.dashed",
         [](Ink& ink) {
             ink.p.setPen(QPen(ink.colour, 1.6, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
             ink.p.setBrush(Qt::NoBrush);
             ink.p.drawRoundedRect(QRectF(3, 3, 18, 18), 4.5, 4.5);
         }},
    };
    return table;
}

} // namespace

bool knows(const std::string& name) { return drawings().count(name) > 0; }

void paint(QPainter& painter, const std::string& name, const QRectF& rect, const QColor& colour) {
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    Ink ink{painter, colour};
    auto it = drawings().find(name);
    if (it != drawings().end()) {
        it->second(ink);
    } else {
        painter.setPen(QPen(colour, 1.4, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(3, 3, 18, 18));
    }
    painter.restore();
}

} // namespace symbols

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
    symbols::paint(p, name_, QRectF(rect()), colour_);
}

} // namespace qb
