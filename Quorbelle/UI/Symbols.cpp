#include "Quorbelle/UI/Symbols.h"

#include "Quorbelle/UI/Feedback/CutOutSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <tuple>

namespace qb::symbols {

namespace {

// Every drawing works in a 24 × 24 box; `draw` scales it into the caller's square.
constexpr double kBox = 24;
constexpr double kLine = 1.8;

QPen line(const QColor& c, double width = kLine) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void stroke(QPainter& p, const QColor& c, const QPainterPath& path, double width = kLine) {
    p.setPen(line(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void fill(QPainter& p, const QColor& c, const QPainterPath& path) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// An arrow from a to b with an open head at b.
QPainterPath arrow(QPointF a, QPointF b, double head = 5) {
    QPainterPath path(a);
    path.lineTo(b);
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    for (double side : {-1.0, 1.0}) {
        const double t = angle + std::numbers::pi + side * std::numbers::pi / 4;
        path.moveTo(b);
        path.lineTo(b + QPointF(std::cos(t) * head, std::sin(t) * head));
    }
    return path;
}

// The open heads of a double-headed arrow between a and b.
QPainterPath doubleArrow(QPointF a, QPointF b, double head = 5) {
    QPainterPath path = arrow(a, b, head);
    path.addPath(arrow(b, a, head));
    return path;
}

QPainterPath checkmark(double cx, double cy, double size) {
    QPainterPath path(QPointF(cx - size * 0.5, cy + size * 0.02));
    path.lineTo(cx - size * 0.12, cy + size * 0.38);
    path.lineTo(cx + size * 0.52, cy - size * 0.4);
    return path;
}

// Three by two filled cells; the grid symbol is filled in either spelling.
void gridThreeByTwo(QPainter& p, const QColor& c) {
    QPainterPath cells;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) cells.addPath(roundedRect(2.5 + col * 6.7, 6 + row * 6.5, 5.6, 5.4, 1.4));
    fill(p, c, cells);
}

using Drawing = std::function<void(QPainter&, const QColor&)>;

const std::map<std::string, Drawing>& catalog() {
    static const std::map<std::string, Drawing> drawings = {
        {"app.dashed",
         [](QPainter& p, const QColor& c) {
             QPen pen = line(c);
             pen.setDashPattern({2.0, 1.6});
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawPath(roundedRect(3, 3, 18, 18, 5));
         }},
        {"gearshape",
         [](QPainter& p, const QColor& c) {
             QPainterPath gear;
             const int teeth = 8;
             for (int i = 0; i < teeth * 2; ++i) {
                 const double r = i % 2 == 0 ? 10.5 : 8;
                 for (double k : {-0.5, 0.5}) {
                     const double t = (i + k) * std::numbers::pi / teeth;
                     QPointF pt(12 + r * std::cos(t), 12 + r * std::sin(t));
                     if (gear.elementCount() == 0) gear.moveTo(pt);
                     else gear.lineTo(pt);
                 }
             }
             gear.closeSubpath();
             QPainterPath hole;
             hole.addEllipse(QPointF(12, 12), 3.4, 3.4);
             fill(p, c, gear.subtracted(hole));
         }},
        {"square.grid.3x2", gridThreeByTwo},
        {"display.2",
         [](QPainter& p, const QColor& c) {
             QPainterPath back = roundedRect(8, 3, 14, 10, 1.5);
             QPainterPath front = roundedRect(2, 7, 14, 10, 1.5);
             QPainterPath stand(QPointF(9, 17));
             stand.lineTo(9, 20.5);
             stand.moveTo(5.5, 20.5);
             stand.lineTo(12.5, 20.5);
             stroke(p, c, back.subtracted(front.united(roundedRect(1, 6, 16, 12, 2))));
             stroke(p, c, front);
             stroke(p, c, stand);
         }},
        {"square.stack.3d.up",
         [](QPainter& p, const QColor& c) {
             for (int i = 2; i >= 0; --i) {
                 QPainterPath layer;
                 const double y = 5 + i * 4.5;
                 layer.moveTo(12, y);
                 layer.lineTo(21, y + 4);
                 layer.lineTo(12, y + 8);
                 layer.lineTo(3, y + 4);
                 layer.closeSubpath();
                 if (i == 0) fill(p, c, layer);
                 else stroke(p, c, layer);
             }
         }},
        {"app.badge.checkmark",
         [](QPainter& p, const QColor& c) {
             QPainterPath badge;
             badge.addEllipse(QPointF(18, 6), 5.5, 5.5);
             QPainterPath ring;
             ring.addEllipse(QPointF(18, 6), 7, 7);
             stroke(p, c, roundedRect(2.5, 5.5, 15, 15, 4).subtracted(ring));
             QPainterPathStroker stroker;
             stroker.setWidth(1.6);
             stroker.setCapStyle(Qt::RoundCap);
             stroker.setJoinStyle(Qt::RoundJoin);
             fill(p, c, badge.subtracted(stroker.createStroke(checkmark(18, 6, 5.5))));
         }},
        {"rectangle.3.group",
         [](QPainter& p, const QColor& c) {
             stroke(p, c, roundedRect(2.5, 4, 9, 16, 2));
             stroke(p, c, roundedRect(13.5, 4, 8, 7, 2));
             stroke(p, c, roundedRect(13.5, 13, 8, 7, 2));
         }},
        {"keyboard",
         [](QPainter& p, const QColor& c) {
             stroke(p, c, roundedRect(1.5, 6, 21, 13, 2.5));
             QPainterPath keys;
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 5; ++col) keys.addRect(QRectF(4.3 + col * 3.4, 8.6 + row * 3.1, 1.8, 1.6));
             keys.addRect(QRectF(7.5, 15, 9, 1.7));
             fill(p, c, keys);
         }},
        {"square.split.2x2",
         [](QPainter& p, const QColor& c) {
             QPainterPath path = roundedRect(3, 3, 18, 18, 3);
             path.moveTo(12, 3);
             path.lineTo(12, 21);
             path.moveTo(3, 12);
             path.lineTo(21, 12);
             stroke(p, c, path);
         }},
        {"rectangle.stack",
         [](QPainter& p, const QColor& c) {
             QPainterPath back(QPointF(5.5, 5));
             back.lineTo(18.5, 5);
             QPainterPath middle(QPointF(4, 8));
             middle.lineTo(20, 8);
             stroke(p, c, back);
             stroke(p, c, middle);
             stroke(p, c, roundedRect(2.5, 11, 19, 10, 2));
         }},
        {"square.grid.3x2.fill", gridThreeByTwo},
        {"arrow.uturn.backward",
         [](QPainter& p, const QColor& c) {
             // Back to the left along the top, then down the right side.
             QPainterPath path(QPointF(18, 20));
             path.lineTo(18, 12);
             path.arcTo(QRectF(8, 5, 10, 10), 0, 90);
             path.lineTo(5, 5);
             stroke(p, c, path);
             stroke(p, c, arrow({9, 5}, {4, 5}, 5));
         }},
        {"arrow.right", [](QPainter& p, const QColor& c) { stroke(p, c, arrow({4, 12}, {20, 12}, 6)); }},
        {"arrow.up", [](QPainter& p, const QColor& c) { stroke(p, c, arrow({12, 20}, {12, 4}, 6)); }},
        {"arrow.down", [](QPainter& p, const QColor& c) { stroke(p, c, arrow({12, 4}, {12, 20}, 6)); }},
        {"arrow.left.and.right",
         [](QPainter& p, const QColor& c) { stroke(p, c, doubleArrow({3, 12}, {21, 12}), 2.4); }},
        {"arrow.up.and.down",
         [](QPainter& p, const QColor& c) { stroke(p, c, doubleArrow({12, 3}, {12, 21}), 2.4); }},
        {"checkmark.circle.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath circle;
             circle.addEllipse(QPointF(12, 12), 10, 10);
             QPainterPathStroker stroker;
             stroker.setWidth(2.4);
             stroker.setCapStyle(Qt::RoundCap);
             stroker.setJoinStyle(Qt::RoundJoin);
             fill(p, c, circle.subtracted(stroker.createStroke(checkmark(12, 12, 10))));
         }},
        {"xmark.circle.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath circle;
             circle.addEllipse(QPointF(12, 12), 10, 10);
             QPainterPath cross;
             cross.moveTo(8.5, 8.5);
             cross.lineTo(15.5, 15.5);
             cross.moveTo(15.5, 8.5);
             cross.lineTo(8.5, 15.5);
             QPainterPathStroker stroker;
             stroker.setWidth(2.4);
             stroker.setCapStyle(Qt::RoundCap);
             fill(p, c, circle.subtracted(stroker.createStroke(cross)));
         }},
        {"plus.rectangle.on.rectangle",
         [](QPainter& p, const QColor& c) {
             QPainterPath front = roundedRect(6.5, 7.5, 15, 13, 2);
             QPainterPath back = roundedRect(2.5, 3.5, 15, 13, 2);
             stroke(p, c, back.subtracted(roundedRect(5.5, 6.5, 17, 15, 2.5)));
             stroke(p, c, front);
             QPainterPath plus(QPointF(14, 10.5));
             plus.lineTo(14, 17.5);
             plus.moveTo(10.5, 14);
             plus.lineTo(17.5, 14);
             stroke(p, c, plus);
         }},
        {"arrow.triangle.2.circlepath",
         [](QPainter& p, const QColor& c) {
             QPainterPath upper;
             upper.arcMoveTo(QRectF(4, 4, 16, 16), 200);
             upper.arcTo(QRectF(4, 4, 16, 16), 200, -170);
             QPainterPath lower;
             lower.arcMoveTo(QRectF(4, 4, 16, 16), 20);
             lower.arcTo(QRectF(4, 4, 16, 16), 20, -170);
             stroke(p, c, upper);
             stroke(p, c, lower);
             // A filled triangle at the end of each arc.
             QPainterPath heads;
             heads.moveTo(19.9, 7.4);
             heads.lineTo(21.6, 13.4);
             heads.lineTo(16.4, 11.6);
             heads.closeSubpath();
             heads.moveTo(4.1, 16.6);
             heads.lineTo(2.4, 10.6);
             heads.lineTo(7.6, 12.4);
             heads.closeSubpath();
             fill(p, c, heads);
         }},
        {"circle.dotted",
         [](QPainter& p, const QColor& c) {
             QPainterPath dots;
             for (int i = 0; i < 12; ++i) {
                 const double a = i * std::numbers::pi / 6;
                 dots.addEllipse(QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)), 1.2, 1.2);
             }
             fill(p, c, dots);
         }},
        {"paintbrush.pointed",
         [](QPainter& p, const QColor& c) {
             QPainterPath handle(QPointF(20, 3));
             handle.lineTo(10, 13);
             stroke(p, c, handle, 2.6);
             QPainterPath tip(QPointF(10.5, 11.5));
             tip.cubicTo(7, 12, 5, 14, 5, 17);
             tip.lineTo(3, 21);
             tip.lineTo(7, 19);
             tip.cubicTo(10, 19, 12, 17, 12.5, 13.5);
             tip.closeSubpath();
             fill(p, c, tip);
         }},
        {"film",
         [](QPainter& p, const QColor& c) {
             stroke(p, c, roundedRect(3, 3, 18, 18, 2.5));
             QPainterPath lines(QPointF(7.5, 3));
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
             stroke(p, c, lines, 1.4);
         }},
        {"cube",
         [](QPainter& p, const QColor& c) {
             QPainterPath path(QPointF(12, 2.5));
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
             stroke(p, c, path);
         }},
        {"chevron.left.forwardslash.chevron.right",
         [](QPainter& p, const QColor& c) {
             QPainterPath path(QPointF(7, 7));
             path.lineTo(2.5, 12);
             path.lineTo(7, 17);
             path.moveTo(17, 7);
             path.lineTo(21.5, 12);
             path.lineTo(17, 17);
             path.moveTo(14, 4.5);
             path.lineTo(10, 19.5);
             stroke(p, c, path, 2);
         }},
        {"text.book.closed",
         [](QPainter& p, const QColor& c) {
             stroke(p, c, roundedRect(5, 2.5, 15, 19, 2));
             QPainterPath lines(QPointF(8, 2.5));
             lines.lineTo(8, 21.5);
             lines.moveTo(11, 8);
             lines.lineTo(17, 8);
             lines.moveTo(11, 11.5);
             lines.lineTo(17, 11.5);
             stroke(p, c, lines, 1.4);
         }},
        {"graduationcap",
         [](QPainter& p, const QColor& c) {
             QPainterPath board(QPointF(12, 4));
             board.lineTo(22.5, 9);
             board.lineTo(12, 14);
             board.lineTo(1.5, 9);
             board.closeSubpath();
             fill(p, c, board);
             QPainterPath body(QPointF(6, 11.5));
             body.lineTo(6, 16.5);
             body.cubicTo(9, 19.5, 15, 19.5, 18, 16.5);
             body.lineTo(18, 11.5);
             body.moveTo(21, 9.5);
             body.lineTo(21, 16);
             stroke(p, c, body);
         }},
        {"dot.radiowaves.left.and.right",
         [](QPainter& p, const QColor& c) {
             QPainterPath dot;
             dot.addEllipse(QPointF(12, 12), 2.2, 2.2);
             fill(p, c, dot);
             QPainterPath waves;
             for (double r : {5.5, 9.5}) {
                 const QRectF box(12 - r, 12 - r, 2 * r, 2 * r);
                 for (double start : {135.0, -45.0}) {
                     waves.arcMoveTo(box, start);
                     waves.arcTo(box, start, 90);
                 }
             }
             stroke(p, c, waves);
         }},
        {"envelope",
         [](QPainter& p, const QColor& c) {
             stroke(p, c, roundedRect(2.5, 5, 19, 14, 2));
             QPainterPath flap(QPointF(3, 6));
             flap.lineTo(12, 13);
             flap.lineTo(21, 6);
             stroke(p, c, flap);
         }},
        {"trash",
         [](QPainter& p, const QColor& c) {
             QPainterPath path(QPointF(3.5, 6.5));
             path.lineTo(20.5, 6.5);
             path.moveTo(9, 6.5);
             path.lineTo(9.5, 3.5);
             path.lineTo(14.5, 3.5);
             path.lineTo(15, 6.5);
             path.moveTo(5.5, 6.5);
             path.lineTo(6.8, 20.5);
             path.lineTo(17.2, 20.5);
             path.lineTo(18.5, 6.5);
             path.moveTo(10, 10);
             path.lineTo(10.3, 17);
             path.moveTo(14, 10);
             path.lineTo(13.7, 17);
             stroke(p, c, path);
         }},
        {"list.bullet.rectangle.portrait",
         [](QPainter& p, const QColor& c) {
             stroke(p, c, roundedRect(5, 2.5, 14, 19, 2.5));
             QPainterPath lines;
             for (double y : {8.0, 12.0, 16.0}) {
                 lines.moveTo(11, y);
                 lines.lineTo(16, y);
             }
             stroke(p, c, lines, 1.5);
             QPainterPath dots;
             for (double y : {8.0, 12.0, 16.0}) dots.addEllipse(QPointF(8.5, y), 1.1, 1.1);
             fill(p, c, dots);
         }},
        {"doc.text",
         [](QPainter& p, const QColor& c) {
             QPainterPath page(QPointF(14, 2.5));
             page.lineTo(6.5, 2.5);
             page.quadTo(4.5, 2.5, 4.5, 4.5);
             page.lineTo(4.5, 19.5);
             page.quadTo(4.5, 21.5, 6.5, 21.5);
             page.lineTo(17.5, 21.5);
             page.quadTo(19.5, 21.5, 19.5, 19.5);
             page.lineTo(19.5, 8);
             page.closeSubpath();
             page.moveTo(14, 2.5);
             page.lineTo(14, 8);
             page.lineTo(19.5, 8);
             stroke(p, c, page);
             QPainterPath lines;
             for (double y : {12.0, 15.0, 18.0}) {
                 lines.moveTo(8, y);
                 lines.lineTo(16, y);
             }
             stroke(p, c, lines, 1.4);
         }},
        {"safari",
         [](QPainter& p, const QColor& c) {
             QPainterPath dial;
             dial.addEllipse(QPointF(12, 12), 9.5, 9.5);
             stroke(p, c, dial);
             QPainterPath needle(QPointF(16.5, 7.5));
             needle.lineTo(13.4, 13.4);
             needle.lineTo(7.5, 16.5);
             needle.lineTo(10.6, 10.6);
             needle.closeSubpath();
             fill(p, c, needle);
         }},
        {"rectangle.expand.vertical",
         [](QPainter& p, const QColor& c) {
             stroke(p, c, roundedRect(3, 6.5, 18, 11, 2));
             stroke(p, c, doubleArrow(QPointF(12, 1.8), QPointF(12, 22.2), 3));
         }},
        {"square.on.square.dashed",
         [](QPainter& p, const QColor& c) {
             QPen dashed = line(c, 1.5);
             dashed.setDashPattern({1.6, 1.8});
             p.setPen(dashed);
             p.setBrush(Qt::NoBrush);
             p.drawPath(roundedRect(2.5, 2.5, 13, 13, 2));
             stroke(p, c, roundedRect(8.5, 8.5, 13, 13, 2));
         }},
        {"xmark.circle",
         [](QPainter& p, const QColor& c) {
             QPainterPath circle;
             circle.addEllipse(QPointF(12, 12), 9.5, 9.5);
             circle.moveTo(8.8, 8.8);
             circle.lineTo(15.2, 15.2);
             circle.moveTo(15.2, 8.8);
             circle.lineTo(8.8, 15.2);
             stroke(p, c, circle);
         }},
        // The Shortcuts pane's warning while the system refuses some hot keys.
        {"exclamationmark.triangle",
         [](QPainter& p, const QColor& c) {
             QPainterPath triangle(QPointF(12, 3));
             triangle.lineTo(21.5, 20);
             triangle.lineTo(2.5, 20);
             triangle.closeSubpath();
             stroke(p, c, triangle);
             QPainterPath bar(QPointF(12, 9));
             bar.lineTo(12, 14);
             stroke(p, c, bar, 2.2);
             QPainterPath dot;
             dot.addEllipse(QPointF(12, 17.2), 1.3, 1.3);
             fill(p, c, dot);
         }},
        // The project list's buttons and "Open Project Now".
        {"plus",
         [](QPainter& p, const QColor& c) {
             QPainterPath path(QPointF(12, 5));
             path.lineTo(12, 19);
             path.moveTo(5, 12);
             path.lineTo(19, 12);
             stroke(p, c, path);
         }},
        {"minus",
         [](QPainter& p, const QColor& c) {
             QPainterPath path(QPointF(5, 12));
             path.lineTo(19, 12);
             stroke(p, c, path);
         }},
        {"play.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath path(QPointF(7, 4.5));
             path.lineTo(19.5, 12);
             path.lineTo(7, 19.5);
             path.closeSubpath();
             fill(p, c, path);
         }},
    };
    return drawings;
}

} // namespace

