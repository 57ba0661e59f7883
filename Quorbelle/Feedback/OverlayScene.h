#pragma once
// What a zone-overlay panel draws, worked out without drawing: one element per zone, cell,
// plan piece or target, each with its rectangle in panel coordinates (points from the
// panel's top-left corner, y down; the panel covers the display's whole frame), its edge
// (lit or quiet) and its label. Later elements lie on top. The Qt painter only draws this.
#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/Feedback/ZoneOverlay.h"
#include "WindowCore/Display.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

struct OverlayElement {
    enum class Edge { lit, quiet };
    Rect frame;  // panel coordinates
    Edge edge = Edge::quiet;
    double glow = 0, fill = 0;  // a lit edge's
    double opacity = 0;         // a quiet edge's
    bool dashed = false;
    std::optional<GlassLabel> label;
    // The label goes where it misses this rectangle (panel coordinates), inside the frame;
    // it is left out where it cannot.
    std::optional<Rect> labelClearOf;
    // The text of an empty plan piece ("empty"), or a symbol alone (a selected cell while
    // zones are edited), centred in the element.
    std::optional<std::string> text;
    std::optional<std::string> symbol;

    bool operator==(const OverlayElement&) const = default;

    static constexpr double kEmptyTextPoints = 14;   // medium weight, white at 0.7
    static constexpr double kEmptyTextOpacity = 0.7;
    static constexpr double kEmptyShadowOpacity = 0.5;
    static constexpr double kSymbolPoints = 30;
};

struct OverlayScene {
    double radius = ZoneOverlay::kCornerRadius;
    std::vector<OverlayElement> elements;

    // Nothing without content or display. `dropTarget` replaces the drop target's frame
    // (screen coordinates) while it springs to its cells.
    static OverlayScene build(const std::optional<ZoneOverlay::Content>& content, const std::optional<Display>& display,
                              double radius, const std::optional<Rect>& dropTarget = std::nullopt);

    // A rectangle in screen coordinates placed in a panel over the display's frame.
    static Rect toPanel(const Rect& r, const Rect& displayFrame) {
        return {r.minX() - displayFrame.minX(), displayFrame.maxY() - r.maxY(), r.width(), r.height()};
    }
    // A cell's size: the column's percentage and " %", with " × ", the row's and " %" when
    // the grid has more than one row.
    static std::string cellSizeText(const GridSpec& spec, int64_t col, int64_t row);
};

} // namespace qb
