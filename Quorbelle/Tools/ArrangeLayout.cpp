#include "Quorbelle/Tools/ArrangeLayout.h"

#include <algorithm>

namespace qb::ArrangeLayout {

Rect header() { return {kPadding, kPadding, kWidth - 2 * kPadding, kHeaderHeight}; }

std::vector<Card> cards(int suggestionCount) {
    const int n = std::max(0, suggestionCount);
    const double top = kPadding + kHeaderHeight + kRowSpacing;
    const double row = kWidth - 2 * kPadding;
    // The keep-as-is card takes at most 150; the suggestion cards share what is left.
    const double spacing = kCardSpacing * n;
    const double keepWidth = std::min(kKeepMaxWidth, row - spacing);
    const double cardWidth = n > 0 ? (row - spacing - keepWidth) / n : 0;
    std::vector<Card> out;
    double x = kPadding;
    auto place = [&](int index, double width) {
        Card c;
        c.index = index;
        c.frame = Rect(x, top, width, kCardHeight);
        const double inner = width - 2 * kCardPadding;
        c.content = Rect(x + kCardPadding, top + kCardPadding, inner, kContentHeight);
        c.titleRow = Rect(c.content.x(), c.content.maxY() + kCardInnerSpacing, inner, kTitleRowHeight);
        c.subtitle = Rect(c.content.x(), c.titleRow.maxY() + kCardInnerSpacing, inner, kSubtitleHeight);
        out.push_back(c);
        x += width + kCardSpacing;
    };
    for (int i = 0; i < n; ++i) place(i, cardWidth);
    place(-1, keepWidth);
    return out;
}

Rect message() {
    return {kPadding, kPadding + kHeaderHeight + kRowSpacing + kCardHeight + kRowSpacing, kWidth - 2 * kPadding,
            kMessageHeight};
}

std::optional<int> cardAt(Point inPanel, int suggestionCount, double scale) {
    if (scale <= 0) return std::nullopt;
    const Point p{inPanel.x / scale, inPanel.y / scale};
    for (const auto& c : cards(suggestionCount))
        if (c.frame.contains(p)) return c.index;
    return std::nullopt;
}

Rect miniature(const Rect& offered, double aspect) {
    if (aspect <= 0) return {offered.midX(), offered.midY(), 0, 0};
    const double w = std::min(offered.height() * aspect, offered.width());
    const double h = w / aspect;
    return {offered.minX() + (offered.width() - w) / 2, offered.minY() + (offered.height() - h) / 2, w, h};
}

std::vector<std::optional<int>> owners(const LayoutSuggester::Suggestion& suggestion) {
    std::vector<std::optional<int>> out(suggestion.pieces.size());
    for (const auto& [window, piece] : suggestion.assignment)
        if (piece >= 0 && size_t(piece) < out.size()) out[size_t(piece)] = window;
    return out;
}

std::vector<Tile> tiles(const LayoutSuggester::Suggestion& suggestion, Size miniature) {
    GridSpec grid = suggestion.grid;
    grid.gap = kTileGap;
    grid.margin = kTileMargin;
    const Rect area(0, 0, miniature.width, miniature.height);
    const auto owner = owners(suggestion);
    std::vector<Tile> out;
    for (size_t p = 0; p < suggestion.pieces.size(); ++p) {
        const Rect f = GridLayout::frame(suggestion.pieces[p], grid, area);
        // Bottom-left origin in the grid's layout; the panel draws top-down.
        out.push_back({int(p), Rect(f.minX(), miniature.height - f.maxY(), f.width(), f.height()), owner[p]});
    }
    return out;
}

double iconSide(double tileWidth) { return std::min(0.6 * tileWidth, kMaxIconSide); }

bool showsName(double tileWidth) { return tileWidth > kNameMinTileWidth; }

} // namespace qb::ArrangeLayout
