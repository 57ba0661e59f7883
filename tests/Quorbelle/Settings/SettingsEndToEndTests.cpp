// The General and Shortcuts panes through the program's own wiring on the simulated desktop
// and the virtual clock: keys typed into the settings window go through the program's key
// router to the recorders, and the General pane's controls change what the program does.
#include "Platform/Qt/QtAppWindows.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/LocalKeyRouter.h"
#include "Quorbelle/UI/QuorbelleApp.h"
#include "Quorbelle/UI/Settings/GeneralPaneWidget.h"
#include "Quorbelle/UI/Settings/HighlightSectionWidget.h"
#include "Quorbelle/UI/Settings/RecorderView.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"
#include "Quorbelle/UI/Settings/ShortcutsPaneWidget.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/KeyMonitors.h"
#include "Support/QtApp.h"
#include "Support/TemporaryHome.h"
#include "Support/TypedKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace qb {
namespace {

constexpr uint32_t kKey1 = 18, kKey2 = 19, kKeyJ = 38, kKeyA = 0;
constexpr uint64_t kCtrlOpt = kEventFlagControl | kEventFlagOption;
constexpr uint32_t kCtrlOptMask = 0x1800;

// Counts the key presses that reach a widget past the application's filters.
class KeySpy : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

class SettingsEndToEnd : public ::testing::Test {
protected:
    SettingsEndToEnd() { test::ensureQtApp(); }
    ~SettingsEndToEnd() override {
        delegate.reset();
        setKeyboardLayout(nullptr);
    }

    // As the start command does: the wiring, keys named by its layout, launching finished.
    void launch(const std::vector<std::string>& arguments = {}) {
        env = makeAppEnvironment(arguments, loop);
        setKeyboardLayout(env.services.keyboardLayout);
        delegate = std::make_unique<AppDelegate>(env.services);
        delegate->applicationDidFinishLaunching();
        loop->runPending();
    }
    AppModel& model() { return *delegate->model(); }
    // Opens the settings window on the pane and answers its detail.
    template <class Pane>
    Pane* open(const std::string& title) {
        model().requestedPane = title;
        model().settings().show();
        QApplication::processEvents();
        auto* qt = dynamic_cast<QtAppWindow*>(model().settings().window());
        if (!qt) return nullptr;
        auto* settings = qt->widget()->findChild<SettingsWindowWidget*>();
        return settings ? qobject_cast<Pane*>(settings->detail()) : nullptr;
    }
    SimulatedDesktopParts& desktop() { return *env.desktop; }

