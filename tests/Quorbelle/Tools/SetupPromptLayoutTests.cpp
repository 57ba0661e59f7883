// The setup prompt's parts: the capsule row, the symbol, the two lines of text and the
// buttons from the right, "Saved Layout" only with a saved layout; clicks find their button.
#include "Quorbelle/Tools/SetupPromptLayout.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Answer = SetupPromptLayout::Answer;

// 7 points per character at any size.
double sevenPoints(const std::string& text, double, bool) { return 7.0 * double(text.size()); }

TEST(SetupPromptLayoutTests, ButtonsFillTheRowFromTheRightAndTheTextTakesTheRest) {
    // With three buttons "Where should the windows go?" (196 points) needs a panel of 592.
    struct Case {
        bool hasLayout;
        std::vector<std::string> titles;
        std::vector<Rect> frames;
        double textWidth;
        double panelWidth;
    } cases[] = {
        {true,
         {"Saved Layout", "Restore Last", "Ignore"},
         {Rect(274, 36, 104, 24), Rect(392, 36, 104, 24), Rect(510, 36, 62, 24)},
         274 - 14 - 64,
         592},
        {false, {"Restore Last", "Ignore"}, {Rect(320, 36, 104, 24), Rect(438, 36, 62, 24)}, 320 - 14 - 64, 520},
    };
    for (const auto& c : cases) {
        auto l = SetupPromptLayout::make(c.hasLayout, sevenPoints);
        EXPECT_EQ(l.size, (Size{c.panelWidth, 96}));
        EXPECT_EQ(l.capsule, Rect(0, 8, c.panelWidth, 80));
        EXPECT_EQ(l.symbol, Rect(20, 36, 30, 24));
        std::vector<std::string> titles;
        std::vector<Rect> frames;
        for (const auto& b : l.buttons) {
            titles.push_back(b.title);
            frames.push_back(b.frame);
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(l.buttons.front().prominent, c.hasLayout);
        EXPECT_FALSE(l.buttons.back().prominent);
        EXPECT_EQ(l.title.x(), 64);
        EXPECT_EQ(l.title.width(), c.textWidth);
        EXPECT_EQ(l.subtitle.x(), 64);
        EXPECT_LT(l.title.maxY(), l.subtitle.y());
        EXPECT_NEAR((l.title.minY() + l.subtitle.maxY()) / 2, 48, 0.5);
    }
}

TEST(SetupPromptLayoutTests, AClickFindsItsButton) {
    auto l = SetupPromptLayout::make(true, sevenPoints);
    EXPECT_EQ(l.answerAt({300, 48}), Answer::apply);
    EXPECT_EQ(l.answerAt({392, 36}), Answer::restore);
    EXPECT_EQ(l.answerAt({571, 59}), Answer::ignore);
    EXPECT_EQ(l.answerAt({385, 48}), std::nullopt);  // between two buttons
    EXPECT_EQ(l.answerAt({100, 48}), std::nullopt);  // the text
    EXPECT_EQ(SetupPromptLayout::make(false, sevenPoints).answerAt({250, 48}), std::nullopt);
}

// The panel is as wide as its texts need on one line, within the width it may take; past
// that the texts wrap at spaces and the panel grows taller. Nothing is cut.
TEST(SetupPromptLayoutTests, ThePanelGrowsForItsTextsWithinTheWidthAllowed) {
    const std::string longTitle = "Built-in Retina Display + Studio 27 + Sidecar connected";  // 55 × 7 = 385
    const struct Case {
        bool hasLayout;
        std::string title;
        double maxWidth;
        Size size;
        size_t titleLines, subtitleLines;
    } cases[] = {
        {false, "Desk connected", 1000, {520, 96}, 1, 1},
        // 40 + 30 + 14 + (104 + 62 + 2 × 14) + 385 = 663, made even.
        {false, longTitle, 1000, {664, 96}, 1, 1},
        {true, longTitle, 1000, {782, 96}, 1, 1},
        // Never narrower than the usual panel: 124 points of text there, four lines of
        // title and two of subtitle, 4 × 17 + 2 + 2 × 16 high with 12 above and below.
        {true, longTitle, 300, {520, 102 + 24 + 16}, 4, 2},
        // Room for the text on two lines, which fit the usual height.
        {false, longTitle, 520, {520, 96}, 2, 1},
    };
    for (const auto& c : cases) {
        auto l = SetupPromptLayout::make(c.hasLayout, sevenPoints, c.title, c.maxWidth);
        EXPECT_EQ(l.size, c.size) << c.title << " in " << c.maxWidth;
        EXPECT_EQ(l.titleLines.size(), c.titleLines) << c.title << " in " << c.maxWidth;
        EXPECT_EQ(l.subtitleLines.size(), c.subtitleLines) << c.title << " in " << c.maxWidth;
        std::string joined;
        for (const auto& line : l.titleLines) {
            EXPECT_LE(sevenPoints(line, 13, true), l.title.width()) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, c.title);
        EXPECT_EQ(l.capsule.height(), c.size.height - 16);
        EXPECT_GE(l.title.minY(), l.capsule.minY());
        EXPECT_LE(l.subtitle.maxY(), l.capsule.maxY());
        EXPECT_EQ(l.buttons.back().frame.maxX(), c.size.width - 20);
    }
}

} // namespace
} // namespace qb
