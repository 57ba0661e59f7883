#include "Quorbelle/Feedback/OverlayScene.h"

#include "WindowCore/DragSnap.h"
#include "WindowCore/ShownName.h"

namespace qb {

namespace {

using Style = ZoneOverlay::Style;

OverlayElement lit(const Rect& frame, double glow, double fill) {
    OverlayElement e;
    e.frame = frame;
    e.edge = OverlayElement::Edge::lit;
    e.glow = glow;
    e.fill = fill;
    return e;
}

OverlayElement quiet(const Rect& frame, double opacity, bool dashed) {
    OverlayElement e;
    e.frame = frame;
    e.edge = OverlayElement::Edge::quiet;
    e.opacity = opacity;
    e.dashed = dashed;
    return e;
}

GlassLabel label(std::optional<std::string> title, std::string subtitle, bool big,
                 std::optional<std::string> note = std::nullopt, std::optional<std::string> symbol = std::nullopt) {
    return GlassLabel{std::move(title), shownName(subtitle), std::move(note), std::move(symbol), big};  // names on one line
}

bool isSingleCell(const Zone& z) { return z.cells.colSpan == 1 && z.cells.rowSpan == 1; }

// A zone over several cells that holds a single-cell zone of the same grid.
bool coversSingleCellZone(const Zone& zone, const std::vector<Zone>& zones) {
    if (zone.cells.colSpan * zone.cells.rowSpan <= 1) return false;
    for (const auto& other : zones)
        if (isSingleCell(other) && zone.cells.contains(other.cells.col, other.cells.row)) return true;
    return false;
}

} // namespace

std::string OverlayScene::cellSizeText(const GridSpec& spec, int64_t col, int64_t row) {
    const auto cols = spec.columnPercents();
    const auto rows = spec.rowPercents();
    const std::string c = col >= 0 && size_t(col) < cols.size() ? std::to_string(cols[size_t(col)]) : "0";
    if (spec.rowCount() == 1) return c + " %";
    const std::string r = row >= 0 && size_t(row) < rows.size() ? std::to_string(rows[size_t(row)]) : "0";
    return c + " % × " + r + " %";
}

OverlayScene OverlayScene::build(const std::optional<ZoneOverlay::Content>& content, const std::optional<Display>& display,
                                 double radius, const std::optional<Rect>& dropTarget) {
    OverlayScene scene;
    scene.radius = radius;
    if (!content || !display) return scene;
    const auto& c = *content;
    const GridSpec& spec = c.spec;
    const Rect area = display->visibleFrame;
    auto place = [&](const Rect& r) { return toPanel(r, display->frame); };
    auto cellFrame = [&](const CellRange& range) { return place(GridLayout::frame(range, spec, area)); };
    auto& out = scene.elements;

    switch (c.style) {
    case Style::zones: {
        const auto zones = spec.zones();
        for (size_t i = 0; i < zones.size(); ++i) {
            const bool on = c.highlighted && *c.highlighted == int64_t(i);
            OverlayElement e = on ? lit(cellFrame(zones[i].cells), 40, 0.1) : quiet(cellFrame(zones[i].cells), 0.55, false);
            if (on || !coversSingleCellZone(zones[i], zones))
                e.label = label(std::to_string(i + 1), zones[i].name, true);
            out.push_back(std::move(e));
        }
        break;
    }
    case Style::plan:
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const std::string text = i < c.labels.size() ? c.labels[i] : std::string();
            if (!text.empty()) {
                OverlayElement e = lit(cellFrame(c.pieces[i]), 40, 0.08);
                e.label = label(std::nullopt, text, false);
                if (c.labelClearOf) e.labelClearOf = place(*c.labelClearOf);
                out.push_back(std::move(e));
            } else {
                OverlayElement e = quiet(cellFrame(c.pieces[i]), 0.45, true);
                e.text = "empty";
                out.push_back(std::move(e));
            }
        }
        break;
    case Style::dragging: {
        for (int64_t row = 0; row < spec.rowCount(); ++row)
            for (int64_t col = 0; col < spec.columnCount(); ++col)
                out.push_back(quiet(cellFrame(CellRange{col, row, 1, 1}), 0.55, false));
        if (c.targetRect) {
            OverlayElement e = lit(place(*c.targetRect), 40, 0.1);
            e.label = label(std::nullopt, c.targetTitle.value_or(""), true, c.hint, "arrow.left.arrow.right");
            out.push_back(std::move(e));
        } else if (c.target) {
            const auto& t = *c.target;
            OverlayElement e = lit(dropTarget ? place(*dropTarget) : cellFrame(t), 40, 0.1);
            const auto zones = spec.zones();
            if (auto n = DragSnap::zoneNumber(t, spec); n && *n >= 1 && size_t(*n) <= zones.size())
                e.label = label(std::to_string(*n), zones[size_t(*n - 1)].name, true, c.hint);
            else
                e.label = label(std::nullopt, std::to_string(t.colSpan * t.rowSpan) + " blocks", true, c.hint);
            if (c.labelClearOf) e.labelClearOf = place(*c.labelClearOf);
            out.push_back(std::move(e));
        }
        break;
    }
    case Style::blocks:
    case Style::editingZones: {
        const bool editing = c.style == Style::editingZones;
        for (int64_t row = 0; row < spec.rowCount(); ++row) {
            for (int64_t col = 0; col < spec.columnCount(); ++col) {
                const Rect f = cellFrame(CellRange{col, row, 1, 1});
                const bool selected = c.blocks.count(Block{col, row}) > 0;
                OverlayElement e = selected ? lit(f, 20, 0.14) : quiet(f, editing ? 0.4 : 0.6, editing);
                if (!editing) e.label = label(std::nullopt, cellSizeText(spec, col, row), false);
                else if (selected) e.symbol = "checkmark.circle.fill";
                out.push_back(std::move(e));
            }
        }
        if (editing && c.highlighted) {
            const auto zones = spec.zones();
            const int64_t h = *c.highlighted;
            if (h >= 0 && size_t(h) < zones.size()) {
                OverlayElement e = lit(cellFrame(zones[size_t(h)].cells), 40, 0.1);
                e.label = label(std::to_string(h + 1), zones[size_t(h)].name, true);
                out.push_back(std::move(e));
            }
        }
        break;
    }
    }
    return scene;
}

} // namespace qb
