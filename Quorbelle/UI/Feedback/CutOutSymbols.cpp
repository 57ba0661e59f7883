#include "Quorbelle/UI/Feedback/CutOutSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace qb::symbols::cutout {

namespace {

// Each drawing works in a unit square (0..1, y down) scaled to the box.
using Drawing = std::function<void(QPainter&, const QColor&)>;

QPen strokePen(const QColor& c, double width) {
    QPen pen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

QPainterPath checkmark() {
    QPainterPath p;
    p.moveTo(0.29, 0.52);
    p.lineTo(0.44, 0.67);
    p.lineTo(0.72, 0.36);
    return p;
}

// A disc with a shape cut out of it (drawn in clear, so what lies below shows through).
void discWithCut(QPainter& p, const QColor& c, const std::function<void(QPainter&)>& cut) {
    QPainterPath disc;
    disc.addEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
    p.fillPath(disc, c);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    cut(p);
    p.restore();
}

void sparkle(QPainterPath& path, double cx, double cy, double r) {
    const double k = r * 0.22;
    path.moveTo(cx, cy - r);
    path.quadTo(cx + k, cy - k, cx + r, cy);
    path.quadTo(cx + k, cy + k, cx, cy + r);
    path.quadTo(cx - k, cy + k, cx - r, cy);
    path.quadTo(cx - k, cy - k, cx, cy - r);
    path.closeSubpath();
}

const std::map<std::string, Drawing>& catalogue() {
    static const std::map<std::string, Drawing> drawings = {
        {"checkmark.circle.fill",
         [](QPainter& p, const QColor& c) {
             discWithCut(p, c, [](QPainter& q) {
                 q.setPen(strokePen(Qt::black, 0.11));
                 q.setBrush(Qt::NoBrush);
                 q.drawPath(checkmark());
             });
         }},
        {"exclamationmark.circle",
         [](QPainter& p, const QColor& c) {
             p.setPen(strokePen(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
             p.setPen(strokePen(c, 0.1));
             p.drawLine(QPointF(0.5, 0.27), QPointF(0.5, 0.56));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QPointF(0.5, 0.72), 0.06, 0.06);
         }},
        {"sparkles",
         [](QPainter& p, const QColor& c) {
             QPainterPath path;
             sparkle(path, 0.42, 0.55, 0.38);
             sparkle(path, 0.8, 0.2, 0.17);
             sparkle(path, 0.82, 0.8, 0.12);
             p.fillPath(path, c);
         }},
        {"arrow.left.arrow.right",
         [](QPainter& p, const QColor& c) {
             p.setPen(strokePen(c, 0.09));
             p.setBrush(Qt::NoBrush);
             QPainterPath top;
             top.moveTo(0.12, 0.34);
             top.lineTo(0.86, 0.34);
             top.moveTo(0.7, 0.18);
             top.lineTo(0.86, 0.34);
             top.lineTo(0.7, 0.5);
             QPainterPath bottom;
             bottom.moveTo(0.88, 0.66);
             bottom.lineTo(0.14, 0.66);
             bottom.moveTo(0.3, 0.5);
             bottom.lineTo(0.14, 0.66);
             bottom.lineTo(0.3, 0.82);
             p.drawPath(top);
             p.drawPath(bottom);
         }},
        {"square.grid.3x2.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             const double w = 0.28, h = 0.36, gap = 0.05, x0 = (1 - 3 * w - 2 * gap) / 2, y0 = (1 - 2 * h - gap) / 2;
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 3; ++col)
                     p.drawRoundedRect(QRectF(x0 + col * (w + gap), y0 + row * (h + gap), w, h), 0.05, 0.05);
         }},
        {"circle.lefthalf.filled",
         [](QPainter& p, const QColor& c) {
             p.setPen(strokePen(c, 0.08));
             p.setBrush(Qt::NoBrush);
             const QRectF disc(0.08, 0.08, 0.84, 0.84);
             p.drawEllipse(disc);
             QPainterPath half;
             half.moveTo(0.5, 0.08);
             half.arcTo(disc, 90, 180);
             half.closeSubpath();
             p.fillPath(half, c);
         }},
        {"square.stack.3d.up.fill",
         [](QPainter& p, const QColor& c) {
             p.setBrush(c);
             QColor faded = c;
             faded.setAlphaF(c.alphaF() * 0.55);
             p.setPen(Qt::NoPen);
             p.setBrush(faded);
             p.drawRoundedRect(QRectF(0.26, 0.08, 0.48, 0.12), 0.04, 0.04);
             p.drawRoundedRect(QRectF(0.18, 0.24, 0.64, 0.14), 0.04, 0.04);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(0.1, 0.42, 0.8, 0.5), 0.08, 0.08);
         }},
    };
    return drawings;
}

} // namespace

const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const auto& [name, drawing] : catalogue()) out.push_back(name);
        return out;
    }();
    return list;
}

bool has(const std::string& name) { return catalogue().count(name) > 0; }

bool paint(QPainter& painter, const std::string& name, const QRectF& box, const QColor& colour) {
    auto it = catalogue().find(name);
    if (it == catalogue().end()) return false;
    const double side = std::min(box.width(), box.height());
    if (side <= 0) return true;
    // Cut-outs are drawn into a layer of their own, so they clear only the symbol.
    QImage layer(QSize(int(std::ceil(side * 4)), int(std::ceil(side * 4))), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, true);
        lp.scale(layer.width(), layer.height());
        it->second(lp, colour);
    }
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(square, layer);
    painter.restore();
    return true;
}

} // namespace qb::symbols::cutout
