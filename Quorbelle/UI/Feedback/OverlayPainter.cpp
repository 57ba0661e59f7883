#include "Quorbelle/UI/Feedback/OverlayPainter.h"

#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/Symbols.h"

#include <QPainter>

namespace qb {

namespace {
QRectF toQt(const Rect& r) { return QRectF(r.x(), r.y(), r.width(), r.height()); }
} // namespace

void paintOverlayScene(QPainter& p, const OverlayScene& scene, const HighlightSettings::Values& look, Color colour,
                       const PanelEnvironment& env) {
    for (const auto& e : scene.elements) {
        const QRectF r = toQt(e.frame);
        if (e.edge == OverlayElement::Edge::lit) {
            glass::paintEdge(p, r, scene.radius,
                             GlassEdgeHighlight::layers(look, colour, e.glow, e.fill, env.reduceTransparency,
                                                        env.displayScale));
        } else {
            glass::paintEdge(p, r, scene.radius, QuietEdge{scene.radius, e.dashed, e.opacity}.drawing(look.linePixels,
                                                                                                  env.displayScale));
        }
        if (e.label) glass::paintLabel(p, *e.label, r.center(), env.reduceTransparency);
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
    }
}

void paintOverlay(QPainter& p, const OverlayModel& model, const PanelEnvironment& env, QSizeF) {
    const auto scene = OverlayScene::build(model.content(), model.display(), model.radius(), model.dropTargetFrame());
    paintOverlayScene(p, scene, model.highlight().v.get(), model.highlight().color(), env);
}

} // namespace qb
