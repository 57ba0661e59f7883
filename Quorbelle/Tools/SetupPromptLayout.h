#pragma once
// Where the parts of the setup prompt go, worked out without drawing: a capsule row across
// the panel with the display symbol, the title over "Where should the windows go?", and the
// buttons at the right ("Saved Layout" only when the setup has a saved layout). Panel
// coordinates: points from the panel's top-left corner, y down.
#include "Platform/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct SetupPromptLayout {
    enum class Answer { apply, restore, ignore };
    struct Button {
        Answer answer = Answer::ignore;
        std::string title;
        bool prominent = false;
        Rect frame;
    };

    static constexpr double kPanelWidth = 520, kPanelHeight = 96;
    static constexpr double kRowHeight = 80;
    static constexpr double kSidePadding = 20;
    static constexpr double kSpacing = 14;
    static constexpr double kSymbolSize = 24;
    static constexpr double kTitleSize = 13, kSubtitleSize = 12, kButtonTextSize = 13;
    static constexpr double kLineGap = 2;
    static constexpr double kButtonHeight = 24, kButtonPadding = 10;
    static constexpr const char* kSymbol = "display.2";
    static constexpr const char* kSubtitle = "Where should the windows go?";

    // The width of a text at a font size, in points.
    using TextWidth = std::function<double(const std::string& text, double size)>;

    Rect capsule;
    Rect symbol;
    Rect title;
    Rect subtitle;
    std::vector<Button> buttons;  // left to right

    static SetupPromptLayout make(bool hasLayout, const TextWidth& width);
    // The button under the point, if any.
    std::optional<Answer> answerAt(Point p) const;
};

} // namespace qb
