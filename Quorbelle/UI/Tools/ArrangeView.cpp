#include "Quorbelle/UI/Tools/ArrangeView.h"

#include "Quorbelle/Settings/AppIcon.h"
#include "Quorbelle/Tools/ArrangeLayout.h"
#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "Quorbelle/UI/Settings/AppIconView.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

namespace L = ArrangeLayout;

// The platform's text styles, in points.
constexpr double kTitle2 = 17, kTitle3 = 15, kCallout = 12, kCaption = 10, kCaption2 = 10, kTileName = 9;

QColor colour(const Color& c, double opacity = 1) { return glass::toQColor(c, opacity); }

// The foreground of the program's dark glass.
QColor primary(double opacity = 1) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor secondary(double opacity = 1) { return primary(0.6 * opacity); }

QFont font(double size, QFont::Weight weight = QFont::Normal) { return glass::font(size, weight); }

QPainterPath rounded(const QRectF& r, double radius) { return glass::edgeShape(r, radius); }

QPainterPath capsule(const QRectF& r) { return rounded(r, r.height() / 2); }

// The glass background of the header, the cards and the message, on a solid backing: the
// preview of the chosen layout lies right behind the panel, and its name pills and zone
// lines must not run through the texts and miniatures.
void glassBehind(QPainter& p, const QPainterPath& shape, const PanelEnvironment& env, std::optional<Color> tint = {},
                 bool interactive = false) {
    QColor backing = glass::kMaterial;
    backing.setAlpha(255);
    p.fillPath(shape, backing);
    glass::paintGlass(p, shape, LiquidGlass{tint, interactive}, env.reduceTransparency);
}

// One line of text, shortened with an ellipsis to fit.
void line(QPainter& p, const QRectF& r, const std::string& text, Qt::Alignment align) {
    QFontMetricsF metrics(p.font());
    QString shown = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, std::max(0.0, r.width()));
    p.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void miniature(QPainter& p, const ArrangeState& state, const LayoutSuggester::Suggestion& s, const Rect& offered,
               const PanelEnvironment& env) {
    const Rect m = L::miniature(offered, state.aspect);
    const QRectF mq = toQt(m);
    p.fillPath(rounded(mq, 8), primary(0.08));
    for (const auto& tile : L::tiles(s, m.size)) {
        const QRectF t = toQt(tile.frame).translated(mq.topLeft());
        const QPainterPath shape = rounded(t.adjusted(0.375, 0.375, -0.375, -0.375), 4);
        if (tile.owner) {
            p.fillPath(shape, colour(env.accent, 0.18));
            p.strokePath(shape, QPen(colour(env.accent, 0.7), 0.75));
        } else {
            QPen dashed(secondary(0.35), 0.75);
            dashed.setDashPattern({3 / 0.75, 3 / 0.75});
            p.strokePath(shape, dashed);
        }
        if (!tile.owner || *tile.owner < 0 || size_t(*tile.owner) >= state.icons.size()) continue;
        const size_t owner = size_t(*tile.owner);
        const double side = L::iconSide(t.width());
        const bool named = L::showsName(t.width()) && owner < state.names.size();
        const double nameHeight = named ? kTileName + 3 : 0;
        const double stack = side + (named ? 2 + nameHeight : 0);
        const QRectF icon(t.center().x() - side / 2, t.center().y() - stack / 2, side, side);
        QPixmap picture;
        if (state.icons[owner]) picture = AppIconView::resolve(*state.icons[owner], icon.size().toSize(), p.device()->devicePixelRatioF());
        if (!picture.isNull()) p.drawPixmap(icon, picture, QRectF(picture.rect()));
        else symbols::draw(p, AppIcon::kMissingSymbol, icon, secondary());
        if (named) {
            p.setPen(primary());
            p.setFont(font(kTileName));
            line(p, QRectF(t.x() + 2, icon.bottom() + 2, t.width() - 4, nameHeight), state.names[owner], Qt::AlignHCenter);
        }
    }
}

struct CardLook {
    std::string title;
    std::optional<std::string> tag;
    std::string subtitle;
    double selected = 0;  // 0 to 1: how far the selection has reached this card
};

