#include "Platform/Qt/QtMenuTracking.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/Sim/SimInputEvents.h"
#include "Quorbelle/UI/LocalKeyRouter.h"
#include "Quorbelle/UI/QtKeys.h"
#include "Support/QtApp.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

namespace qb {
namespace {

// Runs the event loop until the predicate holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(QtRunLoopTests, DelayedBlocksRunInOrderAndCancelledOnesDoNot) {
    test::ensureQtApp();
    QtRunLoop loop;
    std::vector<std::string> order;
    auto late = loop.asyncAfter(0.05, [&] { order.push_back("late"); });
    auto cancelled = loop.asyncAfter(0.01, [&] { order.push_back("cancelled"); });
    loop.async([&] { order.push_back("async"); });
    cancelled->cancel();
    EXPECT_FALSE(cancelled->isValid());
    EXPECT_TRUE(late->isValid());
    double started = loop.monotonic();
    ASSERT_TRUE(spinUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"async", "late"}));
    EXPECT_GE(loop.monotonic() - started, 0.045);
    EXPECT_FALSE(late->isValid());  // a one-shot block is spent once it ran
    late->cancel();                 // and cancelling it afterwards is harmless
}

TEST(QtRunLoopTests, RepeatingTimerFiresUntilCancelled) {
    test::ensureQtApp();
    QtRunLoop loop;
    int fired = 0;
    auto timer = loop.scheduleRepeating(0.01, 0, [&] { ++fired; });
    ASSERT_TRUE(spinUntil([&] { return fired >= 3; }));
    timer->cancel();
    int atCancel = fired;
    QTimer::singleShot(50, [] {});
    spinUntil([] { return false; }, 60);
    EXPECT_EQ(fired, atCancel);
    EXPECT_FALSE(timer->isValid());
}

