#include "Quorbelle/Tools/SetupPromptLayout.h"

#include <algorithm>
#include <cmath>

namespace qb {

double SetupPromptLayout::titleLineHeight() { return std::ceil(kTitleSize * 1.3); }
double SetupPromptLayout::subtitleLineHeight() { return std::ceil(kSubtitleSize * 1.3); }

std::vector<std::string> SetupPromptLayout::wrap(const std::string& text, double available, double size, bool bold,
                                                 const TextWidth& width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (line.empty() || std::ceil(width(longer, size, bold)) <= available) {
            line = longer;
        } else {
            lines.push_back(line);
            line = word;
        }
        start = end + 1;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

SetupPromptLayout SetupPromptLayout::make(bool hasLayout, const TextWidth& width, const std::string& title,
                                          double maxWidth) {
    SetupPromptLayout l;
    std::vector<Button> buttons;
    if (hasLayout) buttons.push_back({Answer::apply, "Saved Layout", true, {}});
    buttons.push_back({Answer::restore, "Restore Last", false, {}});
    buttons.push_back({Answer::ignore, "Ignore", false, {}});
    double buttonsWidth = 0;
    for (auto& b : buttons) {
        b.frame.size.width = std::ceil(width(b.title, kButtonTextSize, false)) + 2 * kButtonPadding;
        buttonsWidth += b.frame.width() + kSpacing;  // with the space before it
    }

    // As wide as the texts on one line need, within the width allowed.
    const double symbolWidth = kSymbolSize * 1.25;
    const double fixed = 2 * kSidePadding + symbolWidth + kSpacing + buttonsWidth;
    const double titleWidth = std::ceil(width(title, kTitleSize, true));
    const double subtitleWidth = std::ceil(width(kSubtitle, kSubtitleSize, false));
    const double widest = std::max(kPanelWidth, maxWidth);
    // Whole points, and even, so that the panel centres on whole points.
    const double panelWidth =
        std::clamp(2 * std::ceil((fixed + std::max(titleWidth, subtitleWidth)) / 2), kPanelWidth, std::floor(widest));
    const double textWidth = std::max(0.0, panelWidth - fixed);

    l.titleLines = wrap(title, textWidth, kTitleSize, true, width);
    l.subtitleLines = wrap(kSubtitle, textWidth, kSubtitleSize, false, width);
    const double titleHeight = titleLineHeight() * double(l.titleLines.size());
    const double subtitleHeight = subtitleLineHeight() * double(l.subtitleLines.size());
    const double textHeight = titleHeight + kLineGap + subtitleHeight;
    const double rowHeight = std::max(kRowHeight, textHeight + 2 * kTextPadding);
    l.size = Size{panelWidth, rowHeight + (kPanelHeight - kRowHeight)};

    l.capsule = Rect(0, (l.size.height - rowHeight) / 2, panelWidth, rowHeight);
    const double middle = l.capsule.midY();
    const double left = kSidePadding, right = panelWidth - kSidePadding;
    // The buttons from the right edge inwards, so the text column takes what is left.
    double x = right;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const double w = it->frame.width();
        x -= w;
        it->frame = Rect(x, middle - kButtonHeight / 2, w, kButtonHeight);
        x -= kSpacing;
    }
    l.buttons = std::move(buttons);

    l.symbol = Rect(left, middle - kSymbolSize / 2, symbolWidth, kSymbolSize);
    const double textLeft = l.symbol.maxX() + kSpacing;
    // A flexible spacer sits between the text and the buttons; the text never runs under them.
    const double column = std::max(0.0, x - textLeft);
    const double top = middle - textHeight / 2;
    l.title = Rect(textLeft, top, column, titleHeight);
    l.subtitle = Rect(textLeft, top + titleHeight + kLineGap, column, subtitleHeight);
    return l;
}

std::optional<SetupPromptLayout::Answer> SetupPromptLayout::answerAt(Point p) const {
    for (const auto& b : buttons)
        if (b.frame.contains(p)) return b.answer;
    return std::nullopt;
}

} // namespace qb
