// The use-case set-up window drawn with Qt: tiles that take clicks anywhere, the accent
// border and badge of a pick, the buttons of both steps and the review's rows.
#include "Platform/Qt/QtAppWindows.h"
#include "Quorbelle/Onboarding/UseCaseOnboarding.h"
#include "Quorbelle/UI/Onboarding/OnboardingLook.h"
#include "Quorbelle/UI/Onboarding/OnboardingWindows.h"
#include "Quorbelle/UI/Onboarding/UseCaseWidget.h"
#include "Quorbelle/UI/Symbols.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <QScrollArea>
#include <QScrollBar>
#include <climits>
#include <gtest/gtest.h>

namespace qb {
namespace {

class UseCaseWidgetTests : public test::DesktopModelFixture {
protected:
    UseCaseWidgetTests() {
        test::ensureQtApp();
        host = std::make_shared<QtAppWindowHost>();
        teachOnboardingWindows(*host);
        defaults->preset("didOnboardUseCase", true);
        startModel(host);
    }
    UseCaseWidget* show(bool firstRun) {
        model->useCaseSetup().show(firstRun);
        auto& window = dynamic_cast<QtAppWindow&>(*model->useCaseSetup().window());
        return window.widget()->findChild<UseCaseWidget*>();
    }
    // A click at a point of the widget, as the mouse gives it.
    static void click(QWidget* w, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    static bool near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    }
    std::vector<std::string> labelsIn(QWidget* w) {
        std::vector<std::string> texts;
        for (auto* l : w->findChildren<QLabel*>()) texts.push_back(l->text().toStdString());
        return texts;
    }
    std::shared_ptr<QtAppWindowHost> host;
};

TEST_F(UseCaseWidgetTests, APickedTileCarriesTheAccentBorderAndItsBadge) {
    UseCaseWidget* w = show(true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->window()->windowTitle(), QStringLiteral("Set Up Quorbelle"));
    EXPECT_EQ(w->window()->minimumSize(), QSize(760, 600));
    EXPECT_EQ(w->window()->maximumSize(), QSize(760, 600));
    ASSERT_EQ(w->tiles().size(), 8u);
    // Every symbol the window shows has a drawing.
    for (auto* tile : w->tiles()) EXPECT_TRUE(symbols::known(tile->tile().symbol)) << tile->tile().symbol;
    for (const auto& section : UseCaseView::sections()) EXPECT_TRUE(symbols::known(section.symbol)) << section.symbol;
    EXPECT_TRUE(symbols::known(UseCaseView::kArrowSymbol));
    w->window()->show();
    // Clicks on a tile's corner, away from its symbol and title, pick it.
    UseCaseTile* design = w->tile(UseCase::design);
    UseCaseTile* coding = w->tile(UseCase::coding);
    click(design, QPoint(4, design->height() - 5));
    click(coding, QPoint(coding->width() - 5, coding->height() - 5));
    EXPECT_EQ(model->useCaseSetup().view()->picks(), (std::vector<UseCase>{UseCase::design, UseCase::coding}));
    EXPECT_EQ(design->tile().badge, 1);
    EXPECT_EQ(coding->tile().badge, 2);
    EXPECT_EQ(w->tile(UseCase::video)->tile().badge, std::nullopt);

    const QImage image = w->grab().toImage();
    const QColor accent = onboardinglook::accent();
    auto pixel = [&](UseCaseTile* tile, QPoint at) { return image.pixelColor(tile->mapTo(w, at)); };
    UseCaseTile* video = w->tile(UseCase::video);
    // The border, halfway down the left edge.
    EXPECT_TRUE(near(pixel(design, QPoint(1, design->height() / 2)), accent));
    EXPECT_FALSE(near(pixel(video, QPoint(1, video->height() / 2)), accent));
    // The badge's circle in the top-trailing corner, left of its number.
    const QPoint badge(design->width() - 8 - 20 + 3, 8 + 10);
    EXPECT_TRUE(near(pixel(design, badge), accent));
    EXPECT_FALSE(near(pixel(video, badge), accent));
    // Its number in white: some white pixels inside the circle.
    int white = 0;
    for (int y = 12; y < 25; ++y)
        for (int x = design->width() - 24; x < design->width() - 12; ++x) white += pixel(design, QPoint(x, y)).lightness() > 230;
    EXPECT_GT(white, 3);
}

TEST_F(UseCaseWidgetTests, TheButtonsFollowTheStepAndThePicks) {
    UseCaseWidget* w = show(false);
    EXPECT_EQ(w->dismissButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(w->continueButton()->isEnabled());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_EQ(w->shownStep(), 1);

    w->tile(UseCase::design)->click();
    EXPECT_TRUE(w->continueButton()->isEnabled());
    QCoreApplication::sendEvent(w, &enter);
    ASSERT_EQ(w->shownStep(), 2);
    auto texts = labelsIn(w->reviewContent());
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("Studio 27"));
    EXPECT_TRUE(has("Built-in Retina Display"));
    EXPECT_TRUE(has("Nothing to change."));
    EXPECT_TRUE(has("Design (starter)"));
    EXPECT_TRUE(w->gridsSwitch()->isChecked());

    // The switch dims the grid rows.
    w->gridsSwitch()->click();
    EXPECT_FALSE(model->useCaseSetup().view()->setGrids());
    auto rows = w->reviewContent()->findChildren<QWidget*>(QRegularExpression("^grid:"));
    ASSERT_EQ(rows.size(), 2);
    for (auto* row : rows) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_DOUBLE_EQ(effect->opacity(), 0.4);
    }
    w->backButton()->click();
    EXPECT_EQ(w->shownStep(), 1);
    EXPECT_TRUE(w->tile(UseCase::design)->tile().badge.has_value());
    w->continueButton()->click();
    EXPECT_FALSE(w->gridsSwitch()->isChecked());

