#include "Quorbelle/UI/Feedback/GlassPainter.h"

#include "Quorbelle/UI/Feedback/ImageBlur.h"
#include "Quorbelle/UI/Feedback/Symbols.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>

namespace qb::glass {

namespace {

// Blurred layers are drawn at a resolution where their deviation is at most this many
// pixels: a wide glow is smooth, so a coarse image scaled up loses nothing visible.
constexpr double kBlurPixels = 4;
constexpr size_t kCacheLimit = 48;

double deviceScale(const QPainter& p) {
    const QTransform t = p.worldTransform();
    const double s = std::sqrt(std::abs(t.determinant()));
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    return std::max(1e-3, s * ratio);
}

QPainterPath insetShape(const QRectF& rect, double radius, double inset) {
    const double dx = std::min(inset, rect.width() / 2), dy = std::min(inset, rect.height() / 2);
    return edgeShape(rect.adjusted(dx, dy, -dx, -dy), std::max(0.0, radius - inset));
}

// One layer as vector drawing, without its blur.
void drawLayer(QPainter& p, const QRectF& rect, double radius, const EdgeLayer& layer) {
    p.save();
    p.setCompositionMode(layer.plusLighter ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_SourceOver);
    p.translate(layer.offset.x, layer.offset.y);
    if (layer.clipped) p.setClipPath(edgeShape(rect, radius), Qt::IntersectClip);
    const QColor colour = toQColor(layer.color, layer.opacity);
    if (layer.kind == EdgeLayer::Kind::fill) {
        p.fillPath(edgeShape(rect, radius), colour);
        p.restore();
        return;
    }
    const double w = layer.width;
    const QPainterPath path =
        layer.kind == EdgeLayer::Kind::border ? insetShape(rect, radius, w / 2) : edgeShape(rect, radius);
    p.setBrush(Qt::NoBrush);
    if (layer.shadowOpacity > 0) {
        // A shadow this small is a soft seam along the line.
        p.setPen(QPen(QColor(0, 0, 0, int(std::lround(255 * layer.shadowOpacity * 0.5))), w + 2 * layer.shadowRadius,
                      Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(path);
    }
    QPen pen(colour, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (layer.dash > 0 && w > 0) pen.setDashPattern({layer.dash / w, layer.dash / w});  // in pen widths
    p.setPen(pen);
    p.drawPath(path);
    p.restore();
}

struct CacheEntry {
    double width, height, radius, scale;
    EdgeDrawing drawing;
    double margin;
    QImage image;
};
std::list<CacheEntry>& cache() {
    static std::list<CacheEntry> entries;
    return entries;
}

double marginOf(const EdgeDrawing& d) {
    double m = 0;
    for (const auto& l : d.layers) {
        if (l.clipped) continue;
        const double stroke = l.kind == EdgeLayer::Kind::outline ? l.width / 2 : 0;
        m = std::max(m, stroke + 3 * l.blur + std::max(std::abs(l.offset.x), std::abs(l.offset.y)));
    }
    return std::ceil(m + 1);
}

// The glass stack drawn into a transparent image of its own, its plus-lighter layers adding
// only to the layers below them in it.
QImage renderGroup(double w, double h, double radius, const EdgeDrawing& d, double s, double margin) {
    QImage group(int(std::ceil((w + 2 * margin) * s)), int(std::ceil((h + 2 * margin) * s)),
                 QImage::Format_ARGB32_Premultiplied);
    group.fill(Qt::transparent);
    QPainter gp(&group);
    gp.setRenderHint(QPainter::Antialiasing, true);
    gp.setRenderHint(QPainter::SmoothPixmapTransform, true);
    gp.scale(s, s);
    gp.translate(margin, margin);
    const QRectF local(0, 0, w, h);
    for (const auto& layer : d.layers) {
        gp.save();
        gp.setCompositionMode(layer.plusLighter ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_SourceOver);
        if (layer.blur <= 0) {
            drawLayer(gp, local, radius, layer);
            gp.restore();
            continue;
        }
        // What a blur can spread outside the shape is cut off again when the layer is
        // clipped to it.
        const double reach = layer.clipped ? 0 : marginOf(EdgeDrawing{true, {layer}});
        const double ws = std::min(s, kBlurPixels / layer.blur);
        QImage blurred(int(std::ceil((w + 2 * reach) * ws)) + 1, int(std::ceil((h + 2 * reach) * ws)) + 1,
                       QImage::Format_ARGB32_Premultiplied);
        blurred.fill(Qt::transparent);
        {
            QPainter lp(&blurred);
            lp.setRenderHint(QPainter::Antialiasing, true);
            lp.scale(ws, ws);
            lp.translate(reach, reach);
            EdgeLayer sharp = layer;
            sharp.clipped = false;
            sharp.offset = {};
            drawLayer(lp, local, radius, sharp);
        }
        gaussianBlur(blurred, layer.blur * ws);
        if (layer.clipped) gp.setClipPath(edgeShape(local, radius), Qt::IntersectClip);
        gp.translate(layer.offset.x, layer.offset.y);
        gp.drawImage(QRectF(-reach, -reach, blurred.width() / ws, blurred.height() / ws), blurred);
        gp.restore();
    }
    gp.end();
    return group;
}

} // namespace

QColor toQColor(Color c, double opacity) {
    return QColor::fromRgbF(float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
                            float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha * opacity, 0.0, 1.0)));
}

QPainterPath edgeShape(const QRectF& rect, double cornerRadius) {
    QPainterPath path;
    const double r = std::clamp(cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) path.addRect(rect);
    else path.addRoundedRect(rect, r, r);
    return path;
}

QFont font(double points, QFont::Weight weight) {
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(points))));  // one pixel of a panel is one point
    f.setWeight(weight);
    return f;
}

