#include "Quorbelle/UI/Tools/ArrangeView.h"

#include "Platform/Qt/PixelHandOff.h"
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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

namespace {

namespace L = ArrangeLayout;

// The platform's text styles, in points.
constexpr double kTitle2 = 17, kTitle3 = 15, kCallout = 12, kCaption = 10, kCaption2 = 10, kTileName = 9;

// The items' identities: the header, the message, and the cards by their index (−1 is
// "Keep as is").
constexpr uint64_t kHeaderID = 1, kMessageID = 2, kCardIDs = 100;

const char* const kNothingFits = "No grid fits these windows well. Try fewer windows, or another grid.";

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

void addRect(LookKey& key, const Rect& r) { key.add(r.x()).add(r.y()).add(r.width()).add(r.height()); }

// What a suggestion's miniature shows, taken from the state when the items are made: the
// drawing reads nothing else.
struct Miniature {
    struct Tile {
        Rect frame;
        bool owned = false;
        // A window's application sits in the tile: its icon's pixels (none when it cannot be
        // found: the missing symbol) and its name, when the tile is wide enough for one.
        bool hasWindow = false;
        std::shared_ptr<const QImage> icon;
        std::optional<std::string> name;
    };
    Rect frame;
    std::vector<Tile> tiles;
};

Miniature miniatureOf(const ArrangeState& state, const LayoutSuggester::Suggestion& s, const Rect& offered) {
    Miniature m;
    m.frame = L::miniature(offered, state.aspect);
    const QPointF origin = toQt(m.frame).topLeft();
    for (const auto& tile : L::tiles(s, m.frame.size)) {
        Miniature::Tile t;
        t.frame = tile.frame;
        t.owned = tile.owner.has_value();
        if (tile.owner && *tile.owner >= 0 && size_t(*tile.owner) < state.icons.size()) {
            const size_t owner = size_t(*tile.owner);
            t.hasWindow = true;
            const QRectF area = toQt(tile.frame).translated(origin);
            const double side = L::iconSide(area.width());
            // Made here, on the interface's thread, and only read where the card is drawn. The
            // panel's picture is its device: one pixel per point of the painter's own.
            if (state.icons[owner]) t.icon = AppIconView::image(*state.icons[owner], QSizeF(side, side).toSize(), 1);
            if (L::showsName(area.width()) && owner < state.names.size()) t.name = state.names[owner];
        }
        m.tiles.push_back(std::move(t));
    }
    return m;
}

void addMiniature(LookKey& key, const Miniature& m, const ArrangeState& state, const LayoutSuggester::Suggestion& s) {
    addRect(key, m.frame);
    const auto tiles = L::tiles(s, m.frame.size);
    for (size_t i = 0; i < m.tiles.size(); ++i) {
        const Miniature::Tile& t = m.tiles[i];
        addRect(key, t.frame);
        key.add(t.owned).add(t.hasWindow).add(t.name.value_or("\x01"));
        // The icon's identity: what it was made from, at its size.
        const auto& owner = tiles[i].owner;
        const bool referenced = t.hasWindow && state.icons[size_t(*owner)].has_value();
        key.add(referenced).add(bool(t.icon));
        if (referenced) {
            const IconReference& icon = *state.icons[size_t(*owner)];
            key.add(int64_t(icon.kind)).add(icon.name).add(icon.seed);
        }
        if (t.icon) key.add(int64_t(t.icon->width())).add(int64_t(t.icon->height()));
    }
}

void paintMiniature(QPainter& p, const Miniature& m, const PanelEnvironment& env) {
    const QRectF mq = toQt(m.frame);
    p.fillPath(rounded(mq, 8), primary(0.08));
    for (const auto& tile : m.tiles) {
        const QRectF t = toQt(tile.frame).translated(mq.topLeft());
        const QPainterPath shape = rounded(t.adjusted(0.375, 0.375, -0.375, -0.375), 4);
        if (tile.owned) {
            p.fillPath(shape, colour(env.accent, 0.18));
            p.strokePath(shape, QPen(colour(env.accent, 0.7), 0.75));
        } else {
            QPen dashed(secondary(0.35), 0.75);
            dashed.setDashPattern({3 / 0.75, 3 / 0.75});
            p.strokePath(shape, dashed);
        }
        if (!tile.hasWindow) continue;
        const double side = L::iconSide(t.width());
        const bool named = tile.name.has_value();
        const double nameHeight = named ? kTileName + 3 : 0;
        const double stack = side + (named ? 2 + nameHeight : 0);
        const QRectF icon(t.center().x() - side / 2, t.center().y() - stack / 2, side, side);
        if (tile.icon && !tile.icon->isNull()) {
            // Made on the interface's thread; read here, maybe on the pool's.
            tellPixelsRead(*tile.icon);
            p.drawImage(icon, *tile.icon, QRectF(tile.icon->rect()));
        } else {
            symbols::draw(p, AppIcon::kMissingSymbol, icon, secondary());
        }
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
    // The selected card's lit edge, in the program's highlight look as it was when the card
    // was described; none while the card is not selected at all.
    std::optional<EdgeDrawing> edge;
};

// How much a card grows about its centre, selected this far.
double growth(const CardLook& look, const PanelEnvironment& env) {
    return env.reduceMotion ? 1 : 1 + (L::kSelectedScale - 1) * look.selected;
}

void card(QPainter& p, const L::Card& c, const CardLook& look, const PanelEnvironment& env,
          const std::function<void()>& content) {
    p.save();
    // The selected card grows by 2 % about its centre, unless motion is reduced.
    const double grow = growth(look, env);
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
        p.setOpacity(p.opacity() * std::clamp(look.selected, 0.0, 1.0));
        glass::paintEdge(p, toQt(c.frame), 20, *look.edge);
    }
    p.restore();
}

// The 960 × 400 layout scaled to the panel: the transform every item draws under.
struct Placement {
    QPointF offset;
    double scale = 1;
    QRectF inPanel(const QRectF& r) const {
        return QRectF(offset.x() + r.x() * scale, offset.y() + r.y() * scale, r.width() * scale, r.height() * scale);
    }
    void apply(QPainter& p) const {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(offset);
        p.scale(scale, scale);
    }
};

Placement placement(const ArrangeState& state, QSizeF size) {
    const double s = state.scale > 0 ? state.scale.get() : 1.0;
    return Placement{QPointF((size.width() - L::kWidth * s) / 2, (size.height() - L::kHeight * s) / 2), s};
}

// A point more each way, for what antialiasing spills.
QRectF spill(const QRectF& r) { return r.adjusted(-1, -1, 1, 1); }

} // namespace