    // "Apply" applies without the grids and closes the window.
    const auto assignments = model->grids().data().assignments;
    w->applyButton()->click();
    EXPECT_EQ(model->grids().data().assignments, assignments);
    EXPECT_EQ(model->lastResult.get(), "Set up for Design · 1 starter project");
    EXPECT_FALSE(w->window()->isVisible());
    EXPECT_TRUE(defaults->boolValue("didOnboardUseCase"));
}

// The tiles are buttons: Tab walks through all eight before the buttons below them, Space
// picks the focused one, and the focus shows as a ring.
TEST_F(UseCaseWidgetTests, TabReachesEveryTileAndSpacePicksIt) {
    UseCaseWidget* w = show(true);
    QWidget* window = w->window();
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    auto press = [](QWidget* target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
        QApplication::processEvents();
    };
    w->tiles().front()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached{window->focusWidget()};
    for (int i = 0; i < 9; ++i) {
        press(window->focusWidget(), Qt::Key_Tab);
        reached.push_back(window->focusWidget());
    }
    std::vector<QWidget*> expected(w->tiles().begin(), w->tiles().end());
    expected.push_back(w->dismissButton());  // "Continue" waits for a pick
    expected.push_back(w->tiles().front());
    EXPECT_EQ(reached, expected);

    // Space on the third tile picks it.
    UseCaseTile* third = w->tiles()[2];
    third->setFocus(Qt::TabFocusReason);
    press(third, Qt::Key_Space);
    EXPECT_EQ(model->useCaseSetup().view()->picks(), (std::vector<UseCase>{third->tile().useCase}));
    EXPECT_EQ(third->tile().badge, 1);

    // The focused tile carries the ring inside its edge; the others do not.
    ASSERT_TRUE(third->hasFocus());
    const QColor accent = onboardinglook::accent();
    auto ringPixels = [&](UseCaseTile* tile) {
        const QImage image = tile->grab().toImage();
        const int at = int(UseCaseTile::kFocusInset);
        int n = 0;
        for (int x = 20; x < tile->width() - 20; ++x) n += near(image.pixelColor(x, at), accent);
        return n;
    };
    EXPECT_GT(ringPixels(third), (third->width() - 40) * 3 / 4);
    EXPECT_EQ(ringPixels(w->tiles()[3]), 0);
}

// Arrow keys move between the tiles as they are drawn: down lands on the tile below, and
// at the grid's edge the focus stays.
TEST_F(UseCaseWidgetTests, ArrowKeysMoveToTheTileDrawnInThatDirection) {
    UseCaseWidget* w = show(true);
    QWidget* window = w->window();
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    const auto& tiles = w->tiles();
    ASSERT_GT(tiles.size(), UseCaseView::kTileColumns);
    // The tile drawn next to a tile in a direction, from the geometry alone; itself at an edge.
    auto drawnNext = [&](UseCaseTile* from, int key) {
        const QPoint c = from->geometry().center();
        UseCaseTile* best = from;
        int bestDistance = INT_MAX;
        for (UseCaseTile* t : tiles) {
            const QPoint d = t->geometry().center() - c;
            const bool ahead = key == Qt::Key_Down    ? d.y() > 0 && std::abs(d.x()) < from->width() / 2
                               : key == Qt::Key_Up    ? d.y() < 0 && std::abs(d.x()) < from->width() / 2
                               : key == Qt::Key_Right ? d.x() > 0 && std::abs(d.y()) < from->height() / 2
                                                      : d.x() < 0 && std::abs(d.y()) < from->height() / 2;
            if (ahead && d.manhattanLength() < bestDistance) {
                best = t;
                bestDistance = d.manhattanLength();
            }
        }
        return best;
    };
    for (size_t i = 0; i < tiles.size(); ++i)
        for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
            tiles[i]->setFocus(Qt::TabFocusReason);
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(tiles[i], &down);
            EXPECT_EQ(window->focusWidget(), drawnNext(tiles[i], key)) << tiles[i]->tile().title << " key " << key;
        }
    // Down from the first tile lands on the one under it.
    EXPECT_NE(drawnNext(tiles[0], Qt::Key_Down), tiles[0]);
}

