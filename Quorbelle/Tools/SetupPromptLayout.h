#pragma once
// Where the parts of the setup prompt go, worked out without drawing: a capsule row across
// the panel with the display symbol, the title over "Where should the windows go?", and the
// buttons at the right ("Saved Layout" only when the setup has a saved layout). Panel
// coordinates: points from the panel's top-left corner, y down.
//
// The panel is 520 × 96 points where its texts fit; a longer title (a setup of several
// monitors) widens it up to the width it may take, and past that the texts wrap onto more
// lines and the panel grows taller. No text is ever cut short.
#include "Platform/Types.h"

#include <functional>
#include <limits>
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
    // Above and below the text where it makes the row taller than its usual height.
    static constexpr double kTextPadding = 12;
    static constexpr const char* kSymbol = "display.2";
    static constexpr const char* kSubtitle = "Where should the windows go?";

    // The width of a text at a font size (bold or not), in points.
    using TextWidth = std::function<double(const std::string& text, double size, bool bold)>;

    Size size{kPanelWidth, kPanelHeight};  // the panel's
    Rect capsule;
    Rect symbol;
    Rect title;     // all its lines
    Rect subtitle;  // all its lines
    std::vector<std::string> titleLines;
    std::vector<std::string> subtitleLines;
    std::vector<Button> buttons;  // left to right

    static double titleLineHeight();
    static double subtitleLineHeight();

    // `maxWidth`: the widest the panel may be (its display's).
    static SetupPromptLayout make(bool hasLayout, const TextWidth& width, const std::string& title = {},
                                  double maxWidth = std::numeric_limits<double>::infinity());
    // The button under the point, if any.
    std::optional<Answer> answerAt(Point p) const;
    // The text broken at spaces into lines no wider than `available` (a word wider than that
    // has a line of its own).
    static std::vector<std::string> wrap(const std::string& text, double available, double size, bool bold,
                                         const TextWidth& width);
};

} // namespace qb