void paintEdge(QPainter& p, const QRectF& rect, double cornerRadius, const EdgeDrawing& d) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (!d.grouped) {
        for (const auto& layer : d.layers) drawLayer(p, rect, cornerRadius, layer);
        p.restore();
        return;
    }
    const double s = deviceScale(p);
    auto& entries = cache();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const CacheEntry& e) {
        return e.width == rect.width() && e.height == rect.height() && e.radius == cornerRadius && e.scale == s &&
               e.drawing == d;
    });
    if (it == entries.end()) {
        const double margin = marginOf(d);
        entries.push_front(CacheEntry{rect.width(), rect.height(), cornerRadius, s, d, margin,
                                      renderGroup(rect.width(), rect.height(), cornerRadius, d, s, margin)});
        if (entries.size() > kCacheLimit) entries.pop_back();
        it = entries.begin();
    } else if (it != entries.begin()) {
        entries.splice(entries.begin(), entries, it);
        it = entries.begin();
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(rect.x() - it->margin, rect.y() - it->margin, it->image.width() / s, it->image.height() / s),
                it->image);
    p.restore();
}

size_t cachedEdgeCount() { return cache().size(); }
void clearEdgeCache() { cache().clear(); }

void paintGlass(QPainter& p, const QPainterPath& shape, const LiquidGlass& glass, bool reduceTransparency) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (LiquidGlass::path(reduceTransparency) == LiquidGlass::Path::plain) {
        p.fillPath(shape, glass.tint ? toQColor(*glass.tint) : kWindowBackground);
        p.setPen(QPen(QColor(255, 255, 255, 51), 1));  // the primary colour at 0.2
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    } else {
        if (glass.tint) p.fillPath(shape, toQColor(*glass.tint, LiquidGlass::kTintOpacity));
        p.fillPath(shape, kMaterial);
    }
    p.restore();
}

