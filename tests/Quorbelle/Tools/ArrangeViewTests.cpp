#include "Quorbelle/Tools/ArrangeLayout.h"
#include "Quorbelle/Tools/ArrangeState.h"
#include "Quorbelle/UI/Tools/ArrangeView.h"
#include "Platform/Qt/RetainedCanvas.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Support/PanelPictures.h"
#include "Support/QtApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qb {
namespace {

namespace L = ArrangeLayout;

const Color kAccent{0.0, 0.478, 1.0, 1.0};

LayoutSuggester::Suggestion thirdsWithAnEmptyPiece() {
    LayoutSuggester::Suggestion s;
    s.grid.name = "Thirds";
    s.grid.columns = {1, 1, 1};
    s.grid.rows = {1};
    s.pieces = {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}};
    s.assignment = {{0, 1}, {1, 0}};
    s.frames = {{0, Rect()}, {1, Rect()}};
    return s;
}

QImage render(const ArrangeState& state, bool reduceMotion = false, bool reduceTransparency = false) {
    const double s = state.scale;
    QImage image(int(std::lround(960 * s)), int(std::lround(400 * s)), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(58, 84, 128));  // the simulated wallpaper behind the clear panel
    QPainter p(&image);
    PanelEnvironment env;
    env.accent = kAccent;
    env.reduceMotion = reduceMotion;
    env.reduceTransparency = reduceTransparency;
    paintArrangePanel(p, state, env, QSizeF(image.width(), image.height()));
    p.end();
    if (const char* dir = std::getenv("QB_ARRANGE_PNG")) image.save(QString(dir) + "/arrange-view.png");
    return image;
}

// How much bluer than red the rectangle is on average (the accent is a blue).
double blueness(const QImage& image, QRectF r) {
    double sum = 0;
    int all = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x, ++all) {
            QColor c = image.pixelColor(x, y);
            sum += c.blue() - c.red();
        }
    return all ? sum / all : 0;
}

class ArrangeViewTests : public ::testing::Test {
protected:
    QApplication& app = test::ensureQtApp();
};

// The selected card is tinted with the accent, the others are not; occupied tiles are
// tinted, an empty piece is only outlined.
TEST_F(ArrangeViewTests, TheSelectedCardIsTintedAndOccupiedTilesCarryTheAccent) {
    ArrangeState state;
    state.suggestions = {thirdsWithAnEmptyPiece(), test::halvesSuggestion()};
    state.selected = 1;
    state.total = 3;
    state.title = "Arrange windows on Studio 27";
    state.icons = {IconReference{IconReference::Kind::generated, "Notes", "com.example.notes"}, std::nullopt};
    state.names = {"Notes", "Mail"};
    state.aspect = 16.0 / 9.0;
    const QImage image = render(state, /*reduceMotion=*/true);
    const auto cards = L::cards(2);
    // The card's bare glass under its subtitle: tinted on the selected card only.
    auto bottomStrip = [](const L::Card& c) {
        return QRectF(c.frame.x() + 24, c.frame.maxY() - 9, c.frame.width() - 48, 4);
    };
    EXPECT_GT(blueness(image, bottomStrip(cards[1])), blueness(image, bottomStrip(cards[0])) + 15);
    EXPECT_NEAR(blueness(image, bottomStrip(cards[2])), blueness(image, bottomStrip(cards[0])), 3);  // keep as is

    // The miniature of the first card: the empty right third shows the background only.
    const Rect m = L::miniature(cards[0].content, state.aspect);
    const auto tiles = L::tiles(state.suggestions->at(0), m.size);
    auto inside = [&](const L::Tile& t) {
        return QRectF(m.x() + t.frame.x() + 4, m.y() + t.frame.y() + 4, 6, 6);  // a corner clear of the icon
    };
    EXPECT_GT(blueness(image, inside(tiles[0])), blueness(image, inside(tiles[2])) + 25);
    EXPECT_NEAR(blueness(image, inside(tiles[0])), blueness(image, inside(tiles[1])), 2);
}

