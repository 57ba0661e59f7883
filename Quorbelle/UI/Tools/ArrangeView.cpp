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
#include <map>
#include <tuple>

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

// A tile of a miniature with what it shows: the icon is resolved before drawing, on the
// main thread (icons come from the icon theme), so the drawing itself may run on the pool.
struct TileLook {
    QRectF frame;  // in the panel's layout points
    bool owned = false;     // a window sits in it
    bool showsIcon = false; // its application's icon, or the missing-application symbol
    QImage icon;            // null: the missing-application symbol
    std::optional<std::string> name;
};

// Icons as pictures of their size, kept for the panel's next frames and showings: resolving
// one reads the icon theme. Main thread only.
QImage resolvedIcon(const IconReference& icon, QSize size) {
    static std::map<std::tuple<int, std::string, std::string, int, int>, QImage> resolved;
    const auto key = std::make_tuple(int(icon.kind), icon.name, icon.seed, size.width(), size.height());
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    // A bound the panel's eight windows at a few sizes never reach.
    if (resolved.size() >= 256) resolved.clear();
    return resolved.emplace(key, AppIconView::resolve(icon, size).toImage()).first->second;
}

std::vector<TileLook> tileLooks(const ArrangeState& state, const LayoutSuggester::Suggestion& s, const Rect& offered) {
    const Rect m = L::miniature(offered, state.aspect);
    const QRectF mq = toQt(m);
    std::vector<TileLook> looks;
    for (const auto& tile : L::tiles(s, m.size)) {
        TileLook look;
        look.frame = toQt(tile.frame).translated(mq.topLeft());
        look.owned = tile.owner.has_value();
        if (tile.owner && *tile.owner >= 0 && size_t(*tile.owner) < state.icons.size()) {
            const size_t owner = size_t(*tile.owner);
            look.showsIcon = true;
            const double side = L::iconSide(look.frame.width());
            if (state.icons[owner]) look.icon = resolvedIcon(*state.icons[owner], QSizeF(side, side).toSize());
            if (L::showsName(look.frame.width()) && owner < state.names.size()) look.name = state.names[owner];
        }
        looks.push_back(std::move(look));
    }
    return looks;
}

void miniature(QPainter& p, const Rect& m, const std::vector<TileLook>& tiles, const PanelEnvironment& env) {
    p.fillPath(rounded(toQt(m), 8), primary(0.08));
    for (const auto& tile : tiles) {
        const QRectF& t = tile.frame;
        const QPainterPath shape = rounded(t.adjusted(0.375, 0.375, -0.375, -0.375), 4);
        if (tile.owned) {
            p.fillPath(shape, colour(env.accent, 0.18));
            p.strokePath(shape, QPen(colour(env.accent, 0.7), 0.75));
        } else {
            QPen dashed(secondary(0.35), 0.75);
            dashed.setDashPattern({3 / 0.75, 3 / 0.75});
            p.strokePath(shape, dashed);
        }
        if (!tile.showsIcon) continue;
        const double side = L::iconSide(t.width());
        const bool named = tile.name.has_value();
        const double nameHeight = named ? kTileName + 3 : 0;
        const double stack = side + (named ? 2 + nameHeight : 0);
        const QRectF icon(t.center().x() - side / 2, t.center().y() - stack / 2, side, side);
        if (!tile.icon.isNull()) p.drawImage(icon, tile.icon, QRectF(tile.icon.rect()));
        else symbols::draw(p, AppIcon::kMissingSymbol, icon, secondary());
        if (named) {
            p.setPen(primary());
            p.setFont(font(kTileName));
            line(p, QRectF(t.x() + 2, icon.bottom() + 2, t.width() - 4, nameHeight), *tile.name, Qt::AlignHCenter);
        }
    }
}

struct CardLook {
    std::string title;
    std::optional<std::string> tag;
    std::string subtitle;
    double selected = 0;  // 0 to 1: how far the selection has reached this card
    std::optional<EdgeDrawing> edge;  // the lit edge, while selected
};

void card(QPainter& p, const L::Card& c, const CardLook& look, const PanelEnvironment& env,
          const std::function<void()>& content) {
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

    if (look.edge) {
        // The selected card's lit edge, in the program's highlight look.
        p.setOpacity(p.opacity() * std::clamp(look.selected, 0.0, 1.0));
        glass::paintEdge(p, toQt(c.frame), 20, *look.edge);
    }
    p.restore();
}

// Item identities: the header, the message, and the cards by their index (−1 the keep-as-is
// card).
constexpr uint64_t kHeaderID = 1, kMessageID = 2, kCardIDs = 100;

} // namespace

