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
    QImage render(bool hasLayout) {
        state.title = "Desk connected";
        state.hasLayout = hasLayout;
        auto panel = host->makePanel(SetupsController::panelSpec());
        panel->setContent(std::make_shared<SetupPromptView>(state));
        panel->setFrame(Rect(0, 0, 520, 96));
        return host->render(static_cast<const BasicPanel&>(*panel)).convertToFormat(QImage::Format_ARGB32);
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
    ASSERT_EQ(withLayout.size(), QSize(520, 96));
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

} // namespace
} // namespace qb