    test::TemporaryHome home{"quorbelle-settings"};
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    AppEnvironment env;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(SettingsEndToEnd, AShortcutTypedIntoTheSettingsWindowIsRecordedAndSwallowed) {
    launch();
    auto* pane = open<ShortcutsPaneWidget>("Shortcuts");
    ASSERT_NE(pane, nullptr);
    RecorderView* row = pane->rowOf(ShortcutAction::zone1);
    QPushButton* label = row->labelButton();
    KeySpy spy;
    label->installEventFilter(&spy);

    label->click();
    ASSERT_EQ(label->text(), "Type shortcut…");
    ASSERT_TRUE(test::focusForTyping(label));
    // A key without a modifier is refused with a beep and goes no further, not even to the
    // focused button.
    const int beeps = desktop().inputEvents->beeps;
    test::typeKey(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(desktop().inputEvents->beeps, beeps + 1);
    EXPECT_EQ(spy.presses, 0);
    EXPECT_EQ(label->text(), "Type shortcut…");

    test::typeKey(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(spy.presses, 0);
    EXPECT_EQ(label->text(), "⌃⌥J");
    EXPECT_EQ(test::keyDownMonitors(*desktop().inputEvents), 0u);
    // Idle again, the keys reach the button.
    test::typeKey(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(spy.presses, 1);

    // ⌃⌥J moves the focused window into zone 1; ⌃⌥1 is no hot key any more.
    model().animateMoves = false;
    EXPECT_EQ(desktop().typeKey(kKeyJ, kCtrlOpt), SimulatedDesktopParts::KeyRoute::hotKey);
    EXPECT_EQ(model().lastResult.get(), "Zone 1 → Notes");
    EXPECT_FALSE(desktop().hotKeys->press(kKey1, kCtrlOptMask));
    pane->resetButton()->click();
    EXPECT_TRUE(desktop().hotKeys->press(kKey1, kCtrlOptMask));
    EXPECT_EQ(label->text(), "⌃⌥1");
}

// Keys typed into the view of the simulated desktop are the desktop's: the program's key
// router leaves them to the view, so no local monitor sees them a second time.
TEST_F(SettingsEndToEnd, KeysTypedIntoTheDesktopsViewAreRoutedOnce) {
    launch();
    int local = 0;
    auto monitor = desktop().inputEvents->addLocalMonitor(kKeyDownMask, [&](const InputEvent&) {
        ++local;
        return false;
    });
    SimDesktopView view(env.desktop, nullptr);
    ASSERT_TRUE(test::focusForTyping(&view));
    const size_t received = desktop().receivedKeys.size();
    test::typeKey(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(local, 0);
    ASSERT_EQ(desktop().receivedKeys.size(), received + 1);
    EXPECT_EQ(desktop().receivedKeys.back().event, InputEvent::keyDown(kKeyA));
}

TEST_F(SettingsEndToEnd, TheGeneralPaneChangesWhatTheProgramDoes) {
    launch();
    auto* pane = open<GeneralPaneWidget>("General");
    ASSERT_NE(pane, nullptr);

    // Animated, a move takes its frames on the clock; with "Animate window moves" off, ⌃⌥1
    // moves at once.
    const Date start = loop->now();
    EXPECT_EQ(desktop().typeKey(kKey2, kCtrlOpt), SimulatedDesktopParts::KeyRoute::hotKey);
    EXPECT_TRUE(model().isMoving());
    EXPECT_TRUE(loop->runUntil([&] { return !model().isMoving(); }, 5));
    EXPECT_GT(loop->now().timeIntervalSince(start), 0.1);
    pane->animateMoves()->click();
    EXPECT_FALSE(model().animateMoves);
    const Date before = loop->now();
    EXPECT_EQ(desktop().typeKey(kKey1, kCtrlOpt), SimulatedDesktopParts::KeyRoute::hotKey);
    EXPECT_EQ(model().lastResult.get(), "Zone 1 → Notes");
    EXPECT_EQ(loop->now(), before);

    pane->focusDim()->setValue(420);
    EXPECT_EQ(pane->focusDimText()->text(), "42 %");
    EXPECT_DOUBLE_EQ(model().focusDim, 0.42);

    pane->dragSnapEnabled()->click();
    EXPECT_FALSE(pane->dragKey()->isEnabled());
    EXPECT_EQ(pane->dragKey()->currentText(), "⇧ Shift");

    // Solid: the sliders go, and the overlay's next flash draws from the same look.
    HighlightSectionWidget* h = pane->highlight();
    h->styleButtons()[3]->click();
    EXPECT_TRUE(h->sliderRows()[0]->isHidden());
    EXPECT_EQ(model().highlight().v->style, HighlightSettings::Style::solid);
    h->resetButton()->click();
    EXPECT_EQ(model().highlight().v.get(), HighlightSettings::Values{});

    pane->setUpForMyWork()->click();
    ASSERT_TRUE(model().useCaseSetup().view());
    EXPECT_FALSE(model().useCaseSetup().view()->firstRun());
    EXPECT_EQ(pane->accessValue()->text(), "Working");
    EXPECT_TRUE(pane->grantAccess()->isHidden());
}

TEST_F(SettingsEndToEnd, WithoutAccessThePermissionRowTurnsToWorkingOnceGranted) {
    launch({"--access=missing"});
    auto* pane = open<GeneralPaneWidget>("General");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->accessValue()->text(), "Not granted");
    EXPECT_FALSE(pane->grantAccess()->isHidden());
    pane->grantAccess()->click();
    desktop().systemSettings->setAccessAllowed(true);
    loop->advance(AppModel::kTrustPollMissing);
    EXPECT_EQ(pane->accessValue()->text(), "Working");
    EXPECT_TRUE(pane->grantAccess()->isHidden());
}

} // namespace
} // namespace qb
