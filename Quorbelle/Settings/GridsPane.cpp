#include "Quorbelle/Settings/GridsPane.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Editor/GridEditorWindow.h"
#include "Quorbelle/Feedback/ZoneOverlay.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/PlatformWords.h"
#include "Quorbelle/ShortcutAction.h"
#include "WindowCore/GridStore.h"
#include "WindowCore/ShownName.h"

#include <algorithm>

namespace qb {

std::string GridsPane::footnote() const {
    // The keys as they are bound now, not as they were at first.
    const PlatformWords words = model_.words();
    std::vector<KeyCombo> zoneKeys;
    for (int n = 1; n <= 9; ++n)
        if (auto action = shortcutaction::fromRawValue("zone" + std::to_string(n)))
            if (auto combo = model_.shortcuts().effectiveCombo(*action)) zoneKeys.push_back(*combo);
    const auto cycle = model_.shortcuts().effectiveCombo(ShortcutAction::cycleNext);
    std::string text = "Zone numbers = ";
    if (!zoneKeys.empty()) text += words.comboList(zoneKeys) + (cycle ? " and " : "");
    if (cycle) text += "the " + words.combo(*cycle) + " order";
    if (zoneKeys.empty() && !cycle) text += "the Next Zone order";
    return text + ".";
}

double GridPreview::heightFor(double aspect) { return aspect > kWideAspect ? kWideHeight : kHeight; }

GridPreview::Layout GridPreview::layout(Size offered, const labelplacement::TextSize& numberSize,
                                        const labelplacement::TextSize& nameSize) const {
    auto numberMeasure = numberSize ? numberSize : [](const std::string& t) { return labelplacement::estimate(t, kNumberFontSize); };
    auto nameMeasure = nameSize ? nameSize : [](const std::string& t) { return labelplacement::estimate(t, kNameFontSize); };
    std::vector<Rect> placed;
    Layout out;
    const double width = std::min(offered.height * aspect, offered.width);
    const double height = aspect > 0 ? width / aspect : 0;
    out.bounds = Rect((offered.width - width) / 2, 0, width, height);
    // The miniature keeps the grid's proportions by scaling its spacing with its width.
    out.scale = width / 2000 * 3;
    out.drawn = spec;
    out.drawn.gap = spec.gap * out.scale;
    out.drawn.margin = spec.margin * out.scale;
    const Rect area(0, 0, width, height);
    const auto zones = out.drawn.zones();
    for (size_t i = 0; i < zones.size(); ++i) {
        const Rect r = GridLayout::frame(zones[i], out.drawn, area);
        Tile tile;
        // The frame has y up with row 0 on top; the miniature has y down.
        tile.frame = Rect(r.minX(), height - r.maxY(), r.width(), r.height());
        tile.fillOpacity = i == 0 ? kFirstTileOpacity : kTileOpacity;
        tile.number = std::to_string(i + 1);
        tile.name = shownName(zones[i].name);
        out.tiles.push_back(std::move(tile));
    }
    // Zones may overlap: the borders of the other tiles run through a zone. Its label goes in
    // its middle, where it reads as the zone's, clear of the earlier labels by a gap (else as
    // near as it can, or it is left out); the lines running under it stop short of it. Beside
    // a line, in one of the smaller zones it holds, it would read as theirs.
    const double line = kBorderWidth + 1;  // the stroke with its smoothed edge
    auto crosses = [line](const Rect& f, const Rect& r) {
        for (const Rect& edge : {Rect(f.minX(), f.minY(), f.width(), line), Rect(f.minX(), f.maxY() - line, f.width(), line),
                                 Rect(f.minX(), f.minY(), line, f.height()), Rect(f.maxX() - line, f.minY(), line, f.height())})
            if (edge.intersects(r)) return true;
        return false;
    };
    for (size_t i = 0; i < out.tiles.size(); ++i) {
        Tile& tile = out.tiles[i];
        const Rect inside = tile.frame.insetBy(kLabelPadding, kLabelPadding);
        const Size number = numberMeasure(tile.number), name = nameMeasure(tile.name);
        const Size box{std::min(std::max(number.width, name.width), inside.width()),
                       number.height + kLabelLineGap + name.height};
        std::vector<Rect> obstacles;
        for (const Rect& p : placed) obstacles.push_back(p.insetBy(-kLabelGap, -kLabelGap));
        tile.label = labelplacement::placeAnywhere(box, inside, obstacles);
        if (!tile.label) continue;
        placed.push_back(*tile.label);
        const Rect clearing = tile.label->insetBy(-kLabelGap, -kLabelGap);
        for (size_t j = 0; j < out.tiles.size(); ++j)
            if (j != i && crosses(out.tiles[j].frame, clearing)) out.tiles[j].borderGaps.push_back(clearing);
    }
    return out;
}

std::vector<GridsPane::Section> GridsPane::sections() const {
    std::vector<Section> out;
    GridStore& store = model_.grids();
    for (const Display& display : model_.displays.get()) {
        Section section;
        section.display = display;
        section.title = shownName(model_.monitorName(display));
        const GridSpec grid = store.grid(display);
        section.selection = grid.id;
        const auto offered = store.grids(display);
        std::vector<std::string> seen;
        for (const std::string& family : store.families(display)) {
            if (std::find(seen.begin(), seen.end(), family) != seen.end()) continue;
            seen.push_back(family);
            Group group{model_.gridFamilyLabel(family, display), {}};
            for (const GridSpec& g : offered)
                if (g.family == family) group.options.push_back({shownName(g.name), g.id});
            section.groups.push_back(std::move(group));
        }
        section.preview.spec = grid;
        section.preview.aspect = display.frame.width() / std::max(1.0, display.frame.height());
        section.previewHeight = GridPreview::heightFor(section.preview.aspect);
        out.push_back(std::move(section));
    }
    return out;
}

void GridsPane::chooseTemplate(const std::string& gridID, const Display& display) {
    model_.grids().assign(gridID, display.monitorID);
    model_.changed.notify();
    showOnScreen(display);
}

void GridsPane::editGrid(const Display& display) { model_.gridEditor().show(display); }

void GridsPane::showOnScreen(const Display& display) {
    model_.overlay().flash(ZoneOverlay::Content::of(model_.grids().grid(display)), display,
                           ZoneOverlay::kFlashSeconds);
}

} // namespace qb
