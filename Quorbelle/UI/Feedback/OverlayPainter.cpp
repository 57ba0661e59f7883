#include "Quorbelle/UI/Feedback/OverlayPainter.h"

#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "Quorbelle/UI/Symbols.h"

#include <QPainter>

#include <memory>
#include <optional>

namespace qb {

namespace {

void addLabel(LookKey& key, const GlassLabel& label) {
    key.add(label.title.value_or("\x01")).add(label.subtitle).add(label.note.value_or("\x01"));
    key.add(label.symbol.value_or("\x01")).add(label.big);
}
// A label's bounds drawn at `scale` about its centre.
QRectF scaledLabelBounds(const GlassLabel& label, const QPointF& centre, double scale) {
    const QRectF box = glass::labelBounds(label, centre);
    if (scale == 1) return box;
    return QRectF(centre + (box.topLeft() - centre) * scale, box.size() * scale);
}

// Where the element's label is centred: the frame's centre, or, when the label would meet
// the rectangle it must stay clear of, the middle of the widest free band of the frame
// beside that rectangle; none when no band holds it.
std::optional<QPointF> labelCentre(const OverlayElement& e, const QRectF& frame, double scale) {
    if (!e.label) return std::nullopt;
    const QPointF centre = frame.center();
    if (!e.labelClearOf) return centre;
    const QRectF avoid = toQt(*e.labelClearOf);
    const QRectF box = scaledLabelBounds(*e.label, centre, scale);
    if (!box.intersects(avoid)) return centre;
    const QRectF bands[] = {
        QRectF(QPointF(frame.left(), frame.top()), QPointF(frame.right(), std::min(frame.bottom(), avoid.top()))),
        QRectF(QPointF(frame.left(), std::max(frame.top(), avoid.bottom())), QPointF(frame.right(), frame.bottom())),
        QRectF(QPointF(frame.left(), frame.top()), QPointF(std::min(frame.right(), avoid.left()), frame.bottom())),
        QRectF(QPointF(std::max(frame.left(), avoid.right()), frame.top()), QPointF(frame.right(), frame.bottom())),
    };
    std::optional<QPointF> best;
    double room = -1;
    for (const QRectF& band : bands) {
        if (band.width() < box.width() || band.height() < box.height()) continue;
        const double spare = std::min(band.width() - box.width(), band.height() - box.height());
        if (spare > room) room = spare, best = band.center();
    }
    return best;
}

} // namespace

std::string overlayEnvironment(const PanelEnvironment& env) {
    LookKey key;
    key.add(env.displayScale).add(env.interfaceScale).add(env.reduceTransparency).add(int64_t(LiquidGlass::path(env.reduceTransparency)));
    return key.take();
}

std::vector<PaintItem> overlaySceneItems(const OverlayScene& scene, const HighlightSettings::Values& look, Color colour,
                                         const PanelEnvironment& env) {
    std::vector<PaintItem> items;
    items.reserve(2 * scene.elements.size());
    const double radius = scene.radius;
    const bool reduce = env.reduceTransparency;
    // Labels, texts and symbols are sized in points of the program's interface; the zones
    // are the display's own.
    const double scale = env.interfaceScale > 0 ? env.interfaceScale : 1;
    for (size_t i = 0; i < scene.elements.size(); ++i) {
        const OverlayElement& e = scene.elements[i];
        const QRectF r = toQt(e.frame);
        auto drawing = std::make_shared<const EdgeDrawing>(
            e.edge == OverlayElement::Edge::lit
                ? GlassEdgeHighlight::layers(look, colour, e.glow, e.fill, reduce, env.displayScale)
                : QuietEdge{radius, e.dashed, e.opacity}.drawing(look.linePixels, env.displayScale));
        // The edge and what lies on it are two items: the edge's ink is often only bands
        // along its sides, and a lit edge is one picture, laid by the canvas itself.
        const double reach = glass::edgeReach(*drawing);
        PaintItem edge;
        edge.id = 2 * i;
        edge.look = LookKey().add(radius).add(glass::edgeKey(*drawing)).take();
        edge.bounds = r.adjusted(-reach, -reach, reach, reach);
        edge.ink = glass::edgeInk(r, radius, *drawing);
        edge.draw = [r, radius, drawing](QPainter& p) { glass::paintEdge(p, r, radius, *drawing); };
        if (drawing->grouped)
            edge.picture = [r, radius, drawing](double scale) -> std::optional<PlacedPicture> {
                auto picture = glass::edgePicture(r, radius, *drawing, scale);
                if (!picture) return std::nullopt;
                return PlacedPicture{std::move(picture->image), picture->at};
            };
        items.push_back(std::move(edge));

        const std::optional<QPointF> at = labelCentre(e, r, scale);
        if (!at && !e.text && !e.symbol) continue;
        QRectF bounds;
        LookKey key;
        key.add(r);
        if (at) {
            bounds |= scaledLabelBounds(*e.label, *at, scale);
            addLabel(key, *e.label);
            key.add(at->x()).add(at->y());
        }
        if (e.text) {
            const double textReach = glass::shadowReach() + 2;
            bounds |= r.adjusted(-textReach, -textReach, textReach, textReach);
        }
        if (e.symbol) bounds |= r;
        key.add(e.text.value_or("\x01")).add(e.symbol.value_or("\x01"));
        PaintItem on;
        on.id = 2 * i + 1;
        on.look = key.take();
        on.bounds = bounds;
        on.draw = [e, r, at, reduce, scale](QPainter& p) {
            if (at) {
                p.save();
                p.translate(*at);
                p.scale(scale, scale);
                glass::paintLabel(p, *e.label, QPointF(0, 0), reduce);
                p.restore();
            }
            if (e.text) {
                QColor white(Qt::white);
                white.setAlphaF(OverlayElement::kEmptyTextOpacity);
                glass::paintShadowedText(p, r, QString::fromStdString(*e.text),
                                         glass::font(OverlayElement::kEmptyTextPoints * scale, QFont::Medium), white,
                                         OverlayElement::kEmptyShadowOpacity);
            }
            if (e.symbol) {
                const double side = OverlayElement::kSymbolPoints * scale;
                symbols::draw(p, *e.symbol, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
                              Qt::white);
            }
        };
        items.push_back(std::move(on));
    }
    return items;
}

void paintOverlayScene(QPainter& p, const OverlayScene& scene, const HighlightSettings::Values& look, Color colour,
                       const PanelEnvironment& env) {
    RetainedCanvas::paintAll(p, overlaySceneItems(scene, look, colour, env));
}

std::vector<PaintItem> overlayItems(const OverlayModel& model, const PanelEnvironment& env, QSizeF) {
    const auto scene = OverlayScene::build(model.content(), model.display(), model.radius(), model.dropTargetFrame());
    return overlaySceneItems(scene, model.highlight().v.get(), model.highlight().color(), env);
}

void paintOverlay(QPainter& p, const OverlayModel& model, const PanelEnvironment& env, QSizeF size) {
    RetainedCanvas::paintAll(p, overlayItems(model, env, size));
}

} // namespace qb
