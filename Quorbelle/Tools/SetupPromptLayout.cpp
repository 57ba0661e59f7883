#include "Quorbelle/Tools/SetupPromptLayout.h"

#include <algorithm>
#include <cmath>

namespace qb {

SetupPromptLayout SetupPromptLayout::make(bool hasLayout, const TextWidth& width) {
    SetupPromptLayout l;
    l.capsule = Rect(0, (kPanelHeight - kRowHeight) / 2, kPanelWidth, kRowHeight);
    const double middle = l.capsule.midY();
    const double left = kSidePadding, right = kPanelWidth - kSidePadding;

    // The buttons from the right edge inwards, so the text column takes what is left.
    std::vector<Button> buttons;
    if (hasLayout) buttons.push_back({Answer::apply, "Saved Layout", true, {}});
    buttons.push_back({Answer::restore, "Restore Last", false, {}});
    buttons.push_back({Answer::ignore, "Ignore", false, {}});
    double x = right;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        double w = std::ceil(width(it->title, kButtonTextSize)) + 2 * kButtonPadding;
        x -= w;
        it->frame = Rect(x, middle - kButtonHeight / 2, w, kButtonHeight);
        x -= kSpacing;
    }
    l.buttons = std::move(buttons);

    l.symbol = Rect(left, middle - kSymbolSize / 2, kSymbolSize * 1.25, kSymbolSize);
    const double textLeft = l.symbol.maxX() + kSpacing;
    // A flexible spacer sits between the text and the buttons; the text never runs under them.
    const double textWidth = std::max(0.0, x - textLeft);
    const double titleHeight = std::ceil(kTitleSize * 1.3), subtitleHeight = std::ceil(kSubtitleSize * 1.3);
    const double top = middle - (titleHeight + kLineGap + subtitleHeight) / 2;
    l.title = Rect(textLeft, top, textWidth, titleHeight);
    l.subtitle = Rect(textLeft, top + titleHeight + kLineGap, textWidth, subtitleHeight);
    return l;
}

std::optional<SetupPromptLayout::Answer> SetupPromptLayout::answerAt(Point p) const {
    for (const auto& b : buttons)
        if (b.frame.contains(p)) return b.answer;
    return std::nullopt;
}

} // namespace qb