TEST_F(ArrangeViewTests, WithoutSuggestionsOnlyKeepAsIsAndTheMessageAreDrawnAtTheScale) {
    ArrangeState state;
    state.selected = -1;
    state.scale = 1.5;
    state.title = "Arrange windows on Studio 27";
    const QImage image = render(state);
    EXPECT_EQ(image.size(), QSize(1440, 600));
    const auto keep = L::cards(0).front();
    // The keep-as-is card is selected (tinted, bluer than the header's untinted glass) at 1.5
    // times its layout place.
    const QRectF below(keep.frame.x() * 1.5 + 12, keep.subtitle.maxY() * 1.5 + 2, 100, 6);
    const QRectF header(300 * 1.5, L::header().midY() * 1.5 - 3, 100, 6);
    EXPECT_GT(blueness(image, below), blueness(image, header) + 15);
    // Beyond the card the row is empty wallpaper.
    const QColor wallpaper = image.pixelColor(int(800 * 1.5), int(200 * 1.5));
    EXPECT_EQ(wallpaper, QColor(58, 84, 128));
    // The message's glass lies under the row.
    const Rect message = L::message();
    EXPECT_NE(image.pixelColor(int((message.x() + 30) * 1.5), int(message.midY() * 1.5)), QColor(58, 84, 128));
}

