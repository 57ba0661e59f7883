#include "Quorbelle/UI/Feedback/OverlayPainter.h"

#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "Quorbelle/UI/Symbols.h"

#include <QPainter>

#include <optional>

namespace qb {

namespace {

void addLabel(LookKey& key, const GlassLabel& label) {
    key.add(label.title.value_or("\x01")).add(label.subtitle).add(label.note.value_or("\x01"));
    key.add(label.symbol.value_or("\x01")).add(label.big);
}
// Where the element's label is centred: the frame's centre, or, when the label would meet
// the rectangle it must stay clear of, the middle of the widest free band of the frame
// beside that rectangle; none when no band holds it.
std::optional<QPointF> labelCentre(const OverlayElement& e, const QRectF& frame) {
    if (!e.label) return std::nullopt;
    const QPointF centre = frame.center();
    if (!e.labelClearOf) return centre;
    const QRectF avoid = toQt(*e.labelClearOf);
    const QRectF box = glass::labelBounds(*e.label, centre);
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
    key.add(env.displayScale).add(env.reduceTransparency).add(int64_t(LiquidGlass::path(env.reduceTransparency)));
    return key.take();
}

std::vector<PaintItem> overlaySceneItems(const OverlayScene& scene, const HighlightSettings::Values& look, Color colour,
                                         const PanelEnvironment& env) {
    std::vector<PaintItem> items;
    items.reserve(scene.elements.size());
    const double radius = scene.radius;
    const bool reduce = env.reduceTransparency;
    for (size_t i = 0; i < scene.elements.size(); ++i) {
        const OverlayElement& e = scene.elements[i];
        const QRectF r = toQt(e.frame);
        EdgeDrawing drawing = e.edge == OverlayElement::Edge::lit
                                  ? GlassEdgeHighlight::layers(look, colour, e.glow, e.fill, reduce, env.displayScale)
                                  : QuietEdge{radius, e.dashed, e.opacity}.drawing(look.linePixels, env.displayScale);
        const double reach = std::max(glass::edgeReach(drawing), e.text ? glass::shadowReach() + 2 : 0.0);
        QRectF bounds = r.adjusted(-reach, -reach, reach, reach);
        LookKey key;
        key.add(radius).add(glass::edgeKey(drawing));
        const std::optional<QPointF> at = labelCentre(e, r);
        if (at) {
            bounds |= glass::labelBounds(*e.label, *at);
            addLabel(key, *e.label);
            key.add(at->x()).add(at->y());
        }
        key.add(e.text.value_or("\x01")).add(e.symbol.value_or("\x01"));
        PaintItem item;
        item.id = i;
        item.look = key.take();
        item.bounds = bounds;
        item.draw = [e, r, at, radius, reduce, drawing = std::move(drawing)](QPainter& p) {
            glass::paintEdge(p, r, radius, drawing);
            if (at) glass::paintLabel(p, *e.label, *at, reduce);
            if (e.text) {
                QColor white(Qt::white);
                white.setAlphaF(OverlayElement::kEmptyTextOpacity);
                glass::paintShadowedText(p, r, QString::fromStdString(*e.text),
                                         glass::font(OverlayElement::kEmptyTextPoints, QFont::Medium), white,
                                         OverlayElement::kEmptyShadowOpacity);
            }
            if (e.symbol) {
                const double side = OverlayElement::kSymbolPoints;
                symbols::draw(p, *e.symbol, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
                              Qt::white);
            }
        };
        items.push_back(std::move(item));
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