// The review shows a scroll bar only when its rows do not fit.
TEST_F(UseCaseWidgetTests, TheReviewShowsAScrollBarOnlyWhenItsRowsDoNotFit) {
    UseCaseWidget* w = show(true);
    QWidget* window = w->window();
    window->show();
    w->tiles().front()->click();
    w->continueButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(w->shownStep(), 2);
    auto* scroll = w->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QApplication::processEvents();
    const bool fits = scroll->widget()->sizeHint().height() <= scroll->viewport()->height();
    EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), !fits);
    EXPECT_TRUE(fits) << "one pick's review fits the window's default size";
}

// The review's icons keep their place while the model tells of other changes, so the
// pointer resting on one gets its tooltip: the application's name.
TEST_F(UseCaseWidgetTests, ReviewRowsSurviveModelChangesThatDoNotTouchThem) {
    UseCaseWidget* w = show(false);
    w->tile(UseCase::design)->click();
    w->continueButton()->click();
    ASSERT_EQ(w->shownStep(), 2);
    QPointer<QWidget> icon;
    for (auto* candidate : w->reviewContent()->findChildren<QWidget*>())
        if (!candidate->toolTip().isEmpty()) icon = candidate;
    ASSERT_TRUE(icon);
    const QString name = icon->toolTip();
    for (int i = 0; i < 3; ++i) {
        model->changed.notify();
        loop->runPending();
    }
    EXPECT_TRUE(icon) << "the icon was rebuilt";
    if (icon) {
        EXPECT_EQ(icon->toolTip(), name);
    }
}

} // namespace
} // namespace qb