std::vector<PaintItem> arrangePanelItems(const ArrangeState& state, const PanelEnvironment& env, QSizeF size) {
    // The 960 × 400 layout scaled to the panel: every item draws in layout points.
    const double s = state.scale > 0 ? state.scale.get() : 1.0;
    const QPointF offset((size.width() - L::kWidth * s) / 2, (size.height() - L::kHeight * s) / 2);
    auto begin = [s, offset](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(offset);
        p.scale(s, s);
    };
    auto inPanel = [s, offset](const QRectF& r) {
        return QRectF(offset.x() + r.x() * s, offset.y() + r.y() * s, r.width() * s, r.height() * s).adjusted(-1, -1, 1, 1);
    };
    std::vector<PaintItem> items;

    const QRectF header = toQt(L::header());
    {
        PaintItem item;
        item.id = kHeaderID;
        item.look = LookKey().add(state.title.get()).add(state.hint).add(s).add(offset.x()).add(offset.y()).take();
        item.bounds = inPanel(header);
        item.draw = [begin, header, env, title = state.title.get(), hint = QString::fromStdString(state.hint)](QPainter& p) {
            begin(p);
            glassBehind(p, capsule(header), env);
            const QRectF symbol(header.x() + 20, header.center().y() - 11, 22, 22);
            symbols::draw(p, "square.grid.3x2.fill", symbol, colour(env.accent));
            p.setFont(font(kCallout));
            const double hintWidth = QFontMetricsF(p.font()).horizontalAdvance(hint);
            p.setPen(secondary());
            p.drawText(QRectF(header.right() - 20 - hintWidth, header.y(), hintWidth, header.height()),
                       int(Qt::AlignRight | Qt::AlignVCenter), hint);
            p.setPen(primary());
            p.setFont(font(kTitle3, QFont::DemiBold));
            line(p, QRectF(symbol.right() + 14, header.y(),
                           header.right() - 20 - hintWidth - 14 - symbol.right() - 14, header.height()),
                 title, Qt::AlignLeft);
        };
        items.push_back(std::move(item));
    }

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
    const HighlightSettings* highlight = state.highlight();
    for (const auto& c : L::cards(int(suggestions.size()))) {
        CardLook look;
        look.selected = std::max(0.0, reach(c.index));
        LookKey key;
        key.add(s).add(offset.x()).add(offset.y()).add(toQt(c.frame)).add(look.selected);
        std::vector<TileLook> tiles;
        Rect m;
        if (c.index >= 0) {
            const auto& sg = suggestions[size_t(c.index)];
            look.title = sg.grid.name;
            if (c.index == 0) look.tag = "Best fit";
            look.subtitle = suggestionSubtitle(sg, state);
            m = L::miniature(c.content, state.aspect);
            tiles = tileLooks(state, sg, c.content);
            key.add(toQt(m));
            for (const auto& t : tiles) {
                key.add(t.frame).add(t.owned).add(t.showsIcon).add(t.name.value_or("\x01"));
                // The icon's pixels by their identity: the same picture is the same icon.
                key.add(int64_t(t.icon.cacheKey()));
            }
        } else {
            look.title = "Keep as is";
            look.subtitle = "Nothing moves";
        }
        key.add(look.title).add(look.tag.value_or("\x01")).add(look.subtitle);
        double edgeReach = 0;
        if (look.selected > 0) {
            const HighlightSettings::Values values = highlight ? highlight->v.get() : HighlightSettings::Values{};
            const Color lit = highlight ? highlight->color() : env.accent;
            look.edge = GlassEdgeHighlight{20, 18, 0}.drawing(values, lit, env.reduceTransparency, env.displayScale);
            key.add(glass::edgeKey(*look.edge));
            edgeReach = glass::edgeReach(*look.edge);
        }
        // The card as it may grow, with its lit edge's reach.
        const QRectF frame = toQt(c.frame);
        const double grow = (L::kSelectedScale - 1) * std::max(1.0, look.selected) * 0.5;
        const QRectF drawn = frame.adjusted(-frame.width() * grow - edgeReach - 1, -frame.height() * grow - edgeReach - 1,
                                            frame.width() * grow + edgeReach + 1, frame.height() * grow + edgeReach + 1);
        PaintItem item;
        item.id = kCardIDs + uint64_t(c.index + 1);
        item.look = key.take();
        item.bounds = inPanel(drawn);
        item.draw = [begin, c, look = std::move(look), tiles = std::move(tiles), m, env](QPainter& p) {
            begin(p);
            if (c.index >= 0) {
                card(p, c, look, env, [&] { miniature(p, m, tiles, env); });
                return;
            }
            card(p, c, look, env, [&] {
                const QRectF area = toQt(c.content);
                QPen dashed(secondary(0.5), 1);
                dashed.setDashPattern({4, 3});
                p.strokePath(rounded(area.adjusted(0.5, 0.5, -0.5, -0.5), 8), dashed);
                const double side = kTitle2 * 1.6;
                symbols::draw(p, "arrow.uturn.backward",
                              QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side), secondary());
            });
        };
        items.push_back(std::move(item));
    }

    if (suggestions.empty()) {
        const Rect m = L::message();
        PaintItem item;
        item.id = kMessageID;
        item.look = LookKey().add(s).add(offset.x()).add(offset.y()).take();
        item.bounds = inPanel(toQt(m));
        item.draw = [begin, m, env](QPainter& p) {
            begin(p);
            const QString text = QStringLiteral("No grid fits these windows well. Try fewer windows, or another grid.");
            p.setFont(font(13));
            const double width = QFontMetricsF(p.font()).horizontalAdvance(text) + 32;
            const QRectF box(m.x(), m.y(), std::min(width, m.width()), m.height());
            glassBehind(p, capsule(box), env);
            p.setPen(primary());
            p.drawText(box.adjusted(16, 0, -16, 0), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, text);
        };
        items.push_back(std::move(item));
    }
    return items;
}

std::string arrangePanelEnvironment(const ArrangeState&, const PanelEnvironment& env, QSizeF) {
    LookKey key;
    key.add(env.accent.red).add(env.accent.green).add(env.accent.blue).add(env.accent.alpha);
    key.add(env.reduceMotion).add(env.reduceTransparency).add(env.displayScale);
    key.add(int64_t(LiquidGlass::path(env.reduceTransparency)));
    return key.take();
}

void paintArrangePanel(QPainter& p, const ArrangeState& state, const PanelEnvironment& env, QSizeF size) {
    RetainedCanvas::paintAll(p, arrangePanelItems(state, env, size));
}

} // namespace qb