bool known(const std::string& name) { return catalog().count(name) > 0 || cutout::has(name); }

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& [name, drawing] : catalog()) out.push_back(name);
    for (const auto& name : cutout::names())
        if (!catalog().count(name)) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

bool draw(QPainter& painter, const std::string& name, const QRectF& rect, const QColor& colour) {
    auto it = catalog().find(name);
    if (it == catalog().end()) return cutout::paint(painter, name, rect, colour);
    if (it == catalog().end() || rect.width() <= 0 || rect.height() <= 0) return it != catalog().end();
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / kBox, side / kBox);
    it->second(painter, colour);
    painter.restore();
    return true;
}

QPixmap pixmap(const std::string& name, int side, const QColor& colour, double devicePixelRatio) {
    QPixmap image(QSize(side, side) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, name, QRectF(0, 0, side, side), colour);
    return image;
}

QIcon icon(const std::string& name, const QColor& colour, const QColor& selected) {
    // Drawing the ten pictures is what a list of a hundred rows with a symbol each would
    // spend its time on: an icon is drawn once per name and colours (the main thread's own).
    using Key = std::tuple<std::string, QRgb, QRgb>;
    static std::map<Key, QIcon> drawn;
    const Key key{name, colour.rgba(), selected.rgba()};
    if (auto it = drawn.find(key); it != drawn.end()) return it->second;
    QIcon result;
    for (int side : {16, 22, 32, 48, 64}) {
        result.addPixmap(pixmap(name, side, colour), QIcon::Normal);
        result.addPixmap(pixmap(name, side, selected), QIcon::Selected);
    }
    // A bound that the program's few symbols and colours never reach.
    if (drawn.size() >= 512) drawn.clear();
    drawn.emplace(key, result);
    return result;
}

} // namespace qb::symbols