TEST(QtRunLoopTests, SerialQueueRunsOffTheMainThreadAndHandsBackThroughAsync) {
    test::ensureQtApp();
    QtRunLoop loop;
    EXPECT_TRUE(loop.isMainThread());
    std::atomic<int> ran{0};
    std::vector<int> order;
    bool backOnMain = false;
    auto queue = loop.makeSerialQueue("quorbelle.inventory");
    EXPECT_EQ(queue->label(), "quorbelle.inventory");
    for (int i = 0; i < 5; ++i)
        queue->async([&, i] {
            order.push_back(i);  // serial: no two blocks at once
            if (++ran == 5) loop.async([&] { backOnMain = loop.isMainThread(); });
        });
    ASSERT_TRUE(spinUntil([&] { return backOnMain; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    // A block may hold the last reference to its own queue.
    std::atomic<bool> released{false};
    queue->async([&released, q = queue] { released = q != nullptr; });
    queue.reset();
    ASSERT_TRUE(spinUntil([&] { return released.load(); }));
}

// Blocks handed to the loop and not run yet are the loop's own: dropped, they end at once and
// never run, and blocks handed over afterwards run in order as before.
TEST(QtRunLoopTests, DroppedBlocksEndAtOnceAndNeverRun) {
    test::ensureQtApp();
    QtRunLoop loop;
    auto held = std::make_shared<int>(0);
    std::vector<std::string> ran;
    loop.async([&ran, held] { ran.push_back("dropped"); });
    loop.async([&ran, held] { ran.push_back("dropped too"); });
    ASSERT_EQ(held.use_count(), 3);
    loop.dropPending();
    EXPECT_EQ(held.use_count(), 1);
    loop.async([&ran] { ran.push_back("first"); });
    loop.async([&ran] { ran.push_back("second"); });
    ASSERT_TRUE(spinUntil([&] { return ran.size() >= 2; }));
    spinUntil([] { return false; }, 30);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

// The application object deletes the events still queued under its own lock. A block waiting
// there that holds the last reference to a run loop with a timer that has events queued too (as
// the last snapshot's block holds the windows, and they their loop) must not take that loop
// down inside it: the process ends instead of waiting for ever on that lock.
void quitWhileABlockHoldsTheLastReferenceToItsLoop() {
    ::alarm(5);  // a hang ends the process by a signal, which fails the test
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    auto loop = std::make_shared<QtRunLoop>();
    auto timer = loop->asyncAfter(60, [] {});
    loop->async([loop] {});
    timer->cancel();  // the timer's own deletion now waits in the queue too, behind the block
    loop.reset();
    app.reset();
    std::_Exit(0);
}

TEST(QtRunLoopDeathTests, TheApplicationEndsWhileABlockHoldingTheLastReferenceToItsLoopWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a process of its own, with no application yet
    EXPECT_EXIT(quitWhileABlockHoldsTheLastReferenceToItsLoop(), ::testing::ExitedWithCode(0), "");
}

TEST(QtMenuTrackingTests, EveryMenuOfTheProcessBeginsAndEndsTracking) {
    test::ensureQtApp();
    QtMenuTracking tracking;
    int began = 0, ended = 0;
    auto b = tracking.observeBegin([&] { ++began; });
    auto e = tracking.observeEnd([&] { ++ended; });
    QMenu menu;
    QMenu* sub = menu.addMenu(QStringLiteral("More"));
    sub->addAction(QStringLiteral("Item"));
    menu.popup(QPoint(10, 10));
    spinUntil([&] { return began == 1; });
    sub->popup(QPoint(40, 40));
    spinUntil([&] { return began == 2; });
    EXPECT_EQ(began, 2);
    sub->hide();
    menu.hide();
    spinUntil([&] { return ended == 2; });
    EXPECT_EQ(ended, 2);
    b.reset();
    menu.popup(QPoint(10, 10));
    menu.hide();
    EXPECT_EQ(began, 2);
}

// A menu refilled while open deletes its shown submenu: that submenu's tracking ends with it,
// so the next menu to open is again the first one.
TEST(QtMenuTrackingTests, AMenuDeletedWhileShownEndsItsTracking) {
    test::ensureQtApp();
    QtMenuTracking tracking;
    int open = 0;
    auto b = tracking.observeBegin([&] { ++open; });
    auto e = tracking.observeEnd([&] { --open; });
    QMenu menu;
    auto* sub = new QMenu(QStringLiteral("More"), &menu);
    sub->addAction(QStringLiteral("Item"));
    menu.addMenu(sub);
    menu.popup(QPoint(10, 10));
    sub->popup(QPoint(40, 40));
    ASSERT_TRUE(spinUntil([&] { return open == 2; }));
    delete sub;
    spinUntil([&] { return open == 1; }, 300);
    EXPECT_EQ(open, 1);
    menu.hide();
    spinUntil([&] { return open == 0; }, 300);
    EXPECT_EQ(open, 0);
    // Shown again while shown: still one menu.
    menu.popup(QPoint(10, 10));
    menu.popup(QPoint(20, 20));
    menu.hide();
    spinUntil([&] { return open == 0; }, 300);
    EXPECT_EQ(open, 0);
}

TEST(QtKeysTests, AModifierKeyGivesItsSidesKeyCodeAndTheFlagsAfterTheChange) {
    struct Case {
        int key;
        quint32 keySym;
        uint32_t code;
        uint64_t flag;
    };
    const Case cases[] = {
        {Qt::Key_Shift, 0xffe1, 56, 0x20000},   {Qt::Key_Shift, 0xffe2, 60, 0x20000},
        {Qt::Key_Control, 0xffe3, 59, 0x40000}, {Qt::Key_Control, 0xffe4, 62, 0x40000},
        {Qt::Key_Alt, 0xffe9, 58, 0x80000},     {Qt::Key_Alt, 0xffea, 61, 0x80000},
        {Qt::Key_Meta, 0xffeb, 55, 0x100000},   {Qt::Key_Meta, 0xffec, 54, 0x100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keySym);
        // Pressed with shift already down: both flags; released: shift's only (or none).
        QKeyEvent down(QEvent::KeyPress, c.key, Qt::ShiftModifier, 0, c.keySym, 0);
        auto pressed = qtkeys::modifierChange(down, true);
        ASSERT_TRUE(pressed);
        EXPECT_EQ(pressed->keyCode, c.code);
        EXPECT_EQ(pressed->modifierFlags, 0x20000u | c.flag);
        QKeyEvent up(QEvent::KeyRelease, c.key, Qt::ShiftModifier, 0, c.keySym, 0);
        auto released = qtkeys::modifierChange(up, false);
        ASSERT_TRUE(released);
        EXPECT_EQ(released->modifierFlags, c.flag == 0x20000 ? 0u : 0x20000u);
    }
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 0, 0x61, 0);
    EXPECT_FALSE(qtkeys::modifierChange(letter, true));
}

TEST(QtKeysTests, QtKeysMapOntoTheProgramsKeyCodes) {
    struct Case {
        int key;
        bool keypad;
        std::optional<uint32_t> code;
    };
    const Case cases[] = {
        {Qt::Key_A, false, 0},       {Qt::Key_1, false, 18},      {Qt::Key_Exclam, false, 18},
        {Qt::Key_9, false, 25},      {Qt::Key_0, false, 29},      {Qt::Key_Equal, false, 24},
        {Qt::Key_Plus, false, 24},   {Qt::Key_Minus, false, 27},  {Qt::Key_Underscore, false, 27},
        {Qt::Key_Tab, false, 48},    {Qt::Key_Backtab, false, 48}, {Qt::Key_Return, false, 36},
        {Qt::Key_Space, false, 49},  {Qt::Key_Left, false, 123},  {Qt::Key_Right, false, 124},
        {Qt::Key_Down, false, 125},  {Qt::Key_Up, false, 126},    {Qt::Key_C, false, 8},
        {Qt::Key_F1, false, 122},    {Qt::Key_F5, false, 96},     {Qt::Key_F20, false, 90},
        {Qt::Key_Escape, false, 53}, {Qt::Key_1, true, 83},       {Qt::Key_Enter, true, 76},
        {Qt::Key_Shift, false, std::nullopt}, {Qt::Key_Control, false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(qtkeys::keyCode(c.key, c.keypad), c.code) << c.key;

    EXPECT_EQ(qtkeys::modifierFlags(Qt::ControlModifier | Qt::AltModifier), 0x40000u | 0x80000u);
    EXPECT_EQ(qtkeys::modifierFlags(Qt::ShiftModifier | Qt::MetaModifier), 0x20000u | 0x100000u);
    EXPECT_EQ(hotKeyModifiers(0x40000 | 0x80000), 0x1800u);
    EXPECT_EQ(hotKeyModifiers(0x40000 | 0x80000 | 0x20000), 0x1A00u);
    EXPECT_EQ(hotKeyModifiers(0x40000 | 0x80000 | 0x100000), 0x1900u);

    // ⌃⌥⇧= typed as Ctrl+Alt+Shift and the "+" that shift gives.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    auto k = qtkeys::keyEvent(event);
    ASSERT_TRUE(k);
    EXPECT_EQ(KeyCombo::fromEvent(*k), (KeyCombo{24, 0x1A00}));
    QKeyEvent lone(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_FALSE(qtkeys::keyEvent(lone));
}

TEST(LocalKeyRouterTests, KeysTypedIntoTheProgramsWindowsReachTheLocalMonitorsOnceAndMayBeSwallowed) {
    test::ensureQtApp();
    auto events = std::make_shared<SimInputEvents>();
    std::vector<InputEvent> seen;
    bool swallowEscape = true;
    auto token = events->addLocalMonitor(kKeyDownMask, [&](const InputEvent& e) {
        seen.push_back(e);
        return swallowEscape && e.keyCode == 53;
    });
    QWidget window;
    auto* edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    window.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == edit; }));
    LocalKeyRouter router(events);
    auto press = [&](int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(edit, &event);
    };

    press(Qt::Key_X, Qt::ShiftModifier, "X");
    EXPECT_EQ(edit->text(), "X") << "a key no monitor swallows reaches its widget";
    press(Qt::Key_Escape, Qt::NoModifier, "");
    swallowEscape = false;
    // The line edit leaves Escape to its parents: the monitors still see it once.
    press(Qt::Key_Escape, Qt::NoModifier, "");
    EXPECT_EQ(seen, (std::vector<InputEvent>{InputEvent::keyDown(7, kEventFlagShift), InputEvent::keyDown(53),
                                             InputEvent::keyDown(53)}));
    // A lone modifier has no key code and goes by.
    press(Qt::Key_Control, Qt::ControlModifier, "");
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
} // namespace qb
