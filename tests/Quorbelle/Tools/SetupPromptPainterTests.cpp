// The setup prompt drawn by the program's painters: a capsule on a clear panel, the symbol
// in the accent colour, and the "Saved Layout" button filled with it only when offered.
#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Quorbelle/Tools/SetupPromptView.h"
#include "Quorbelle/UI/PanelPainters.h"
#include "Support/QtApp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace qb {
namespace {

class SetupPromptPainterTests : public ::testing::Test {
protected:
    // The prompt drawn at the size its layout asks for, as the controller gives its panel.
    QImage render(bool hasLayout, const std::string& title = "Desk connected") {
        state.title = title;
        state.hasLayout = hasLayout;
        auto view = std::make_shared<SetupPromptView>(state);
        auto panel = host->makePanel(SetupsController::panelSpec());
        panel->setContent(view);
        const Size size = view->layout().size;
        panel->setFrame(Rect(0, 0, size.width, size.height));
        return host->render(static_cast<const BasicPanel&>(*panel)).convertToFormat(QImage::Format_ARGB32);
    }
    // The rightmost x in the rectangle with a pixel darker than the level.
    static int inkRight(const QImage& image, const Rect& r, int level) {
        for (int x = int(r.maxX()) - 1; x >= int(r.minX()); --x)
            for (int y = int(r.minY()); y < int(r.maxY()); ++y)
                if (qAlpha(image.pixel(x, y)) > 200 && qGray(image.pixel(x, y)) < level) return x;
        return -1;
    }
    static bool isAccent(QRgb c) {
        return std::abs(qRed(c) - 0) <= 8 && std::abs(qGreen(c) - 122) <= 8 && std::abs(qBlue(c) - 255) <= 8;
    }
    static int accentPixels(const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += isAccent(image.pixel(x, y));
        return n;
    }

    QApplication& app = test::ensureQtApp();
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<QtPanelHost> host = std::make_shared<QtPanelHost>(
        loop, std::make_shared<SimDisplays>(), std::make_shared<SimUIPreferences>());
    SetupPromptState state;

    SetupPromptPainterTests() { installPanelPainters(*host); }
};

TEST_F(SetupPromptPainterTests, TheCapsuleTheSymbolAndTheProminentButtonInTheAccentColour) {
    QImage withLayout = render(true);
    const Size size = SetupPromptView(state).layout().size;
    ASSERT_EQ(withLayout.size(), QSize(int(size.width), int(size.height)));
    EXPECT_GE(size.width, 520);
    // Outside the capsule the panel is clear; inside it a light material.
    EXPECT_EQ(qAlpha(withLayout.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(withLayout.pixel(260, 4)), 0);
    EXPECT_GT(qAlpha(withLayout.pixel(260, 20)), 200);
    EXPECT_GT(qGray(withLayout.pixel(260, 20)), 200);
    // The symbol is drawn in the accent colour.
    auto layout = SetupPromptLayout::make(true, SetupPromptView::textWidth);
    const Rect s = layout.symbol;
    EXPECT_GT(accentPixels(withLayout, QRect(int(s.x()), int(s.y()), int(s.width()), int(s.height()))), 20);
    // "Saved Layout" is filled with it; without a saved layout no button is.
    const Rect b = layout.buttons[0].frame;
    QRect button(int(b.x()) + 2, int(b.y()) + 2, int(b.width()) - 4, int(b.height()) - 4);
    EXPECT_GT(accentPixels(withLayout, button), int(button.width() * button.height() / 3));
    QImage without = render(false);
    auto plain = SetupPromptLayout::make(false, SetupPromptView::textWidth);
    int accentInButtons = 0;
    for (const auto& other : plain.buttons)
        accentInButtons += accentPixels(without, QRect(int(other.frame.x()), int(other.frame.y()),
                                                       int(other.frame.width()), int(other.frame.height())));
    EXPECT_EQ(accentInButtons, 0);
}

// A long setup name and the question are drawn whole, up to their last letter, with no
// ellipsis: the prompt is as wide as they need.
// Nothing behind the prompt shows through its capsule: window edges never cross its texts.
TEST_F(SetupPromptPainterTests, TheCapsuleLetsNothingThroughBehindItsTexts) {
    for (bool hasLayout : {true, false}) {
        const QImage image = render(hasLayout, "Built-in Retina Display + Studio 27 connected");
        const auto layout = SetupPromptView(state).layout();
        int seeThrough = 0;
        for (const Rect& r : {layout.title, layout.subtitle})
            for (int y = int(r.minY()); y < int(r.maxY()); ++y)
                for (int x = int(r.minX()); x < int(r.maxX()); ++x) seeThrough += qAlpha(image.pixel(x, y)) < 255;
        EXPECT_EQ(seeThrough, 0) << hasLayout;
    }
}

TEST_F(SetupPromptPainterTests, LongTitlesAndTheQuestionAreDrawnWhole) {
    const std::string title = "Built-in Retina Display + Studio 27 + Studio 27 (2) connected";
    const QImage image = render(true, title);
    const auto layout = SetupPromptView(state).layout();
    ASSERT_EQ(layout.titleLines, std::vector<std::string>{title});
    const double titleEnd = layout.title.minX() + SetupPromptView::textWidth(title, SetupPromptLayout::kTitleSize, true);
    EXPECT_NEAR(inkRight(image, layout.title, 128), titleEnd, 3);
    const double subtitleEnd = layout.subtitle.minX() + SetupPromptView::textWidth(SetupPromptLayout::kSubtitle,
                                                                                   SetupPromptLayout::kSubtitleSize, false);
    EXPECT_NEAR(inkRight(image, layout.subtitle, 200), subtitleEnd, 3);
}

} // namespace
} // namespace qb
