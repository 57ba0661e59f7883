// The simulated desktop's view with desktops: the desktop each display shows, only the
// windows of shown desktops, the system's desktop shortcuts typed into the view, the
// desk's menu that unplugs and plugs in the external monitor, and the window server's
// mouse events reaching the global monitors.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Tools/SpacesController.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/SimDeskControls.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace qb {
namespace {

using Route = SimulatedDesktopParts::KeyRoute;
using Strings = std::vector<std::string>;

class SimDeskControlsTests : public test::AppModelFixture {
protected:
    SimDeskControlsTests() { desktop = makeSimulatedDesktop(loop); }

    void type(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(view.get(), &press);
    }
    void rightClick(Point p) {
        QPointF local(p.x, p.y);
        QMouseEvent press(QEvent::MouseButtonPress, local, view->mapToGlobal(local), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &press);
    }
    Strings labels() {
        Strings out;
        const SimDesktopScene scene = view->scene();
        for (const auto& d : scene.displays()) out.push_back(d.desktop.value_or("-"));
        return out;
    }
    Strings captions() {
        Strings out;
        const SimDesktopScene scene = view->scene();
        for (const auto& w : scene.windows()) out.push_back(w.caption);
        std::sort(out.begin(), out.end());
        return out;
    }
    QMenu* deskMenu() { return view->findChild<QMenu*>(QStringLiteral("deskMenu")); }
    Strings deskMenuTitles() {
        Strings out;
        if (auto* menu = deskMenu())
            for (QAction* a : menu->actions()) out.push_back(a->text().toStdString());
        return out;
    }
    // A point of the view on the external monitor's bare wallpaper.
    Point bareWallpaper() {
        const Rect external = view->scene().displays()[1].frame;
        return {external.maxX() - 5, external.maxY() - 5};
    }

    QApplication& app = test::ensureQtApp();
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    std::unique_ptr<SimDesktopView> view;

