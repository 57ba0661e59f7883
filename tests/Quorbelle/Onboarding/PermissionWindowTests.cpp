// The permission window: its texts for each state of access, its life as one window that
// is hidden and shown again, the delayed close, its button, and how it looks.
#include "Platform/Qt/QtAppWindows.h"
#include "Quorbelle/Onboarding/OnboardingWindow.h"
#include "Quorbelle/Onboarding/PermissionView.h"
#include "Quorbelle/UI/Onboarding/OnboardingWindows.h"
#include "Quorbelle/UI/Onboarding/PermissionWidget.h"
#include "Quorbelle/UI/SymbolView.h"
#include "Quorbelle/UI/Symbols.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qb {
namespace {

using Texts = PermissionTexts;
using Tint = PermissionTexts::Tint;
using Action = PermissionTexts::Action;
const std::string kSettings = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

TEST(PermissionTextsTests, EachStateOfAccessHasItsWordingStatusAndButton) {
    const std::array<std::string, 3> plainSteps = {
        "Click Open Accessibility Settings.",
        "Switch on Quorbelle in the list. (Not there? Click + and choose Applications → Quorbelle.)",
        "Come back here. This window updates by itself."};
    const std::array<std::string, 3> reAddSteps = {
        "Click Open Accessibility Settings.", "Select Quorbelle in the list and click – to remove it.",
        "Drag Quorbelle back in from the Finder window (or + → Applications → Quorbelle)."};
    const std::string plainTitle = "Quorbelle needs Accessibility access";
    const std::string plainExplanation = "macOS only lets apps move and resize other apps’ windows with this permission. "
                                         "Quorbelle does not read window contents or keystrokes.";
    const std::string reAddTitle = "Quorbelle needs to be added again";
    const std::string reAddExplanation = "Quorbelle is switched on in Accessibility, but macOS stopped honouring it "
                                         "after Quorbelle was updated. Removing it and adding it again fixes this.";
    const std::string note = "Already in the list but not working? Select it, remove it with –, and add it again.";
    struct Case {
        bool needsReAdd, isTrusted;
        Texts expected;
    };
    const std::vector<Case> cases = {
        {false, false, {plainTitle, plainExplanation, plainSteps, note, "Waiting for access…", "circle.dotted",
                        Tint::secondary, "Open Accessibility Settings", Action::openSettings}},
        {false, true, {plainTitle, plainExplanation, plainSteps, note, "Access granted", "checkmark.circle.fill",
                       Tint::green, "Done", Action::close}},
        {true, false, {reAddTitle, reAddExplanation, reAddSteps, note, "Waiting for access…", "circle.dotted",
                       Tint::secondary, "Open Accessibility Settings", Action::openSettings}},
        {true, true, {reAddTitle, reAddExplanation, reAddSteps, note, "Access granted", "checkmark.circle.fill",
                      Tint::green, "Done", Action::close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("needsReAdd ") + (c.needsReAdd ? "on" : "off") + ", trusted " + (c.isTrusted ? "on" : "off"));
        const Texts t = Texts::make(c.needsReAdd, c.isTrusted);
        EXPECT_EQ(t.title, c.expected.title);
        EXPECT_EQ(t.explanation, c.expected.explanation);
        EXPECT_EQ(t.steps, c.expected.steps);
        EXPECT_EQ(t.note, c.expected.note);
        EXPECT_EQ(t.statusText, c.expected.statusText);
        EXPECT_EQ(t.statusSymbol, c.expected.statusSymbol);
        EXPECT_EQ(t.statusTint, c.expected.statusTint);
        EXPECT_EQ(t.buttonText, c.expected.buttonText);
        EXPECT_EQ(t.buttonAction, c.expected.buttonAction);
        EXPECT_EQ(t, c.expected);
        // Every symbol the window shows has a drawing of its own.
        EXPECT_TRUE(symbols::known(t.statusSymbol));
    }
    EXPECT_TRUE(symbols::known(PermissionView::kSymbol));
}

// ---- The window's life, on the simulated window host and the virtual clock -------------

class PermissionWindowTests : public test::DesktopModelFixture {
protected:
    PermissionWindowTests() { model = makeModel(); }
    std::shared_ptr<SimAppWindow> shown() { return windows->latest(OnboardingWindow::kTitle); }
    std::shared_ptr<PermissionView> view() { return shown()->contentAs<PermissionView>(); }
};

TEST_F(PermissionWindowTests, IsBuiltOnceAndBroughtBackToTheFrontOnEveryShow) {
    model->onboarding().show();
    model->onboarding().show();
    ASSERT_EQ(windows->madeCount(), 1u);
    auto window = shown();
    const AppWindowSpec expected{"Welcome to Quorbelle", Size{460, 400}, true, false, false, true};
    EXPECT_EQ(window->spec, expected);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->centerCount, 1);
    EXPECT_EQ(window->orderFrontCount, 2);
    EXPECT_EQ(windows->activations, 2);
    EXPECT_EQ(model->onboarding().window(), window);
}

TEST_F(PermissionWindowTests, AfterATitleBarCloseTheSameWindowComesBackWhereTheUserLeftIt) {
    model->onboarding().show();
    auto window = shown();
    window->userMove({40, 30});
    window->userClose();
    EXPECT_FALSE(window->isVisible());
    model->onboarding().show();
    EXPECT_EQ(shown(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->position(), (Point{40, 30}));
    EXPECT_EQ(window->centerCount, 1);
}

TEST_F(PermissionWindowTests, CloseSoonOnlyActsOnAShowingWindow) {
    // Before any show: nothing is built or scheduled.
    model->onboarding().closeSoon();
    EXPECT_EQ(windows->madeCount(), 0u);
    EXPECT_EQ(loop->pendingCount(), 0u);

    // While showing: closed 1.2 s later, not before.
    model->onboarding().show();
    ASSERT_TRUE(shown()->isVisible());
    model->onboarding().closeSoon();
    loop->advance(1.19);
    EXPECT_TRUE(shown()->isVisible());
    loop->advance(0.01);
    EXPECT_FALSE(shown()->isVisible());
    EXPECT_EQ(shown()->closeCount, 1);

    // While hidden: nothing is scheduled, and a later show stays up.
    model->onboarding().closeSoon();
    EXPECT_EQ(loop->pendingCount(), 0u);
    model->onboarding().show();
    loop->advance(3);
    EXPECT_TRUE(shown()->isVisible());
    // Closed, not gone: the same window all along.
    EXPECT_EQ(windows->madeCount(), 1u);
}

TEST_F(PermissionWindowTests, TheDelayedCloseHoldsTheWindowOnlyWeakly) {
    model->onboarding().show();
    std::weak_ptr<SimAppWindow> window = shown();
    model->onboarding().closeSoon();
    model.reset();
    EXPECT_TRUE(window.expired());  // the waiting close keeps nothing alive
    loop->advance(2);               // and finds nothing to close
}

TEST_F(PermissionWindowTests, TheButtonOpensTheSettingsWhileWaitingAndClosesOnceGranted) {
    struct Case {
        const char* name;
        bool trusted, stale;
        std::vector<std::string> opened;
        bool revealed, closed;
    };
    const std::vector<Case> cases = {
        {"access missing", false, false, {kSettings}, false, false},
        {"added again", true, true, {kSettings}, true, false},
        {"granted", true, false, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->accessibility->setStaleGrant(false);
        desktop->accessibility->setTrusted(c.trusted);
        desktop->accessibility->setStaleGrant(c.stale);
        opener->openedURLs.clear();
        opener->revealed.clear();
        model = makeModel();
        model->onboarding().show();
        const int prompts = desktop->accessibility->promptCount();
        view()->pressButton();  // the default button: Return
        EXPECT_EQ(opener->openedURLs, c.opened);
        EXPECT_EQ(desktop->accessibility->promptCount() - prompts, c.opened.empty() ? 0 : 1);
        loop->advance(0.59);
        EXPECT_TRUE(opener->revealed.empty());
        loop->advance(0.01);
        EXPECT_EQ(opener->revealed.size(), c.revealed ? 1u : 0u);
        EXPECT_EQ(shown()->isVisible(), !c.closed);
    }
}

TEST_F(PermissionWindowTests, TheViewFollowsTheModelsFlagsAndOutlivesNothing) {
    desktop->accessibility->setTrusted(false);
    model = makeModel();
    model->onboarding().show();
    auto v = view();
    int changes = 0;
    auto token = v->observe([&] { ++changes; });
    EXPECT_EQ(v->texts().statusText, "Waiting for access…");
    model->isTrusted = true;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(v->texts().buttonText, "Done");
    model->needsReAdd = true;
    EXPECT_EQ(v->texts().title, "Quorbelle needs to be added again");
    // Without the model the view falls back to the plain waiting wording and its button
    // does nothing.
    model.reset();
    EXPECT_EQ(v->texts(), PermissionTexts::make(false, false));
    v->pressButton();
    EXPECT_TRUE(opener->openedURLs.empty());
}

// ---- The Qt window ----------------------------------------------------------------------

class PermissionWidgetTests : public test::DesktopModelFixture {
protected:
    PermissionWidgetTests() {
        test::ensureQtApp();
        auto host = std::make_shared<QtAppWindowHost>();
        teachOnboardingWindows(*host);
        qtWindows = host;
        auto s = services();
        s.windows = host;
        desktop->accessibility->setTrusted(false);
        model = AppModel::make(s);
    }
    QtAppWindow& window() { return dynamic_cast<QtAppWindow&>(*model->onboarding().window()); }
    PermissionWidget* widget() { return window().widget()->findChild<PermissionWidget*>(); }
    // The number of clearly green pixels in the status symbol's area.
    int greenPixels(const QImage& image) {
        const QRect area(widget()->statusSymbol()->mapTo(widget(), QPoint(0, 0)), widget()->statusSymbol()->size());
        int green = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                green += c.green() > 150 && c.red() < 120 && c.blue() < 140;
            }
        return green;
    }
    std::shared_ptr<QtAppWindowHost> qtWindows;
};

TEST_F(PermissionWidgetTests, TheQtWindowIsOneFixedWindowThatComesBackWhereItWas) {
    model->onboarding().show();
    QWidget* top = window().widget();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(widget(), nullptr);
    EXPECT_EQ(top->windowTitle(), QStringLiteral("Welcome to Quorbelle"));
    EXPECT_EQ(top->minimumSize(), QSize(460, 400));
    EXPECT_EQ(top->maximumSize(), QSize(460, 400));
    EXPECT_TRUE(top->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(top->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(top->isVisible());
    top->move(120, 90);
    top->close();  // the title bar's close button
    EXPECT_FALSE(top->isVisible());
    model->onboarding().show();
    EXPECT_EQ(window().widget(), top);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->pos(), QPoint(120, 90));
}

TEST_F(PermissionWidgetTests, TurnsToAccessGrantedByItselfWithAGreenCheckAndDoneClosesOnReturn) {
    model->onboarding().show();
    PermissionWidget* w = widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("Waiting for access…"));
    EXPECT_EQ(w->button()->text(), QStringLiteral("Open Accessibility Settings"));
    EXPECT_TRUE(w->button()->isDefault());
    EXPECT_EQ(w->statusLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(greenPixels(w->grab().toImage()), 0);

    // The access poll finds access working: the window changes without any click.
    desktop->accessibility->setTrusted(true);
    model->checkTrust();
    ASSERT_TRUE(model->isTrusted);
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("Access granted"));
    EXPECT_EQ(w->button()->text(), QStringLiteral("Done"));
    EXPECT_GT(greenPixels(w->grab().toImage()), 20);

    // Return presses "Done".
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &key);
    EXPECT_FALSE(window().widget()->isVisible());
}

TEST_F(PermissionWidgetTests, TheAddAgainWordingShowsItsOwnSteps) {
    desktop->accessibility->setStaleGrant(true);
    model->checkTrust();
    ASSERT_TRUE(model->needsReAdd);
    model->onboarding().show();
    auto labels = widget()->findChildren<QLabel*>();
    std::vector<std::string> texts;
    for (auto* l : labels) texts.push_back(l->text().toStdString());
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("Quorbelle needs to be added again"));
    EXPECT_TRUE(has("Select Quorbelle in the list and click – to remove it."));
    EXPECT_TRUE(has("Already in the list but not working? Select it, remove it with –, and add it again."));
    EXPECT_TRUE(has("Waiting for access…"));
    EXPECT_FALSE(has("Come back here. This window updates by itself."));
    // Return opens the settings page, then reveals the program.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget(), &key);
    EXPECT_EQ(opener->openedURLs, std::vector<std::string>{kSettings});
    loop->advance(0.6);
    EXPECT_EQ(opener->revealed.size(), 1u);
}

} // namespace
} // namespace qb