void card(QPainter& p, const L::Card& c, const CardLook& look, const PanelEnvironment& env,
          const HighlightSettings* highlight, const std::function<void()>& content) {
    p.save();
    // The selected card grows by 2 % about its centre, unless motion is reduced.
    const double grow = env.reduceMotion ? 1 : 1 + (L::kSelectedScale - 1) * look.selected;
    const QPointF centre = toQt(c.frame).center();
    p.translate(centre);
    p.scale(grow, grow);
    p.translate(-centre);
    const QPainterPath shape = rounded(toQt(c.frame), 20);
    std::optional<Color> tint;
    if (look.selected > 0) {
        tint = env.accent;
        tint->alpha *= 0.35 * std::clamp(look.selected, 0.0, 1.0);
    }
    glassBehind(p, shape, env, tint, /*interactive=*/true);
    content();

    const QRectF row = toQt(c.titleRow);
    double x = row.x();
    if (c.index >= 0) {
        const QRectF badge(x, row.y(), 18, 18);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(colour(env.accent, 0.2));
        p.drawEllipse(badge);
        p.setPen(primary());
        p.setFont(font(kCaption, QFont::Bold));
        p.drawText(badge, Qt::AlignCenter, QString::number(c.index + 1));
        x = badge.right() + 6;
    }
    p.setFont(font(kCallout, QFont::Medium));
    QFontMetricsF titleMetrics(p.font());
    double tagWidth = 0;
    if (look.tag) {
        QFontMetricsF tagMetrics(font(kCaption2, QFont::DemiBold));
        tagWidth = tagMetrics.horizontalAdvance(QString::fromStdString(*look.tag)) + 12;
    }
    const double titleWidth = std::min(titleMetrics.horizontalAdvance(QString::fromStdString(look.title)),
                                       std::max(0.0, row.right() - x - (look.tag ? tagWidth + 6 : 0)));
    p.setPen(primary());
    line(p, QRectF(x, row.y(), titleWidth + 1, row.height()), look.title, Qt::AlignLeft);
    x += titleWidth + 6;
    if (look.tag) {
        const QRectF tag(x, row.center().y() - 8, tagWidth, 16);
        p.fillPath(capsule(tag), colour(env.accent));
        p.setPen(Qt::white);
        p.setFont(font(kCaption2, QFont::DemiBold));
        p.drawText(tag, Qt::AlignCenter, QString::fromStdString(*look.tag));
    }
    p.setPen(secondary());
    p.setFont(font(kCaption));
    line(p, toQt(c.subtitle), look.subtitle, Qt::AlignLeft);

    if (look.selected > 0) {
        // The selected card's lit edge, in the program's highlight look.
        const HighlightSettings::Values values = highlight ? highlight->v.get() : HighlightSettings::Values{};
        const Color lit = highlight ? highlight->color() : env.accent;
        p.setOpacity(p.opacity() * std::clamp(look.selected, 0.0, 1.0));
        glass::paintEdge(p, toQt(c.frame), 20,
                         GlassEdgeHighlight{20, 18, 0}.drawing(values, lit, env.reduceTransparency, env.displayScale));
    }
    p.restore();
}

} // namespace

void paintArrangePanel(QPainter& p, const ArrangeState& state, const PanelEnvironment& env, QSizeF size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The 960 × 400 layout scaled to the panel.
    const double s = state.scale > 0 ? state.scale.get() : 1.0;
    p.translate((size.width() - L::kWidth * s) / 2, (size.height() - L::kHeight * s) / 2);
    p.scale(s, s);

    const QRectF header = toQt(L::header());
    glassBehind(p, capsule(header), env);
    const QRectF symbol(header.x() + 20, header.center().y() - 11, 22, 22);
    symbols::draw(p, "square.grid.3x2.fill", symbol, colour(env.accent));
    const QString hint = QString::fromStdString(state.hint);
    p.setFont(font(kCallout));
    const double hintWidth = QFontMetricsF(p.font()).horizontalAdvance(hint);
    p.setPen(secondary());
    p.drawText(QRectF(header.right() - 20 - hintWidth, header.y(), hintWidth, header.height()),
               int(Qt::AlignRight | Qt::AlignVCenter), hint);
    p.setPen(primary());
    p.setFont(font(kTitle3, QFont::DemiBold));
    line(p, QRectF(symbol.right() + 14, header.y(), header.right() - 20 - hintWidth - 14 - symbol.right() - 14,
                   header.height()),
         state.title, Qt::AlignLeft);

    const auto& suggestions = state.suggestions.get();
    const int selected = state.selected;
    auto reach = [&](int index) {
        if (env.reduceMotion) return index == selected ? 1.0 : 0.0;
        const double progress = state.selectionProgress();
        const auto previous = state.previousSelected();
        if (index == selected) return progress;
        if (previous && index == *previous) return 1 - progress;
        return 0.0;
    };
    for (const auto& c : L::cards(int(suggestions.size()))) {
        CardLook look;
        look.selected = std::max(0.0, reach(c.index));
        if (c.index >= 0) {
            const auto& sg = suggestions[size_t(c.index)];
            look.title = sg.grid.name;
            if (c.index == 0) look.tag = "Best fit";
            look.subtitle = suggestionSubtitle(sg, state);
            card(p, c, look, env, state.highlight(), [&] { miniature(p, state, sg, c.content, env); });
        } else {
            look.title = "Keep as is";
            look.subtitle = "Nothing moves";
            card(p, c, look, env, state.highlight(), [&] {
                const QRectF area = toQt(c.content);
                QPen dashed(secondary(0.5), 1);
                dashed.setDashPattern({4, 3});
                p.strokePath(rounded(area.adjusted(0.5, 0.5, -0.5, -0.5), 8), dashed);
                const double side = kTitle2 * 1.6;
                symbols::draw(p, "arrow.uturn.backward",
                              QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side), secondary());
            });
        }
    }

    if (suggestions.empty()) {
        const QString text = QStringLiteral("No grid fits these windows well. Try fewer windows, or another grid.");
        p.setFont(font(13));
        const Rect m = L::message();
        const double width = QFontMetricsF(p.font()).horizontalAdvance(text) + 32;
        const QRectF box(m.x(), m.y(), std::min(width, m.width()), m.height());
        glassBehind(p, capsule(box), env);
        p.setPen(primary());
        p.drawText(box.adjusted(16, 0, -16, 0), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    }
    p.restore();
}

} // namespace qb