// Whatever lies behind the panel (white name pills and zone lines of the preview, a black
// window), the header and every card look the same: the panel covers it wholly.
TEST_F(ArrangeViewTests, TheHeaderAndTheCardsLetNothingThroughFromBehindThePanel) {
    ArrangeState state;
    state.suggestions = {test::halvesSuggestion()};
    state.selected = 0;
    state.total = 2;
    state.title = "Arrange windows on Built-in Retina Display";
    state.names = {"Notes", "Mail"};
    state.aspect = 16.0 / 10.0;
    auto over = [&](QColor behind) {
        QImage image(960, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(behind);
        QPainter p(&image);
        PanelEnvironment env;
        env.accent = kAccent;
        paintArrangePanel(p, state, env, QSizeF(960, 400));
        p.end();
        return image;
    };
    const QImage white = over(Qt::white), black = over(Qt::black);
    // Differences inside a rectangle, clear of its rounded corners.
    auto worst = [&](const Rect& r, double corner) {
        int most = 0;
        for (int y = int(r.minY()) + 2; y < int(r.maxY()) - 2; ++y)
            for (int x = int(r.minX() + corner); x < int(r.maxX() - corner); ++x) {
                const QColor a = white.pixelColor(x, y), b = black.pixelColor(x, y);
                most = std::max({most, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                 std::abs(a.blue() - b.blue())});
            }
        return most;
    };
    EXPECT_EQ(worst(L::header(), L::header().height() / 2), 0);
    for (const auto& card : L::cards(1)) EXPECT_EQ(worst(card.frame, 20), 0) << card.index;
    // Beside them the desktop still shows.
    EXPECT_NE(white.pixelColor(1, 1), black.pixelColor(1, 1));
}

// A new selection springs over (0.25 s, damping 0.7) on the run loop's clock, redrawing on
// every frame until it settles; under Reduce Motion it is there at once.
TEST(ArrangeSelectionSpring, TheSelectionSpringsOverUnlessMotionIsReduced) {
    auto loop = std::make_shared<SimRunLoop>();
    auto preferences = std::make_shared<SimUIPreferences>();
    auto state = std::make_shared<ArrangeState>(loop, preferences);
    int redraws = 0;
    auto token = state->observeChanges([&] { ++redraws; });
    EXPECT_DOUBLE_EQ(state->selectionProgress(), 1);

    state->selected = 2;
    EXPECT_DOUBLE_EQ(state->selectionProgress(), 0);
    EXPECT_EQ(state->previousSelected(), 0);
    loop->advance(0.1);
    const double early = state->selectionProgress();
    EXPECT_GT(early, 0.3);
    EXPECT_LT(early, 1);
    EXPECT_GE(redraws, 6);  // about one a frame
    loop->advance(ArrangeState::kSelectionSpring.settlingTime());
    EXPECT_DOUBLE_EQ(state->selectionProgress(), 1);
    EXPECT_EQ(state->previousSelected(), std::nullopt);
    const int settled = redraws;
    loop->advance(1);
    EXPECT_EQ(redraws, settled);  // no more frames once settled

    preferences->reduceMotionOn = true;
    state->selected = -1;
    EXPECT_DOUBLE_EQ(state->selectionProgress(), 1);
    EXPECT_EQ(state->previousSelected(), std::nullopt);
}

// The selected card grows by 2 % about its centre, but not under Reduce Motion.
TEST_F(ArrangeViewTests, TheSelectedCardIsEnlargedOnlyWithMotion) {
    ArrangeState state;
    state.suggestions = {test::halvesSuggestion(), thirdsWithAnEmptyPiece()};
    state.selected = 0;
    state.total = 2;
    const auto card = L::cards(2)[0];
    // The card is 387 wide: grown, its edge moves 3.9 points out. Solid glass and edges
    // (Reduce Transparency) draw no glow, so 2.5 points out, half way down, only the grown
    // card reaches.
    const QPoint outside(int(card.frame.maxX() + 2.5), int(card.frame.midY()));
    const QColor wallpaper(58, 84, 128);
    EXPECT_NE(render(state, /*reduceMotion=*/false, /*reduceTransparency=*/true).pixelColor(outside), wallpaper);
    EXPECT_EQ(render(state, /*reduceMotion=*/true, /*reduceTransparency=*/true).pixelColor(outside), wallpaper);
    // The second card is not selected: never enlarged.
    const auto second = L::cards(2)[1];
    EXPECT_EQ(render(state, false, true).pixelColor(int(second.frame.maxX() + 2.5), int(second.frame.midY())), wallpaper);
}

std::shared_ptr<ArrangeState> threeSuggestions() {
    auto state = std::make_shared<ArrangeState>();
    state->suggestions = {test::halvesSuggestion(), thirdsWithAnEmptyPiece(), test::halvesSuggestion(true)};
    state->total = 3;
    state->title = "Arrange windows on Studio 27";
    state->icons = {IconReference{IconReference::Kind::generated, "Notes", "com.example.notes"},
                    IconReference{IconReference::Kind::generated, "Mail", "com.example.mail"}};
    state->names = {"Notes", "Mail"};
    return state;
}

// A change of the selection changes the looks of the two cards it concerns and nothing else,
// and a kept picture redraws only where those cards lie, ending as the full paint.
TEST_F(ArrangeViewTests, ASelectionChangeRedrawsOnlyTheTwoCardsItConcerns) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto state = threeSuggestions();
        PanelEnvironment env;
        env.accent = kAccent;
        env.displayScale = scale;
        const QSizeF size(960, 400);
        const QSize pixels(int(960 * scale), int(400 * scale));
        RetainedCanvas canvas;
        const auto before = arrangePanelItems(*state, env, size);
        canvas.update(before, pixels, scale, arrangePanelEnvironment(*state, env, size));

        state->selected = 2;
        const auto after = arrangePanelItems(*state, env, size);
        const QRegion dirty = canvas.update(after, pixels, scale, arrangePanelEnvironment(*state, env, size));
        // The header, four cards ("Keep as is" last), in order.
        ASSERT_EQ(before.size(), 5u);
        ASSERT_EQ(after.size(), 5u);
        QRegion concerned;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].id, before[i].id);
            const bool changes = i == 1 || i == 3;
            EXPECT_EQ(after[i].look != before[i].look, changes) << "item " << i;
            if (!changes) continue;
            for (const QRectF& b : {before[i].bounds, after[i].bounds})
                concerned += QRectF(b.x() * scale, b.y() * scale, b.width() * scale, b.height() * scale)
                                 .toAlignedRect()
                                 .adjusted(-1, -1, 1, 1);
        }
        EXPECT_FALSE(dirty.isEmpty());
        EXPECT_TRUE((dirty - concerned).isEmpty()) << "redrawn only where the two cards lie";
        const auto cards = L::cards(3);
        for (const L::Card& untouched : {cards[1], cards[3]})
            EXPECT_FALSE(dirty.contains(QRectF(untouched.frame.midX() * scale, untouched.frame.midY() * scale, 1, 1)
                                            .toAlignedRect()));
        EXPECT_TRUE(canvas.image() == test::fullPaint(after, pixels, scale)) << "the kept picture is the full paint";
    }
}

// Every item holds copies of what it draws: drawn after the state changed or went, the items
// show the state as it was when they were made.
TEST_F(ArrangeViewTests, TheItemsDrawTheStateAsItWasWhenTheyWereMade) {
    auto state = threeSuggestions();
    state->selected = 1;
    PanelEnvironment env;
    env.accent = kAccent;
    const QSizeF size(960, 400);
    const auto items = arrangePanelItems(*state, env, size);
    const QImage then = test::fullPaint(items, QSize(960, 400), 1);

    state->selected = 0;
    state->title = "Another title";
    state->names = {"Other", "Names"};
    state->icons = {std::nullopt, std::nullopt};
    state->suggestions = {test::halvesSuggestion()};
    state->total = 9;
    state->scale = 0.8;
    state.reset();
    EXPECT_TRUE(test::fullPaint(items, QSize(960, 400), 1) == then);
}

} // namespace
} // namespace qb
