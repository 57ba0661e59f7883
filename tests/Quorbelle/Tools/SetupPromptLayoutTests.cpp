// The setup prompt's parts: the capsule row, the symbol, the two lines of text and the
// buttons from the right, "Saved Layout" only with a saved layout; clicks find their button.
#include "Quorbelle/Tools/SetupPromptLayout.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Answer = SetupPromptLayout::Answer;

// 7 points per character at any size.
double sevenPoints(const std::string& text, double) { return 7.0 * double(text.size()); }

TEST(SetupPromptLayoutTests, ButtonsFillTheRowFromTheRightAndTheTextTakesTheRest) {
    struct Case {
        bool hasLayout;
        std::vector<std::string> titles;
        std::vector<Rect> frames;
        double textWidth;
    } cases[] = {
        {true,
         {"Saved Layout", "Restore Last", "Ignore"},
         {Rect(202, 36, 104, 24), Rect(320, 36, 104, 24), Rect(438, 36, 62, 24)},
         202 - 14 - 64},
        {false, {"Restore Last", "Ignore"}, {Rect(320, 36, 104, 24), Rect(438, 36, 62, 24)}, 320 - 14 - 64},
    };
    for (const auto& c : cases) {
        auto l = SetupPromptLayout::make(c.hasLayout, sevenPoints);
        EXPECT_EQ(l.capsule, Rect(0, 8, 520, 80));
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
    EXPECT_EQ(l.answerAt({250, 48}), Answer::apply);
    EXPECT_EQ(l.answerAt({320, 36}), Answer::restore);
    EXPECT_EQ(l.answerAt({499, 59}), Answer::ignore);
    EXPECT_EQ(l.answerAt({313, 48}), std::nullopt);  // between two buttons
    EXPECT_EQ(l.answerAt({100, 48}), std::nullopt);  // the text
    EXPECT_EQ(SetupPromptLayout::make(false, sevenPoints).answerAt({250, 48}), std::nullopt);
}

} // namespace
} // namespace qb