    void makeView() {
        view = std::make_unique<SimDesktopView>(desktop, menu.get());
        view->resize(1280, 560);
    }
};

TEST_F(SimDeskControlsTests, TypedDesktopShortcutsSwitchTheFocusedDisplayAndTheViewShowsOnlyItsDesktop) {
    makeView();
    EXPECT_EQ(labels(), (Strings{"Desktop 1 of 3", "Desktop 1 of 3"}));
    EXPECT_EQ(captions(), (Strings{"Inbox", "Shopping List", "Start Page", "zsh — 80×24"}));
    // ⌃1 is the system's before it is anyone's hot key.
    std::vector<uint32_t> fired;
    desktop->hotKeys->installHandler([&](HotKeyID id) { fired.push_back(id.id); });
    desktop->hotKeys->registerHotKey(18, kControlKey, {1, 1});

    type(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(labels(), (Strings{"Desktop 2 of 3", "Desktop 1 of 3"}));
    EXPECT_EQ(captions(), (Strings{"Inbox", "Start Page"}));
    type(Qt::Key_Right, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(labels(), (Strings{"Desktop 3 of 3", "Desktop 1 of 3"}));
    type(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(labels(), (Strings{"Desktop 2 of 3", "Desktop 1 of 3"}));
    type(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(labels(), (Strings{"Desktop 1 of 3", "Desktop 1 of 3"}));
    EXPECT_EQ(captions(), (Strings{"Inbox", "Shopping List", "Start Page", "zsh — 80×24"}));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(desktop->typeKey(19, kEventFlagControl), Route::system);
    EXPECT_EQ(desktop->typeKey(21, kEventFlagControl), Route::application);  // ⌃4 is off
}

TEST_F(SimDeskControlsTests, TheDesktopLabelNeedsTheDisplaysSpacesAndADesktopInFront) {
    SimSpaces spaces;
    SimDisplay laptop = SimDesktopPreset::laptop();
    EXPECT_EQ(desktopLabel(spaces, laptop), std::nullopt);
    spaces.setDisplays({{*laptop.uuid, 7, {{5, 0}, {6, 4}, {7, 0}}}});
    EXPECT_EQ(desktopLabel(spaces, laptop), "Desktop 2 of 2");
    spaces.switchTo(6);
    EXPECT_EQ(desktopLabel(spaces, laptop), std::nullopt);  // a full-screen app
    laptop.uuid.reset();
    spaces.switchTo(5);
    EXPECT_EQ(desktopLabel(spaces, laptop), std::nullopt);
}

TEST_F(SimDeskControlsTests, ARightClickOnTheDeskUnplugsAndPlugsInTheExternalMonitor) {
    makeView();
    int notices = 0;
    auto token = desktop->displays->observeScreenParameters([&] { ++notices; });
    // On a window, a right click offers no hardware.
    const Rect front = view->scene().windows()[0].frame;
    rightClick({front.midX(), front.midY()});
    EXPECT_EQ(deskMenu(), nullptr);

    rightClick(bareWallpaper());
    ASSERT_EQ(deskMenuTitles(), (Strings{"Disconnect Studio 27"}));
    deskMenu()->actions()[0]->trigger();
    deskMenu()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(view->scene().displays().size(), 1u);
    // Safari and Mail came over to the laptop's panel.
    EXPECT_EQ(captions(), (Strings{"Inbox", "Shopping List", "Start Page", "zsh — 80×24"}));

    const Rect laptop = view->scene().displays()[0].frame;
    rightClick({laptop.maxX() - 3, laptop.maxY() - 3});
    ASSERT_EQ(deskMenuTitles(), (Strings{"Connect Studio 27"}));
    deskMenu()->actions()[0]->trigger();
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(labels(), (Strings{"Desktop 1 of 3", "Desktop 1 of 3"}));
}

TEST_F(SimDeskControlsTests, TheWindowServersMouseEventsReachTheGlobalMonitorsOnTheMainLoop) {
    std::vector<InputEvent> seen;
    InputEventMask mask = eventMask(InputEventType::mouseMoved) | eventMask(InputEventType::leftMouseDown) |
                          eventMask(InputEventType::leftMouseDragged) | eventMask(InputEventType::leftMouseUp);
    auto monitor = desktop->inputEvents->addGlobalMonitor(mask, [&](const InputEvent& e) { seen.push_back(e); });
    SpacesController::performGesture(*desktop->syntheticInput, *desktop->syntheticInput,
                                     SpaceMovePlan::Step::toDesktop(2), Point{430, 104});
    EXPECT_TRUE(seen.empty());  // not on the gesture's own thread
    loop->runPending();
    ASSERT_EQ(seen.size(), 10u);  // moved, down, six drags, the last drag, up
    EXPECT_EQ(seen[0].type, InputEventType::mouseMoved);
    EXPECT_EQ(seen[1].type, InputEventType::leftMouseDown);
    EXPECT_EQ(seen[1].location, (Point{430, 982 - 104}));  // screen coordinates, y up
    EXPECT_EQ(seen[1].pressedButtons, kLeftMouseButton);
    EXPECT_EQ(seen[8].type, InputEventType::leftMouseDragged);
    EXPECT_EQ(seen[8].location, (Point{437, 878}));
    EXPECT_EQ(seen[9].type, InputEventType::leftMouseUp);
    EXPECT_EQ(seen[9].pressedButtons, 0u);
}

// ⌃⌥⇧→ typed into the view carries the focused window to the next desktop: the view
// switches to it with the window there, and the result names the desktop.
TEST_F(SimDeskControlsTests, ControlOptionShiftRightCarriesTheFocusedWindowToDesktopTwo) {
    defaults->preset("spacesEnabled", true);
    auto model = makeModel();
    model->start();
    makeView();
    type(Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    loop->advance(1);
    EXPECT_EQ(model->lastResult.get(), std::optional<std::string>("Moved Notes to Desktop 2"));
    EXPECT_EQ(labels(), (Strings{"Desktop 2 of 3", "Desktop 1 of 3"}));
    EXPECT_EQ(captions(), (Strings{"Inbox", "Shopping List", "Start Page"}));
    ASSERT_TRUE(view->scene().focusedWindow());
    EXPECT_EQ(view->scene().focusedWindow()->caption, "Shopping List");
}

} // namespace
} // namespace qb
