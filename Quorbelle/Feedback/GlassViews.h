#pragma once
// The program's look, worked out without drawing: a lit zone edge as a stack of layered
// glows and lines, a quiet outline for zones that are not lit, the glass background of
// panels and labels, a label on glass and a ring. Each is a plain description that the Qt
// painters (Quorbelle/UI/Feedback/GlassPainter) draw; tests read the description.
#include "Platform/Types.h"
#include "Quorbelle/Feedback/HighlightSettings.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// While set, glass backgrounds draw their plain fallback (the radial menu sets it while it
// renders itself into an image). One flag for the process.
inline std::atomic<bool> solidGlass{false};

// One layer of an edge. Widths, blurs and offsets are in points; the offset moves x to the
// right and y downward. Colour and opacity are separate: the layer is drawn in `color` at
// `opacity`.
struct EdgeLayer {
    enum class Kind {
        fill,     // the shape filled
        border,   // the shape inset by width / 2, stroked: it lies inside the shape
        outline,  // the shape stroked on its edge
    };
    int layer = 0;  // its row in the look's table (the two fringes share one)
    Kind kind = Kind::fill;
    Color color;
    double opacity = 1;
    double width = 0;
    double blur = 0;          // Gaussian blur radius; 0 none
    bool clipped = false;     // clipped to the shape
    bool plusLighter = false; // adds its colour to the layers below it
    Point offset;
    double dash = 0;          // dashed this long on and off; 0 solid
    // A soft shadow under the stroke: black at this opacity with this radius; 0 none.
    double shadowOpacity = 0;
    double shadowRadius = 0;

    bool operator==(const EdgeLayer&) const = default;
};

// What an edge draws, bottom layer first. A grouped stack is composited on its own before
// it goes over what lies below, so its plus-lighter layers only add to its lower layers.
struct EdgeDrawing {
    bool grouped = false;
    std::vector<EdgeLayer> layers;
    bool operator==(const EdgeDrawing&) const = default;
};

// The size of a device pixel in points on a display of this scale (pixels per point).
inline double devicePixel(double displayScale) { return 1 / std::max(1.0, displayScale); }

// A lit zone edge. `glow` is the glow size the caller asks for (40 for zones, 20 for cells);
// `fill` the fill strength (0.08 to 0.14).
struct GlassEdgeHighlight {
    double cornerRadius = 12;
    double glow = 40;
    double fill = 0.1;

    // Solid drawing under Reduce Transparency or with the solid style.
    static bool drawsSolid(const HighlightSettings::Values& v, bool reduceTransparency) {
        return reduceTransparency || v.style == HighlightSettings::Style::solid;
    }
    EdgeDrawing drawing(const HighlightSettings::Values& v, Color color, bool reduceTransparency,
                        double displayScale) const {
        return layers(v, color, glow, fill, reduceTransparency, displayScale);
    }
    // The layers of the look for these values and colour.
    static EdgeDrawing layers(const HighlightSettings::Values& v, Color color, double glow, double fill,
                              bool reduceTransparency, double displayScale);
};

// The outline of a zone that is not lit: white at `opacity`, `linePixels` device pixels
// wide, dashed 5 on 5 off when `dashed`, with a faint shadow. Style, strengths, colour and
// Reduce Transparency do not change it.
struct QuietEdge {
    double cornerRadius = 12;
    bool dashed = false;
    double opacity = 0.55;

    EdgeDrawing drawing(int64_t linePixels, double displayScale) const;
};

// The glass background of a shape. Without the platform's glass effect it always takes the
// material path: a translucent material over the tint at 0.55; or the plain fallback under
// Reduce Transparency and while `solidGlass` is set.
struct LiquidGlass {
    std::optional<Color> tint;
    bool interactive = false;

    static constexpr double kTintOpacity = 0.55;
    enum class Path { material, plain };
    static Path path(bool reduceTransparency) {
        return reduceTransparency || solidGlass.load() ? Path::plain : Path::material;
    }
};

// Texts on glass: an optional symbol, an optional title, the subtitle and an optional note,
// centred in a column, white with a shadow, on a rounded glass of radius 16 tinted black at
// 0.25.
struct GlassLabel {
    std::optional<std::string> title;
    std::string subtitle;
    std::optional<std::string> note;
    std::optional<std::string> symbol;  // a name from the symbol catalogue
    bool big = false;

    static constexpr double kSpacing = 3;
    static constexpr double kPaddingX = 16, kPaddingY = 9;
    static constexpr double kCornerRadius = 16;
    static constexpr Color kTint{0, 0, 0, 0.25};
    static constexpr double kNoteOpacity = 0.75;
    static constexpr double kShadowOpacity = 0.4, kShadowRadius = 2;

    double symbolPoints() const { return big ? 26 : 18; }  // semibold
    double titlePoints() const { return big ? 34 : 22; }   // semibold, rounded
    double subtitlePoints() const { return big ? 15 : 13; } // medium
    static constexpr double kNotePoints = 12;
    // The lines shown, top to bottom: "symbol", "title", "subtitle", "note".
    std::vector<std::string> rows() const;

    bool operator==(const GlassLabel&) const = default;
};

// A ring: the ellipse in a rectangle less the ellipse in that rectangle inset by the
// thickness, filled even-odd. Insetting the shape gives it back unchanged.
struct RingShape {
    double thickness = 1;
    struct Ellipses {
        Rect outer, inner;
    };
    Ellipses in(const Rect& r) const { return {r, r.insetBy(thickness, thickness)}; }
    RingShape inset(double) const { return *this; }
};

} // namespace qb