namespace {
struct LabelRow {
    enum class Kind { symbol, title, subtitle, note } kind;
    QString text;
    QFont font;
    QSizeF size;
};

std::vector<LabelRow> labelRows(const GlassLabel& label) {
    std::vector<LabelRow> rows;
    auto textRow = [](LabelRow::Kind kind, const std::string& text, const QFont& f) {
        QFontMetricsF m(f);
        const QString s = QString::fromStdString(text);
        return LabelRow{kind, s, f, QSizeF(m.horizontalAdvance(s), m.height())};
    };
    if (label.symbol) {
        const double side = label.symbolPoints();
        rows.push_back(LabelRow{LabelRow::Kind::symbol, QString::fromStdString(*label.symbol),
                                font(side, QFont::DemiBold), QSizeF(side * 1.1, side * 1.1)});
    }
    if (label.title) rows.push_back(textRow(LabelRow::Kind::title, *label.title, font(label.titlePoints(), QFont::DemiBold)));
    rows.push_back(textRow(LabelRow::Kind::subtitle, label.subtitle, font(label.subtitlePoints(), QFont::Medium)));
    if (label.note) rows.push_back(textRow(LabelRow::Kind::note, *label.note, font(GlassLabel::kNotePoints, QFont::Normal)));
    return rows;
}

QSizeF stackSize(const std::vector<LabelRow>& rows) {
    double w = 0, h = 0;
    for (const auto& r : rows) {
        w = std::max(w, r.size.width());
        h += r.size.height();
    }
    if (!rows.empty()) h += GlassLabel::kSpacing * double(rows.size() - 1);
    return {w, h};
}
} // namespace

QSizeF labelSize(const GlassLabel& label) {
    const QSizeF stack = stackSize(labelRows(label));
    return {stack.width() + 2 * GlassLabel::kPaddingX, stack.height() + 2 * GlassLabel::kPaddingY};
}

void paintShadowedText(QPainter& p, const QRectF& box, const QString& text, const QFont& f, const QColor& colour,
                       double shadowOpacity) {
    if (text.isEmpty()) return;
    const double s = deviceScale(p);
    const double reach = 3 * GlassLabel::kShadowRadius;
    QImage shadow(int(std::ceil((box.width() + 2 * reach) * s)) + 1, int(std::ceil((box.height() + 2 * reach) * s)) + 1,
                  QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter sp(&shadow);
        sp.setRenderHint(QPainter::TextAntialiasing, true);
        sp.scale(s, s);
        sp.setFont(f);
        sp.setPen(QColor(0, 0, 0, int(std::lround(255 * shadowOpacity))));
        sp.drawText(QRectF(reach, reach, box.width(), box.height()), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    gaussianBlur(shadow, GlassLabel::kShadowRadius * s);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(box.x() - reach, box.y() - reach, shadow.width() / s, shadow.height() / s), shadow);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();
}

void paintLabel(QPainter& p, const GlassLabel& label, const QPointF& centre, bool reduceTransparency) {
    const auto rows = labelRows(label);
    const QSizeF stack = stackSize(rows);
    const QSizeF outer(stack.width() + 2 * GlassLabel::kPaddingX, stack.height() + 2 * GlassLabel::kPaddingY);
    const QRectF box(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2, outer.width(), outer.height());
    paintGlass(p, edgeShape(box, GlassLabel::kCornerRadius), LiquidGlass{GlassLabel::kTint, false}, reduceTransparency);
    double y = box.y() + GlassLabel::kPaddingY;
    for (const auto& row : rows) {
        const QRectF line(centre.x() - stack.width() / 2, y, stack.width(), row.size.height());
        if (row.kind == LabelRow::Kind::symbol) {
            symbols::paint(p, row.text.toStdString(), line, Qt::white);
        } else {
            QColor c(Qt::white);
            if (row.kind == LabelRow::Kind::note) c.setAlphaF(GlassLabel::kNoteOpacity);
            paintShadowedText(p, line, row.text, row.font, c);
        }
        y += row.size.height() + GlassLabel::kSpacing;
    }
}

} // namespace qb::glass
