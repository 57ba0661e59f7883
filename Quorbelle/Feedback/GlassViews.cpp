#include "Quorbelle/Feedback/GlassViews.h"

#include <algorithm>

namespace qb {

namespace {
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kCyan{0.45, 0.9, 1.0, 1};
constexpr Color kPink{1.0, 0.55, 0.8, 1};

EdgeLayer layer(int row, EdgeLayer::Kind kind, Color color, double opacity, double width = 0, double blur = 0,
                bool clipped = false, bool plusLighter = false, Point offset = {}) {
    EdgeLayer l;
    l.layer = row;
    l.kind = kind;
    l.color = color;
    l.opacity = opacity;
    l.width = width;
    l.blur = blur;
    l.clipped = clipped;
    l.plusLighter = plusLighter;
    l.offset = offset;
    return l;
}
} // namespace

EdgeDrawing GlassEdgeHighlight::layers(const HighlightSettings::Values& v, Color c, double glow, double fill,
                                       bool reduceTransparency, double displayScale) {
    using K = EdgeLayer::Kind;
    const double px = devicePixel(displayScale);
    const double line = double(v.linePixels) * px;
    EdgeDrawing d;
    if (drawsSolid(v, reduceTransparency)) {
        d.layers = {
            layer(1, K::fill, c, reduceTransparency ? std::max(0.2, fill) : 0.16),
            layer(2, K::border, c, 1, std::max(line, 2 * px) + (reduceTransparency ? 1 : 0)),
            layer(3, K::outline, kBlack, 0.22, px),
        };
        return d;
    }
    const double g = glow * v.depth;
    const double burn = v.burn;
    d.grouped = true;
    d.layers.push_back(layer(1, K::fill, c, fill * 0.4));
    d.layers.push_back(layer(2, K::border, c, 0.16 * burn, 2.4 * g, 1.9 * g, true));
    d.layers.push_back(layer(3, K::border, c, 0.24 * burn, 1.2 * g, 1.15 * g, true));
    d.layers.push_back(layer(4, K::border, c, std::min(0.7 * burn, 1.0), 0.32 * g, 0.28 * g, true, true));
    if (v.bloom) d.layers.push_back(layer(5, K::outline, c, std::min(0.5 * burn, 1.0), 3, 4, false, true));
    d.layers.push_back(layer(6, K::border, kWhite, std::min(0.7 * burn, 1.0), 2.5, 1.6, true, true));
    if (v.fringe > 0) {
        d.layers.push_back(layer(7, K::border, kCyan, 0.85 * v.fringe, px, 0, false, true, {-0.75, -0.55}));
        d.layers.push_back(layer(7, K::border, kPink, 0.75 * v.fringe, px, 0, false, true, {0.75, 0.55}));
    }
    d.layers.push_back(layer(8, K::border, c, 1, 2 * px + line));
    d.layers.push_back(layer(9, K::border, kWhite, 1, line));
    d.layers.push_back(layer(10, K::outline, kBlack, 0.22, px));
    return d;
}

EdgeDrawing QuietEdge::drawing(int64_t linePixels, double displayScale) const {
    EdgeLayer l = layer(1, EdgeLayer::Kind::border, kWhite, opacity, double(linePixels) * devicePixel(displayScale));
    l.dash = dashed ? 5 : 0;
    l.shadowOpacity = 0.4;
    l.shadowRadius = 0.5;
    return EdgeDrawing{false, {l}};
}

std::vector<std::string> GlassLabel::rows() const {
    std::vector<std::string> out;
    if (symbol) out.push_back("symbol");
    if (title) out.push_back("title");
    out.push_back("subtitle");
    if (note) out.push_back("note");
    return out;
}

} // namespace qb