std::string arrangePanelEnvironment(const ArrangeState& state, const PanelEnvironment& env, QSizeF size) {
    const Placement at = placement(state, size);
    LookKey key;
    key.add(at.offset.x()).add(at.offset.y()).add(at.scale);
    key.add(env.displayScale).add(env.reduceTransparency).add(env.reduceMotion);
    key.add(int64_t(LiquidGlass::path(env.reduceTransparency)));
    key.add(env.accent.red).add(env.accent.green).add(env.accent.blue).add(env.accent.alpha);
    return key.take();
}

std::vector<PaintItem> arrangePanelItems(const ArrangeState& state, const PanelEnvironment& env, QSizeF size) {
    const Placement at = placement(state, size);
    std::vector<PaintItem> items;

    {
        const QRectF header = toQt(L::header());
        const std::string title = state.title.get(), hint = state.hint;
        PaintItem item;
        item.id = kHeaderID;
        item.look = LookKey().add(title).add(hint).take();
        item.bounds = spill(at.inPanel(header));
        item.draw = [at, header, title, hint, env](QPainter& p) {
            at.apply(p);
            glassBehind(p, capsule(header), env);
            const QRectF symbol(header.x() + 20, header.center().y() - 11, 22, 22);
            symbols::draw(p, "square.grid.3x2.fill", symbol, colour(env.accent));
            const QString shownHint = QString::fromStdString(hint);
            p.setFont(font(kCallout));
            const double hintWidth = QFontMetricsF(p.font()).horizontalAdvance(shownHint);
            p.setPen(secondary());
            p.drawText(QRectF(header.right() - 20 - hintWidth, header.y(), hintWidth, header.height()),
                       int(Qt::AlignRight | Qt::AlignVCenter), shownHint);
            p.setPen(primary());
            p.setFont(font(kTitle3, QFont::DemiBold));
            line(p,
                 QRectF(symbol.right() + 14, header.y(), header.right() - 20 - hintWidth - 14 - symbol.right() - 14,
                        header.height()),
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
    // The look of lit edges, read now: the settings change on this thread.
    const HighlightSettings* highlight = state.highlight();
    const HighlightSettings::Values values = highlight ? highlight->v.get() : HighlightSettings::Values{};
    const Color lit = highlight ? highlight->color() : env.accent;
    for (const auto& c : L::cards(int(suggestions.size()))) {
        CardLook look;
        look.selected = std::max(0.0, reach(c.index));
        if (look.selected > 0)
            look.edge = GlassEdgeHighlight{20, 18, 0}.drawing(values, lit, env.reduceTransparency, env.displayScale);
        LookKey key;
        key.add(int64_t(c.index));
        addRect(key, c.frame);
        std::function<void(QPainter&)> content;
        if (c.index >= 0) {
            const auto& sg = suggestions[size_t(c.index)];
            look.title = sg.grid.name;
            if (c.index == 0) look.tag = "Best fit";
            look.subtitle = suggestionSubtitle(sg, state);
            auto m = std::make_shared<const Miniature>(miniatureOf(state, sg, c.content));
            addMiniature(key, *m, state, sg);
            content = [m, env](QPainter& p) { paintMiniature(p, *m, env); };
        } else {
            look.title = "Keep as is";
            look.subtitle = "Nothing moves";
            const QRectF area = toQt(c.content);
            content = [area](QPainter& p) {
                QPen dashed(secondary(0.5), 1);
                dashed.setDashPattern({4, 3});
                p.strokePath(rounded(area.adjusted(0.5, 0.5, -0.5, -0.5), 8), dashed);
                const double side = kTitle2 * 1.6;
                symbols::draw(p, "arrow.uturn.backward",
                              QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side), secondary());
            };
        }
        key.add(look.title).add(look.tag.value_or("\x01")).add(look.subtitle).add(look.selected);
        if (look.edge) key.add(glass::edgeKey(*look.edge));
        // The card as it grows about its centre, with its lit edge's reach.
        const double grow = growth(look, env);
        const QRectF frame = toQt(c.frame);
        const double reachOut = look.edge ? glass::edgeReach(*look.edge) * grow : 0;
        const QRectF grown(frame.center().x() - frame.width() * grow / 2 - reachOut,
                           frame.center().y() - frame.height() * grow / 2 - reachOut,
                           frame.width() * grow + 2 * reachOut, frame.height() * grow + 2 * reachOut);
        PaintItem item;
        item.id = kCardIDs + uint64_t(int64_t(c.index) + 1);
        item.look = key.take();
        item.bounds = spill(at.inPanel(grown));
        item.draw = [at, c, look = std::move(look), env, content = std::move(content)](QPainter& p) {
            at.apply(p);
            card(p, c, look, env, [&] { content(p); });
        };
        items.push_back(std::move(item));
    }

    if (suggestions.empty()) {
        const Rect m = L::message();
        const double width = QFontMetricsF(font(13)).horizontalAdvance(QString::fromUtf8(kNothingFits)) + 32;
        const QRectF box(m.x(), m.y(), std::min(width, m.width()), m.height());
        PaintItem item;
        item.id = kMessageID;
        item.look = LookKey().add(std::string_view(kNothingFits)).add(box).take();
        item.bounds = spill(at.inPanel(box));
        item.draw = [at, box, env](QPainter& p) {
            at.apply(p);
            p.setFont(font(13));
            glassBehind(p, capsule(box), env);
            p.setPen(primary());
            p.drawText(box.adjusted(16, 0, -16, 0), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                       QString::fromUtf8(kNothingFits));
        };
        items.push_back(std::move(item));
    }
    return items;
}

void paintArrangePanel(QPainter& p, const ArrangeState& state, const PanelEnvironment& env, QSizeF size) {
    p.save();
    RetainedCanvas::paintAll(p, arrangePanelItems(state, env, size));
    p.restore();
}

} // namespace qb
