#include "Quorbelle/UI/Tools/RadialRingPainter.h"

#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/Tools/RadialRing.h"
#include "Quorbelle/Tools/RadialState.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "WindowCore/BuiltinGrids.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Qt's `slots` keyword would rewrite the layout's field of that name; nothing here declares
// Qt slots.
#undef slots

namespace qb {

namespace {

// The quieter texts on the glass (hot-key labels, the hub's "Cancel", the caption's
// separator and hints): at this opacity they keep a contrast of 4.5 : 1 with the plate over
// a white or a black desktop (0.6 gave 3.6 : 1 over white, 0.5 only 3 : 1).
constexpr double kQuietTextOpacity = 0.8;

QFont ringFont(double pixelSize, QFont::Weight weight) {
    return glass::font(QStringLiteral("DejaVu Sans"), pixelSize, weight);
}

// From `off` to `on` by how lit (0 to 1; a spring's overshoot stays at `on`).
QColor blend(const QColor& off, const QColor& on, double lit) {
    const float t = float(std::clamp(lit, 0.0, 1.0));
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return QColor::fromRgbF(mix(off.redF(), on.redF()), mix(off.greenF(), on.greenF()), mix(off.blueF(), on.blueF()),
                            mix(off.alphaF(), on.alphaF()));
}

// The glass behind pills, hub and caption: a translucent plate, the accent colour when lit,
// solid under Reduce Transparency.
QColor plate(double lit, const PanelEnvironment& env) {
    QColor accent = toQt(env.accent);
    accent.setAlphaF(0.9f);
    const QColor off = env.reduceTransparency ? QColor(58, 58, 62) : QColor(40, 40, 46, 200);
    return blend(off, accent, lit);
}

// The miniature grid with the zone's cells filled (y up in the grid, y down here).
void paintGlyph(QPainter& p, const GridSpec& spec, const CellRange& cells, double lit, const QRectF& box,
                const PanelEnvironment& env) {
    p.save();
    p.setPen(QPen(blend(QColor(235, 235, 240, 128), Qt::white, lit), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    GridSpec g = spec;
    g.gap = 1.5;
    g.margin = 1;
    const Rect f = GridLayout::frame(cells, g, Rect(0, 0, box.width(), box.height()));
    p.setPen(Qt::NoPen);
    p.setBrush(blend(toQt(env.accent), Qt::white, lit));
    p.drawRoundedRect(QRectF(box.x() + f.minX(), box.y() + box.height() - f.maxY(), f.width(), f.height()), 2, 2);
    p.restore();
}

// The lit pill's edge in the shared highlight look, clipped to the capsule as drawn now and
// coming in with the pill's own spring. The edge itself is drawn at the pill's settled size
// under the ring's own transform, so a pill in motion reuses one cached picture.
void paintPillEdge(QPainter& p, const QTransform& ring, const RadialState::EdgeLook& look, const Rect& pill,
                   double lit, const PanelEnvironment& env) {
    if (lit <= 0) return;
    const GlassEdgeHighlight edge{RadialRing::kPillEdgeCornerRadius, RadialRing::kPillEdgeGlow, 0};
    const QRectF r = toQt(pill);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.save();
    p.setClipPath(capsule, Qt::IntersectClip);
    p.setTransform(ring);
    const double settled = RadialRing::pillScale(1, env.reduceMotion);
    const QRectF lit1(r.center().x() - r.width() * settled / 2, r.center().y() - r.height() * settled / 2,
                      r.width() * settled, r.height() * settled);
    p.setOpacity(p.opacity() * std::min(lit, 1.0));
    glass::paintEdge(p, lit1, std::min(edge.cornerRadius, lit1.height() / 2),
                     edge.drawing(look.values, look.color, env.reduceTransparency, env.displayScale));
    p.restore();
}

// Hot-key labels: quieter than the names, yet legible on the plate over any background.
QColor comboColour(double lit, const PanelEnvironment&) {
    QColor off(245, 245, 248), on(Qt::white);
    off.setAlphaF(kQuietTextOpacity);
    on.setAlphaF(kQuietTextOpacity);
    return blend(off, on, lit);
}

double pillLit(const RadialState& state, int zone, bool on) {
    return state.animation ? state.animation->pillLit(zone, on) : on ? 1 : 0;
}

double hubLit(const RadialState& state, bool on) { return state.animation ? state.animation->hubLit(on) : on ? 1 : 0; }

// The arc where its animations have it now.
RadialRing::Arc currentArc(const RadialState& state) {
    if (!state.animation) return RadialRing::arc(state);
    return RadialRing::arc(state.animation->pointerAngle(state.pointerAngle), state.animation->arcOpacity(state.pointerOut));
}

} // namespace

namespace {

constexpr uint64_t kHubID = 1, kArcID = 2, kCaptionID = 3, kPillIDs = 100;
const QColor kText(245, 245, 248);

void addColor(LookKey& key, const Color& c) { key.add(c.red).add(c.green).add(c.blue).add(c.alpha); }
void addCells(LookKey& key, const CellRange& c) { key.add(c.col).add(c.row).add(c.colSpan).add(c.rowSpan); }

// A rectangle of the view in the panel's points.
QRectF inPanel(const QRectF& r, double scale) {
    return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
}

// The bounding box of the arc's strokes, from points along it.
QRectF arcBounds(const QRectF& arcRect, double startDegrees, double spanDegrees, double reach) {
    const QPointF c = arcRect.center();
    const double r = arcRect.width() / 2;
    double left = c.x(), right = c.x(), top = c.y(), bottom = c.y();
    bool first = true;
    const int steps = std::max(2, int(std::ceil(std::abs(spanDegrees) / 2)));
    for (int i = 0; i <= steps; ++i) {
        const double a = (startDegrees + spanDegrees * i / steps) * M_PI / 180;
        const double x = c.x() + r * std::cos(a), y = c.y() - r * std::sin(a);
        if (first) left = right = x, top = bottom = y, first = false;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    // Between two samples the circle bulges by at most r(1 − cos 1°).
    const double grow = reach + r * (1 - std::cos(M_PI / 180));
    return QRectF(left - grow, top - grow, right - left + 2 * grow, bottom - top + 2 * grow);
}

} // namespace

std::string radialRingEnvironment(const RadialState& state, const PanelEnvironment& env, QSizeF size) {
    LookKey key;
    key.add(size.width() / RadialRing::kView.width).add(env.displayScale).add(env.reduceTransparency);
    key.add(env.reduceMotion);
    addColor(key, env.accent);
    if (state.spec) {
        for (double c : state.spec->columns) key.add(c);
        key.add(std::string_view("|"));
        for (double r : state.spec->rows) key.add(r);
    }
    return key.take();
}

std::vector<PaintItem> radialRingItems(const RadialState& state, const PanelEnvironment& env, QSizeF size) {
    using namespace RadialRing;
    std::vector<PaintItem> items;
    const double scale = size.width() / kView.width;
    // Each item draws in the view's points, scaled to the panel.
    auto begin = [scale](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
    };
    // The canvas sits at the top of the 700 × 420 view, the caption under it.
    if (state.spec) {
        const auto zones = state.spec->zones();
        const auto spec = std::make_shared<const GridSpec>(*state.spec);
        const auto look = state.edgeLook ? state.edgeLook() : std::nullopt;
        for (const auto& slot : state.layout.slots) {
            if (slot.zone < 0 || size_t(slot.zone) >= zones.size()) continue;
            const Zone zone = zones[size_t(slot.zone)];
            const bool on = state.highlighted == slot.zone;
            const auto combo = state.combo ? state.combo(slot.zone) : std::nullopt;
            const QFont nameFont = ringFont(12.5, QFont::DemiBold), comboFont = ringFont(10, QFont::Medium);
            const double nameWidth = QFontMetricsF(nameFont).horizontalAdvance(QString::fromStdString(zone.name));
            const double comboWidth = combo ? QFontMetricsF(comboFont).horizontalAdvance(QString::fromStdString(*combo)) : 0;
            const double contentHeight = combo ? 30 : 16;
            const Size ideal{13 + 30 + 8 + std::max(nameWidth, comboWidth) + 13, std::max(15.0, contentHeight) + 16};
            const Rect r = pillRect(slot.angle, ideal);
            const double lit = pillLit(state, slot.zone, on);
            const double s = pillScale(lit, env.reduceMotion);
            const QRectF pill = toQt(r);
            const QRectF drawn(pill.center().x() - pill.width() * s / 2, pill.center().y() - pill.height() * s / 2,
                               pill.width() * s, pill.height() * s);
            LookKey key;
            key.add(lit).add(on).add(zone.name).add(combo.value_or("\x01")).add(pill);
            addCells(key, zone.cells);
            std::optional<RadialState::EdgeLook> edge = on ? look : std::nullopt;
            if (edge) {
                const GlassEdgeHighlight highlight{kPillEdgeCornerRadius, kPillEdgeGlow, 0};
                key.add(glass::edgeKey(highlight.drawing(edge->values, edge->color, env.reduceTransparency,
                                                         env.displayScale)));
            }
            PaintItem item;
            item.id = kPillIDs + uint64_t(slot.zone);
            item.look = key.take();
            item.bounds = inPanel(drawn.adjusted(-1, -1, 1, 1), scale);
            item.draw = [=](QPainter& p) {
                begin(p);
                const QTransform ringTransform = p.transform();
                p.translate(r.midX(), r.midY());
                p.scale(s, s);
                p.translate(-r.midX(), -r.midY());
                p.setPen(Qt::NoPen);
                p.setBrush(plate(lit, env));
                p.drawRoundedRect(pill, r.height() / 2, r.height() / 2);
                if (edge) paintPillEdge(p, ringTransform, *edge, r, lit, env);
                paintGlyph(p, *spec, zone.cells, lit, QRectF(r.minX() + 13, r.midY() - 7.5, 30, 15), env);
                p.setPen(blend(kText, Qt::white, lit));
                const double tx = r.minX() + 13 + 30 + 8;
                p.setFont(nameFont);
                p.drawText(QRectF(tx, r.minY() + 8, ideal.width, 16), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           QString::fromStdString(zone.name));
                if (combo) {
                    p.setFont(comboFont);
                    p.setPen(comboColour(lit, env));
                    p.drawText(QRectF(tx, r.minY() + 24, ideal.width, 14), Qt::AlignLeft | Qt::AlignVCenter,
                               QString::fromStdString(*combo));
                }
            };
            items.push_back(std::move(item));
        }

        const Hub h = hub(state);
        const double lit = hubLit(state, h.on);
        const QRectF hubRect(kCanvas.width / 2 - kHub / 2, kCanvas.height / 2 - kHub / 2, kHub, kHub);
        std::optional<Zone> hubZone;
        if (h.zone && size_t(*h.zone) < zones.size()) hubZone = zones[size_t(*h.zone)];
        LookKey hubKey;
        hubKey.add(lit).add(h.name).add(h.combo.value_or("\x01")).add(bool(hubZone));
        if (hubZone) addCells(hubKey, hubZone->cells);
        PaintItem hubItem;
        hubItem.id = kHubID;
        hubItem.look = hubKey.take();
        hubItem.bounds = inPanel(hubRect.adjusted(-1, -1, 1, 1), scale);
        hubItem.draw = [=](QPainter& p) {
            begin(p);
            p.setPen(Qt::NoPen);
            p.setBrush(plate(lit, env));
            p.drawEllipse(hubRect);
            p.setPen(blend(kText, Qt::white, lit));
            if (hubZone) {
                paintGlyph(p, *spec, hubZone->cells, lit, QRectF(hubRect.center().x() - 20, hubRect.top() + 20, 40, 20),
                           env);
                p.setFont(ringFont(12, QFont::DemiBold));
                p.drawText(QRectF(hubRect.left() + 6, hubRect.top() + 44, kHub - 12, 18), Qt::AlignCenter,
                           QString::fromStdString(h.name));
                if (h.combo) {
                    p.setPen(comboColour(lit, env));
                    p.setFont(ringFont(9.5, QFont::Medium));
                    p.drawText(QRectF(hubRect.left() + 6, hubRect.top() + 64, kHub - 12, 14), Qt::AlignCenter,
                               QString::fromStdString(*h.combo));
                }
            } else {
                p.setOpacity(kQuietTextOpacity);
                p.setFont(ringFont(15, QFont::DemiBold));
                p.drawText(QRectF(hubRect.left(), hubRect.top() + 28, kHub, 22), Qt::AlignCenter, QStringLiteral("✕"));
                p.setFont(ringFont(11, QFont::Normal));
                p.drawText(QRectF(hubRect.left(), hubRect.top() + 54, kHub, 16), Qt::AlignCenter, QStringLiteral("Cancel"));
            }
        };
        items.push_back(std::move(hubItem));

        const Arc a = currentArc(state);
        if (a.shown) {
            const QRectF arcRect(kCanvas.width / 2 - kArcDiameter / 2, kCanvas.height / 2 - kArcDiameter / 2,
                                 kArcDiameter, kArcDiameter);
            const int start = int(std::lround(std::fmod(a.startDegrees, 360) * 16));
            const int span = int(std::lround(a.spanDegrees * 16));
            const double opacity = std::min(a.opacity, 1.0);
            LookKey key;
            key.add(int64_t(start)).add(int64_t(span)).add(opacity);
            PaintItem arcItem;
            arcItem.id = kArcID;
            arcItem.look = key.take();
            // Half the glow's width and its round cap, and a point for antialiasing.
            arcItem.bounds = inPanel(arcBounds(arcRect, start / 16.0, span / 16.0, 3 + 1), scale);
            arcItem.draw = [=](QPainter& p) {
                begin(p);
                p.setOpacity(opacity);
                QColor glow = toQt(env.accent);
                glow.setAlphaF(0.55f);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(glow, 6, Qt::SolidLine, Qt::RoundCap));
                p.drawArc(arcRect, start, span);
                p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
                p.drawArc(arcRect, start, span);
            };
            items.push_back(std::move(arcItem));
        }
    }

    // The caption, centred under the canvas.
    const auto parts = caption(state);
    const QFont font = ringFont(12, QFont::Normal), bold = ringFont(12, QFont::DemiBold);
    double width = 0;
    std::vector<double> widths;
    for (size_t i = 0; i < parts.size(); ++i) {
        widths.push_back(QFontMetricsF(i == 0 ? bold : font).horizontalAdvance(QString::fromStdString(parts[i])));
        width += widths.back() + (i ? kCaptionSpacing : 0);
    }
    const QRectF row(kView.width / 2 - width / 2 - 16, kCanvas.height + kCaptionSpacing, width + 32, 16 + 16);
    LookKey key;
    for (const auto& part : parts) key.add(part);
    PaintItem captionItem;
    captionItem.id = kCaptionID;
    captionItem.look = key.take();
    captionItem.bounds = inPanel(row.adjusted(-1, -1, 1, 1), scale);
    captionItem.draw = [=](QPainter& p) {
        begin(p);
        p.setPen(Qt::NoPen);
        p.setBrush(plate(0, env));
        p.drawRoundedRect(row, row.height() / 2, row.height() / 2);
        double x = row.left() + 16;
        for (size_t i = 0; i < parts.size(); ++i) {
            const bool dim = i == 1 || i + 1 == parts.size() || parts[i] == state.otherMonitorHint;
            p.setOpacity(dim ? kQuietTextOpacity : 1);
            p.setPen(kText);
            p.setFont(i == 0 ? bold : font);
            p.drawText(QRectF(x, row.top(), widths[i] + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdString(parts[i]));
            x += widths[i] + kCaptionSpacing;
        }
    };
    items.push_back(std::move(captionItem));
    return items;
}

void paintRadialRing(QPainter& p, const RadialState& state, const PanelEnvironment& env, QSizeF size) {
    RetainedCanvas::paintAll(p, radialRingItems(state, env, size));
}

namespace radialring {

namespace {
// The samples' accent: the system's default blue.
constexpr Color kSampleAccent{0.04, 0.52, 1.0, 1};
} // namespace

std::shared_ptr<RadialState> sample(const std::string& gridID, size_t slot, double angle) {
    auto state = std::make_shared<RadialState>();
    state->spec = GridTemplates::grid(gridID);
    if (state->spec) {
        state->layout = RadialLayout::make(*state->spec, Rect(0, 0, 5120, 1410));
        if (!state->layout.slots.empty())
            state->highlighted = state->layout.slots[std::min(slot, state->layout.slots.size() - 1)].zone;
    }
    state->pointerAngle = angle;
    state->pointerOut = true;
    state->appName = "Safari";
    state->monitorName = "LS49AG95";
    state->monitorCount = 2;
    state->combo = [](int index) -> std::optional<std::string> { return "⌃⌥" + std::to_string(index + 1); };
    state->edgeLook = [] { return RadialState::EdgeLook{HighlightSettings::Values{}, kSampleAccent}; };
    return state;
}

void renderImage(const std::string& path) {
    constexpr double kScale = 2;
    // Glass draws its plain form into the image; the flag is cleared on every way out.
    struct SolidGlass {
        SolidGlass() { solidGlass = true; }
        ~SolidGlass() { solidGlass = false; }
    } solid;
    QImage image(int(RadialRing::kView.width * kScale), int(RadialRing::kView.height * 2 * kScale),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return;
    QPainter p(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor::fromRgbF(0.12f, 0.16f, 0.24f));
    gradient.setColorAt(1, QColor::fromRgbF(0.30f, 0.20f, 0.30f));
    p.fillRect(image.rect(), gradient);
    PanelEnvironment env;
    env.displayScale = kScale;
    env.accent = kSampleAccent;
    const QSizeF ring(RadialRing::kView.width * kScale, RadialRing::kView.height * kScale);
    paintRadialRing(p, *sample("uw-25-50-25", 0, 180), env, ring);
    p.translate(0, ring.height());
    paintRadialRing(p, *sample("uw-center-stacks", 1, 45), env, ring);
    p.end();
    image.save(QString::fromStdString(path), "PNG");
}

} // namespace radialring

} // namespace qb
