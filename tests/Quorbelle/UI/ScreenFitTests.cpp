// The program's own windows on a small screen: each fits the screen it opens on, and the
// buttons that end or go on with it stay within reach. ctest runs these at Qt's scale factor 2
// too, where the offscreen screen is half its size in Qt's units.
#include "Platform/Qt/QtAppWindows.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/Onboarding/OnboardingWindow.h"
#include "Quorbelle/Onboarding/UseCaseOnboarding.h"
#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Quorbelle/Settings/SettingsWindow.h"
#include "Quorbelle/UI/Onboarding/OnboardingWindows.h"
#include "Quorbelle/UI/Onboarding/UseCaseWidget.h"
#include "Quorbelle/UI/Settings/SettingsWindows.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

class ScreenFitTests : public test::DesktopModelFixture {
protected:
    ScreenFitTests() {
        test::ensureQtApp();
        host = std::make_shared<QtAppWindowHost>();
        teachOnboardingWindows(*host);
        teachSettingsWindow(*host);
        defaults->preset("didOnboardUseCase", true);
        startModel(host);
    }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Lays the shown window out as it is painted.
    static void settle(QWidget* top) {
        QCoreApplication::sendPostedEvents();
        if (top->layout()) top->layout()->activate();
        QCoreApplication::sendPostedEvents();
    }
    // The window within the screen, and each named button shown whole inside the window.
    static void expectFitsWithButtons(QWidget* top, const std::vector<QString>& buttons) {
        SCOPED_TRACE(top->windowTitle().toStdString());
        settle(top);
        const QRect screen = available();
        EXPECT_LE(top->width(), screen.width());
        EXPECT_LE(top->height(), screen.height());
        EXPECT_LE(top->minimumWidth(), screen.width());
        EXPECT_LE(top->minimumHeight(), screen.height());
        const QRect frame = top->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << "placed on the screen: " << frame.x() << "," << frame.y() << " "
                                            << frame.width() << "×" << frame.height() << " in " << screen.width()
                                            << "×" << screen.height();
        for (const QString& text : buttons) {
            QPushButton* found = nullptr;
            for (auto* b : top->findChildren<QPushButton*>())
                if (b->text() == text && b->isVisibleTo(top)) found = b;
            ASSERT_NE(found, nullptr) << text.toStdString();
            const QRect inTop(found->mapTo(top, QPoint(0, 0)), found->size());
            EXPECT_TRUE(top->rect().contains(inTop))
                << text.toStdString() << " at " << inTop.x() << "," << inTop.y() << " " << inTop.width() << "×"
                << inTop.height() << " in " << top->width() << "×" << top->height();
        }
    }
    std::shared_ptr<QtAppWindowHost> host;
};

TEST_F(ScreenFitTests, TheSetUpWindowFitsTheScreenWithItsButtonsInSightOnBothSteps) {
    model->useCaseSetup().show(true);
    auto& window = dynamic_cast<QtAppWindow&>(*model->useCaseSetup().window());
    QWidget* top = window.widget();
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->isVisible());
    UseCaseView* view = model->useCaseSetup().view().get();
    ASSERT_NE(view, nullptr);
    expectFitsWithButtons(top, {QString::fromStdString(view->dismissTitle()), QString(UseCaseView::kContinue)});
    auto* content = top->findChild<UseCaseWidget*>();
    ASSERT_NE(content, nullptr);
    content->tiles().front()->click();
    for (auto* b : top->findChildren<QPushButton*>())
        if (b->text() == QString(UseCaseView::kContinue)) b->click();
    expectFitsWithButtons(top, {QString(UseCaseView::kBack), QString(UseCaseView::kApply)});
}

TEST_F(ScreenFitTests, TheWelcomeAndSettingsWindowsFitTheScreen) {
    model->onboarding().show();
    auto* welcome = dynamic_cast<QtAppWindow*>(model->onboarding().window().get());
    ASSERT_NE(welcome, nullptr);
    expectFitsWithButtons(welcome->widget(), {});

    model->settings().show();
    auto* settings = dynamic_cast<QtAppWindow*>(model->settings().window());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->widget()->isVisible());
    expectFitsWithButtons(settings->widget(), {});
}

} // namespace
} // namespace qb
