#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/Tools/ArrangeController.h"
#include "Quorbelle/Tools/ArrangeLayout.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/SimDesktopScene.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/AppModelFixture.h"
#include "Support/GeometryPrinters.h"
#include "Support/QtApp.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/GridEngine.h"

#include <QImage>
#include <QKeyEvent>
#include <QWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

using Scene = SimDesktopScene;
constexpr double M = SimDesktopScene::kMargin;

// Two displays: the primary 1000 × 500 with a 24-point menu bar, and a taller one to its
// right reaching 100 points below and 200 above it. The arrangement is 1500 × 800 points,
// from screen y −100 to 700.
SimDesktopState twoScreens() {
    SimDesktopState s;
    s.screens = {{7, "Side", Rect(1000, -100, 500, 800), Rect(1000, -100, 500, 800), "Desktop 2 of 3"},
                 {1, "Main", Rect(0, 0, 1000, 500), Rect(0, 0, 1000, 476), std::nullopt}};
    return s;
}

struct ScaleCase {
    const char* name;
    Size viewport;
    double scale;
    Rect main, side;  // expected view rectangles; main's holds its menu bar
};

// A failing case names itself in the test list and the failure, not as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class SceneScaling : public ::testing::TestWithParam<ScaleCase> {};

// The arrangement is scaled to fit, centred, and turned upside down: a display whose
// screen y is higher is drawn higher. Windows are placed from accessibility coordinates.
TEST_P(SceneScaling, DisplaysAndWindowsLandAtTheirScaledPlaces) {
    const auto& c = GetParam();
    auto state = twoScreens();
    state.windows = {{1, 42, "On main", "App", Rect(100, 50, 200, 100)},
                     // Side's top is at accessibility y −200: 50 points below it, 100 right of its left edge.
                     {2, 43, "On side", "Other", Rect(1100, -150, 300, 200)}};
    Scene scene(state, c.viewport);
    EXPECT_DOUBLE_EQ(scene.scale(), c.scale);
    ASSERT_EQ(scene.displays().size(), 2u);
    EXPECT_EQ(scene.displays()[0].id, 7u);
    EXPECT_FALSE(scene.displays()[0].primary);
    EXPECT_EQ(scene.displays()[0].frame, c.side);
    EXPECT_EQ(scene.displays()[0].name, "Side");
    EXPECT_TRUE(scene.displays()[1].primary);  // at the origin, though listed second
    EXPECT_EQ(scene.displays()[1].frame, c.main);

    const double s = c.scale;
    const double mainTop = c.main.maxY() - 500 * s;  // below the menu bar grown upwards
    ASSERT_EQ(scene.windows().size(), 2u);
    EXPECT_EQ(scene.windows()[0].frame, Rect(c.main.x() + 100 * s, mainTop + 50 * s, 200 * s, 100 * s));
    EXPECT_EQ(scene.windows()[1].frame, Rect(c.side.x() + 100 * s, c.side.y() + 50 * s, 300 * s, 200 * s));
    // The screen-coordinate form of the same rectangle lands in the same place.
    EXPECT_EQ(scene.fromScreen(Rect(100, 350, 200, 100)), scene.windows()[0].frame);
}

INSTANTIATE_TEST_SUITE_P(
    Viewports, SceneScaling,
    ::testing::Values(
        ScaleCase{"exact", {1500 + 2 * M, 800 + 2 * M}, 1.0, Rect(M, M + 200, 1000, 500), Rect(M + 1000, M, 500, 800)},
        // Width limits: 0.5, and the 400-pixel-high arrangement is centred in 1000. The
        // 12-pixel menu bar grows by 10 to its least height, above the display.
        ScaleCase{"narrow", {750 + 2 * M, 1000}, 0.5, Rect(M, 390, 500, 260), Rect(M + 500, 300, 250, 400)},
        // Height limits: 0.5, and the 750-pixel-wide arrangement is centred in 2000.
        ScaleCase{"wide", {2000, 400 + 2 * M}, 0.5, Rect(625, M + 90, 500, 260), Rect(1125, M, 250, 400)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimDesktopSceneTests, AScalingCasePrintsAsItsName) {
    EXPECT_EQ(::testing::PrintToString(ScaleCase{"narrow", {1, 1}, 1, Rect(), Rect()}), "narrow");
}

TEST(SimDesktopSceneTests, LabelsAndTheFocusMark) {
    auto state = twoScreens();
    state.windows = {{1, 42, "Report.txt", "Editor", Rect(0, 30, 100, 100)},
                     {2, 42, std::nullopt, "Editor", Rect(0, 30, 100, 100)},
                     {3, 43, "", "Viewer", Rect(0, 30, 100, 100)}};
    state.focused = 2;
    Scene scene(state, {1500 + 2 * M, 800 + 2 * M});
    ASSERT_EQ(scene.windows().size(), 3u);
    EXPECT_EQ(scene.windows()[0].caption, "Report.txt");
    EXPECT_EQ(scene.windows()[0].subtitle, "Editor");
    // Untitled windows show their application's name in the title bar, nothing under it.
    EXPECT_EQ(scene.windows()[1].caption, "Editor");
    EXPECT_EQ(scene.windows()[1].subtitle, "");
    EXPECT_EQ(scene.windows()[2].caption, "Viewer");
    EXPECT_EQ(scene.windows()[2].subtitle, "");
    EXPECT_FALSE(scene.windows()[0].focused);
    EXPECT_TRUE(scene.windows()[1].focused);
    EXPECT_FALSE(scene.windows()[2].focused);
    ASSERT_TRUE(scene.focusedWindow());
    EXPECT_EQ(scene.focusedWindow()->id, 2);
    // A title bar at scale 1 is the window's 28 points, within the drawing limits.
    EXPECT_EQ(scene.windows()[0].titleBar, Rect(M, M + 200 + 30, 100, 24));

    // Each display's shown desktop, where its Spaces are known.
    EXPECT_EQ(scene.displays()[0].desktop, "Desktop 2 of 3");
    EXPECT_EQ(scene.displays()[1].desktop, std::nullopt);

    state.focused = std::nullopt;
    EXPECT_FALSE(Scene(state, {800, 400}).focusedWindow());
}

// On a 1366 × 768 screen the view opens as large as the screen lets it, and the arrangement
// of the preset's two displays is still drawn at a third of its size: the program's panels
// are drawn large enough to be read there, and the displays' labels lie clear of them.
TEST(SimDesktopSceneTests, OnASmallScreenThePanelsCanBeReadAndKeepClearOfTheDisplaysLabels) {
    SimDesktopState state;
    std::vector<Display> displays;
    for (const auto& d : SimDesktopPreset::defaultDisplays()) {
        state.screens.push_back({d.id, d.name, d.frame, d.visibleFrame, "Desktop 1 of 3"});
        displays.emplace_back(d.id, d.name, d.frame, d.visibleFrame);
    }
    const QSize opening = SimDesktopView::openingSize(QSize(1366, 768 - 28));  // below a taskbar
    EXPECT_EQ(opening, QSize(1366, 740) - SimDesktopView::kFrameAllowance);
    const Size viewport{double(opening.width()), double(opening.height())};
    const Scene scene(state, viewport, Scene::kLegiblePanelScale);
    ASSERT_LT(scene.scale(), 0.4) << "the arrangement itself is small";
    for (const auto& d : displays) {
        SCOPED_TRACE(d.name);
        const Rect toastFrame = Toasts::frameIn(d.visibleFrame);
        const Rect toast = scene.panelRect(toastFrame);
        const Rect arrange = scene.panelRect(ArrangeController::panelFrame(d, 1));
        EXPECT_NEAR(toast.height() / Toasts::kHeight, Scene::kLegiblePanelScale, 0.02);
        EXPECT_NEAR(toast.width() / Toasts::kWidth, Scene::kLegiblePanelScale, 0.02);
        EXPECT_NEAR(arrange.width() / ArrangeLayout::kWidth, Scene::kLegiblePanelScale, 0.02);
        // Grown about its centre: a point of the drawn toast is the point of its frame under it.
        EXPECT_NEAR(toast.midX(), scene.fromScreen(toastFrame).midX(), 1);
        const Point centre = Scene::panelScreenPoint(toastFrame, toast, toast.center());
        EXPECT_NEAR(centre.x, toastFrame.midX(), 1e-9);
        EXPECT_NEAR(centre.y, toastFrame.midY(), 1e-9);
        for (const auto& shown : scene.displays()) {
            EXPECT_FALSE(shown.label.intersects(toast)) << shown.name << "'s label under the toast";
            EXPECT_FALSE(shown.label.intersects(arrange)) << shown.name << "'s label under the arrange panel";
        }
        // A panel as wide as the display (its overlay) stays the display's own layer.
        EXPECT_EQ(scene.panelRect(d.frame), scene.fromScreen(d.frame));
    }
    for (const auto& shown : scene.displays()) {
        SCOPED_TRACE(shown.name);
        EXPECT_EQ(shown.label.minY(), shown.frame.maxY()) << "under the display";
        EXPECT_LE(shown.label.maxY(), viewport.height);
        EXPECT_EQ(shown.label.width(), shown.frame.width());
    }
    // Without a least scale for panels, each is drawn at its frame.
    const Scene plain(state, viewport);
    const Rect toastFrame = Toasts::frameIn(displays[0].visibleFrame);
    EXPECT_EQ(plain.panelRect(toastFrame), plain.fromScreen(toastFrame));
}

// A display with another right below it keeps its label inside its own bottom edge.
TEST(SimDesktopSceneTests, ADisplayWithAnotherBelowItKeepsItsLabelInside) {
    SimDesktopState s;
    s.screens = {{1, "Main", Rect(0, 0, 1000, 500), Rect(0, 0, 1000, 476), std::nullopt},
                 {2, "Below", Rect(0, -600, 1000, 600), Rect(0, -600, 1000, 600), std::nullopt}};
    const Scene scene(s, {1000 + 2 * M, 1100 + 2 * M + 40});
    const auto& main = scene.displays()[0];
    const auto& below = scene.displays()[1];
    EXPECT_FALSE(main.label.intersects(below.frame));
    EXPECT_LE(main.label.maxY(), main.frame.maxY());
    EXPECT_GE(main.label.minY(), main.frame.minY());
    EXPECT_EQ(below.label.minY(), below.frame.maxY());
}

TEST(SimDesktopSceneTests, TheMenuBarSpansThePrimaryDisplaysTopWithTheProgramsItemAtItsRightEnd) {
    auto state = twoScreens();
    state.frontmostName = "Editor";
    // At scale 1 the bar is the display's 24-point band.
    Scene full(state, {1500 + 2 * M, 800 + 2 * M});
    ASSERT_TRUE(full.menuBar());
    const auto& main = full.displays()[1].frame;
    EXPECT_EQ(full.menuBar()->frame, Rect(main.x(), main.y(), main.width(), 24));
    EXPECT_EQ(full.menuBar()->appName, "Editor");
    const auto& item = full.menuBar()->item;
    EXPECT_EQ(item.maxX(), main.maxX() - 8);
    EXPECT_EQ(item.y(), main.y());
    EXPECT_EQ(item.height(), 24);
    EXPECT_TRUE(item.contains(full.menuBar()->icon.center()));
    EXPECT_GE(full.menuBar()->icon.minX(), item.minX());
    EXPECT_LE(full.menuBar()->icon.maxX(), item.maxX());

    // Scaled down, the bar keeps a height a click can hit, and ends where the display's
    // visible frame begins: windows there stay uncovered.
    Scene small(state, {750 + 2 * M, 1000});
    ASSERT_TRUE(small.menuBar());
    EXPECT_EQ(small.menuBar()->frame.height(), Scene::kMinMenuBarHeight);
    EXPECT_EQ(small.menuBar()->frame.y(), small.displays()[1].frame.y());
    EXPECT_EQ(small.menuBar()->frame.maxY(), small.fromScreen(Rect(0, 0, 1000, 476)).minY());

    // A primary display at the arrangement's top leaves the bar no room above it: the
    // arrangement is scaled down until the bar fits in the view.
    SimDesktopState single;
    single.screens = {state.screens[1]};
    single.windows = {{1, 42, "Window", "App", Rect(100, 50, 200, 100)}};
    Scene fitted(single, {500 + 2 * M, 250 + 2 * M});
    EXPECT_DOUBLE_EQ(fitted.scale(), 0.48);
    EXPECT_EQ(fitted.displays()[0].frame, Rect(26, M, 480, 250));
    EXPECT_EQ(fitted.menuBar()->frame, Rect(26, M, 480, 22));
    EXPECT_EQ(fitted.windows()[0].frame, Rect(74, 50, 96, 48));

    // No display, no bar, nothing drawn.
    SimDesktopState none;
    none.windows = {{1, 42, "Lost", "App", Rect(0, 0, 10, 10)}};
    Scene empty(none, {800, 400});
    EXPECT_FALSE(empty.menuBar());
    EXPECT_TRUE(empty.displays().empty());
    EXPECT_TRUE(empty.windows().empty());
    EXPECT_EQ(empty.scale(), 0);
}

TEST(SimDesktopSceneTests, AClickHitsTheFrontWindowButNeverThroughTheMenuBar) {
    auto state = twoScreens();
    state.windows = {{1, 42, "Front", "A", Rect(50, 50, 200, 200)},
                     {2, 43, "Back", "B", Rect(0, 0, 400, 400)}};  // reaches under the menu bar
    Scene scene(state, {1500 + 2 * M, 800 + 2 * M});
    const Rect main = scene.displays()[1].frame;
    auto at = [&](double x, double y) { return Point{main.x() + x, main.y() + y}; };
    auto hit = [&](Point p) { return scene.windowAt(p) ? std::optional<int>(scene.windowAt(p)->id) : std::nullopt; };
    EXPECT_EQ(hit(at(100, 100)), 1);           // both: the front one
    EXPECT_EQ(hit(at(300, 300)), 2);           // only the back one
    EXPECT_EQ(hit(at(10, 10)), std::nullopt);  // the back one, under the menu bar
    EXPECT_EQ(hit(at(600, 300)), std::nullopt);  // the empty display
    EXPECT_EQ(hit(Point{1, 1}), std::nullopt);   // the desk outside every display
    EXPECT_FALSE(scene.isOnMenuItem(at(10, 10)));
    EXPECT_TRUE(scene.isOnMenuItem(scene.menuBar()->icon.center()));
}

// ---- The view on the simulated desktop ------------------------------------------------

// Counts the paintings of the widget it filters.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class SimDesktopViewTests : public ::testing::Test {
protected:
    // Shows the view and lets it be exposed and painted once.
    void showPainted() {
        view.resize(800, 400);
        view.show();
        for (int i = 0; i < 100 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    SimWindowID windowTitled(const std::string& title) const {
        for (const auto& w : desktop->accessibility->listWindows())
            if (w.window.title == title) return w.id;
        ADD_FAILURE() << "no window " << title;
        return -1;
    }
    std::optional<Scene::Window> sceneWindow(SimWindowID id) const {
        const Scene scene = view.scene();
        for (const auto& w : scene.windows())
            if (w.id == id) return w;
        return std::nullopt;
    }
    void click(Point p, Qt::MouseButton button = Qt::LeftButton) {
        QPointF local(p.x, p.y);
        QMouseEvent press(QEvent::MouseButtonPress, local, view.mapToGlobal(local), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, view.mapToGlobal(local), button, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &release);
    }
    void type(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(&view, &press);
    }

    QApplication& app = test::ensureQtApp();  // before any widget
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimulatedDesktopParts> desktop = makeSimulatedDesktop(loop);
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    SimDesktopView view{desktop, menu.get()};
};

TEST_F(SimDesktopViewTests, TheStateReadsTheDesktopFrontToBackWithNamesAndTheFocusedWindow) {
    desktop->accessibility->updateWindow(windowTitled("Inbox"), [](SimWindow& w) { w.minimized = true; });
    auto state = SimDesktopState::read(*desktop);
    ASSERT_EQ(state.screens.size(), 2u);
    EXPECT_EQ(state.screens[0].name, "Built-in Retina Display");
    EXPECT_EQ(state.screens[1].frame, Rect(1512, 0, 2560, 1440));
    std::vector<std::string> order;
    for (const auto& w : state.windows) order.push_back(*w.title + " / " + w.app);
    // The minimized window is not drawn.
    EXPECT_EQ(order, (std::vector<std::string>{"Shopping List / Notes", "zsh — 80×24 / Terminal", "Start Page / Safari"}));
    EXPECT_EQ(state.frontmostPid, SimDesktopPreset::kFrontmostPID);
    EXPECT_EQ(state.frontmostName, "Notes");
    EXPECT_EQ(state.focused, windowTitled("Shopping List"));
}

TEST_F(SimDesktopViewTests, AClickIntoAWindowFocusesAndRaisesIt) {
    view.resize(1280, 560);
    const SimWindowID terminal = windowTitled("zsh — 80×24"), notes = windowTitled("Shopping List");
    auto before = sceneWindow(terminal);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->focused);
    // The terminal's lower right corner is clear of the notes window in front of it.
    click({before->frame.maxX() - 5, before->frame.maxY() - 5});
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, 603);
    EXPECT_EQ(desktop->accessibility->focusedWindow(603), terminal);
    EXPECT_EQ(desktop->accessibility->windowsFrontToBack().front(), terminal);
    ASSERT_TRUE(view.scene().focusedWindow());
    EXPECT_EQ(view.scene().focusedWindow()->id, terminal);
    EXPECT_EQ(view.scene().menuBar()->appName, "Terminal");

    // A click on the bare wallpaper changes nothing.
    const Rect external = view.scene().displays()[1].frame;
    click({external.maxX() - 5, external.maxY() - 5});
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, 603);
    // Back into the notes window, now partly behind the terminal.
    auto notesNow = sceneWindow(notes);
    click({notesNow->frame.x() + 5, notesNow->frame.maxY() - 5});
    EXPECT_EQ(view.scene().focusedWindow()->id, notes);
    EXPECT_EQ(desktop->accessibility->windowsFrontToBack().front(), notes);
}

TEST_F(SimDesktopViewTests, TypedKeysReachTheRegisteredHotKeysOfTheDesktop) {
    std::vector<uint32_t> fired;
    desktop->hotKeys->installHandler([&](HotKeyID id) { fired.push_back(id.id); });
    desktop->hotKeys->registerHotKey(18, kControlKey | kOptionKey, {1, 1});               // ⌃⌥1
    desktop->hotKeys->registerHotKey(124, kControlKey | kOptionKey | kShiftKey, {1, 2});  // ⌃⌥⇧→
    desktop->hotKeys->registerHotKey(49, kCmdKey | kOptionKey, {1, 3});                   // ⌥⌘Space
    desktop->hotKeys->registerHotKey(96, 0, {1, 4});                                      // F5
    desktop->hotKeys->registerHotKey(48, 0, {1, 5});                                      // Tab

    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        std::optional<uint32_t> fires;
    };
    const std::vector<Case> cases = {
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, false, 1},
        {Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, false, 2},
        {Qt::Key_Space, Qt::MetaModifier | Qt::AltModifier, false, 3},
        {Qt::Key_F5, Qt::NoModifier, false, 4},
        {Qt::Key_Tab, Qt::NoModifier, false, 5},  // not taken for moving the keyboard focus
        {Qt::Key_1, Qt::ControlModifier, false, std::nullopt},
        {Qt::Key_Exclam, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, false, std::nullopt},
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, true, std::nullopt},  // a held key fires once
        {Qt::Key_Control, Qt::ControlModifier, false, std::nullopt},
    };
    for (const auto& c : cases) {
        fired.clear();
        type(c.key, c.modifiers, c.autoRepeat);
        if (c.fires) EXPECT_EQ(fired, std::vector<uint32_t>{*c.fires}) << "key " << c.key;
        else EXPECT_TRUE(fired.empty()) << "key " << c.key;
    }
}

// A typed key goes to the first of: a registered hot key; this program's local monitors
// while it has a key panel (a key they pass goes nowhere); the frontmost application, which
// the global monitors see.
TEST_F(SimDesktopViewTests, TypedKeysGoToHotKeysThenAKeyPanelsMonitorsThenTheFrontApplication) {
    std::vector<uint32_t> fired;
    desktop->hotKeys->installHandler([&](HotKeyID id) { fired.push_back(id.id); });
    desktop->hotKeys->registerHotKey(5, kControlKey | kOptionKey, {1, 9});  // ⌃⌥G
    std::vector<InputEvent> local, global;
    auto localMonitor = desktop->inputEvents->addLocalMonitor(kKeyDownMask, [&](const InputEvent& e) {
        local.push_back(e);
        return e.keyCode != 40;  // K passes on
    });
    auto globalMonitor = desktop->inputEvents->addGlobalMonitor(kKeyDownMask, [&](const InputEvent& e) { global.push_back(e); });
    bool keyPanel = false;
    desktop->hasKeyPanel = [&] { return keyPanel; };
    const int front = desktop->workspace->frontmostApplication()->pid;

    // No key panel: the front application receives the key; the hot key fires either way.
    type(Qt::Key_1, Qt::NoModifier);
    type(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(fired, std::vector<uint32_t>{9});
    EXPECT_TRUE(local.empty());
    ASSERT_EQ(global.size(), 1u);
    EXPECT_EQ(global[0].keyCode, 18u);
    ASSERT_EQ(desktop->receivedKeys.size(), 1u);
    EXPECT_EQ(desktop->receivedKeys[0].pid, front);

    // A key panel: keys, keypad ones with their own codes, reach the local monitors only.
    keyPanel = true;
    global.clear();
    desktop->receivedKeys.clear();
    type(Qt::Key_3, Qt::KeypadModifier);
    type(Qt::Key_Enter, Qt::KeypadModifier);
    type(Qt::Key_0, Qt::KeypadModifier);
    type(Qt::Key_K, Qt::ShiftModifier);  // not swallowed, and still nobody else's
    type(Qt::Key_Escape, Qt::NoModifier);
    type(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);  // hot keys stay first
    std::vector<uint32_t> codes;
    for (const auto& e : local) codes.push_back(e.keyCode);
    EXPECT_EQ(codes, (std::vector<uint32_t>{85, 76, 82, 40, 53}));
    EXPECT_EQ(local[3].modifierFlags, kEventFlagShift);
    EXPECT_EQ(fired, (std::vector<uint32_t>{9, 9}));
    EXPECT_TRUE(global.empty());
    EXPECT_TRUE(desktop->receivedKeys.empty());
}

TEST_F(SimDesktopViewTests, AClickOnTheProgramsItemInTheMenuBarOpensItsMenu) {
    view.resize(1280, 560);
    view.show();
    auto bar = view.scene().menuBar();
    ASSERT_TRUE(bar);
    // Elsewhere on the bar: no menu, and no window under the bar takes the click.
    const int front = desktop->workspace->frontmostApplication()->pid;
    click({bar->frame.x() + 40, bar->frame.midY()});
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, front);

    click(bar->icon.center());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(view.isMenuOpen());
    menu->hide();
    EXPECT_FALSE(view.isMenuOpen());
    view.hide();
}

// A window move that waits between its frames on the main thread is painted frame by frame:
// every write that changes the desktop repaints at once; reads and writes that change
// nothing do not.
TEST_F(SimDesktopViewTests, FollowingWindowWritesRepaintsOnEachChange) {
    PaintCounter counter;
    showPainted();
    view.installEventFilter(&counter);
    view.followWindowWrites();

    auto& ax = *desktop->accessibility;
    const SimWindowID notes = windowTitled("Shopping List");
    AXElement element = ax.windowElement(notes);
    ax.copyAttributeValue(element, ax::kPosition);
    EXPECT_EQ(counter.paints, 0);
    ax.setAttributeValue(element, ax::kPosition, AXAttributeValue(Point{300, 200}));
    EXPECT_EQ(counter.paints, 1);
    ax.setAttributeValue(element, ax::kPosition, AXAttributeValue(Point{300, 200}));
    EXPECT_EQ(counter.paints, 1);
    ax.setAttributeValue(element, ax::kPosition, AXAttributeValue(Point{340, 220}));
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(sceneWindow(notes)->frame, view.scene().fromAccessibility(Rect(340, 220, 700, 560)));
    view.removeEventFilter(&counter);
    view.hide();
}

// The view keeps no timer, so an idle desktop never wakes the program for it; every change
// the desktop reports is painted with the next turn of the event loop.
TEST_F(SimDesktopViewTests, RepaintsOnEachReportedChangeAndKeepsNoTimer) {
    showPainted();
    for (const QTimer* timer : view.findChildren<QTimer*>()) EXPECT_FALSE(timer->isActive());
    PaintCounter counter;
    view.installEventFilter(&counter);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "painted without a change";

    auto& ax = *desktop->accessibility;
    const SimWindowID notes = windowTitled("Shopping List");
    const SimWindowID terminal = windowTitled("zsh — 80×24");
    SimWindowID opened = -1;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"the program moves a window",
         [&] { ax.setAttributeValue(ax.windowElement(notes), ax::kPosition, AXAttributeValue(Point{300, 200})); }},
        {"a window changes", [&] { ax.updateWindow(notes, [](SimWindow& w) { w.title = "Groceries"; }); }},
        {"a window opens", [&] { opened = ax.addWindow(603, SimWindow{}); }},
        {"a window closes", [&] { ax.removeWindow(opened); }},
        {"a click focuses a window", [&] { desktop->focusWindow(603, terminal); }},
        {"another application comes to the front", [&] { desktop->workspace->activate(601); }},
        {"another desktop is shown", [&] { ASSERT_TRUE(desktop->spaces->switchTo(2)); }},
        {"the displays change", [&] {
             desktop->displays->reshape(SimDesktopPreset::kExternalID, Rect(1512, 0, 1920, 1080),
                                        Rect(1512, 0, 1920, 1056));
             desktop->displays->postScreenParametersChanged();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        counter.paints = 0;
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 1);
    }
    view.removeEventFilter(&counter);
    view.hide();
}

// ---- End to end: the program on the simulated desktop, watched through the view --------

class SimDesktopViewEndToEnd : public test::AppModelFixture {
protected:
    QApplication& app = test::ensureQtApp();

    // The bounding box of the focus mark's pixels in a rendering; none without any.
    static std::optional<Rect> focusMark(const QImage& image) {
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x];
                if (std::abs(qRed(c) - 255) > 6 || std::abs(qGreen(c) - 140) > 6 || qBlue(c) > 6) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0) return std::nullopt;
        return Rect(left, top, right - left + 1, bottom - top + 1);
    }

    static void expectMarkAt(const std::optional<Rect>& mark, const Rect& expected) {
        ASSERT_TRUE(mark) << "no focused window drawn";
        EXPECT_NEAR(mark->minX(), expected.minX(), 1);
        EXPECT_NEAR(mark->maxX(), expected.maxX(), 1);
        EXPECT_NEAR(mark->minY(), expected.minY(), 1);
        EXPECT_NEAR(mark->maxY(), expected.maxY(), 1);
    }
};

// ⌃⌥1 typed into the view moves the focused window of another application into zone 1 of
// its display's grid, and the rendering shows it there.
TEST_F(SimDesktopViewEndToEnd, ControlOptionOneMovesTheFocusedWindowIntoZoneOneOnScreen) {
    desktop = makeSimulatedDesktop(loop);
    auto model = makeModel();
    model->start();
    auto menu = std::make_unique<QMenu>();
    SimDesktopView view(desktop, menu.get());
    view.resize(1280, 560);

    SimWindowID notes = -1;
    for (const auto& w : desktop->accessibility->listWindows())
        if (w.window.title == "Shopping List") notes = w.id;
    const Rect before = desktop->accessibility->frame(notes);
    const SimDesktopScene scene = view.scene();
    ASSERT_TRUE(scene.focusedWindow());
    EXPECT_EQ(scene.focusedWindow()->id, notes);
    expectMarkAt(focusMark(view.grab().toImage().convertToFormat(QImage::Format_RGB32)),
                 scene.fromAccessibility(before));

    // Zone 1 of the laptop's grid, where the window is now.
    const auto displays = model->displays.get();
    const double primary = Geometry::primaryHeight(displays);
    auto zone = GridEngine::apply(GridAction::zone(1), Geometry::flipped(before, primary), displays,
                                  [&](const Display& d) { return model->grids().grid(d); });
    ASSERT_TRUE(zone);
    const Rect laptop = scene.displays()[0].frame;
    const Rect zoneInView = scene.fromScreen(*zone);
    ASSERT_TRUE(laptop.intersection(zoneInView) == zoneInView) << "zone 1 lies on the window's display";
    ASSERT_FALSE(zoneInView == scene.fromAccessibility(before));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(&view, &press);
    loop->advance(1);

    EXPECT_EQ(model->lastResult.get(), std::optional<std::string>("Zone 1 → Notes"));
    EXPECT_TRUE(GridEngine::framesMatch(Geometry::flipped(desktop->accessibility->frame(notes), primary), *zone, 2));
    expectMarkAt(focusMark(view.grab().toImage().convertToFormat(QImage::Format_RGB32)), zoneInView);
}

// Shift held while a window is dragged by its title bar in the view: mid-drag the overlay
// shows the grid with zone 2 lit; the release snaps the window into zone 2.
TEST_F(SimDesktopViewEndToEnd, ShiftDraggingATitleBarIntoZoneTwoSnapsTheWindowThere) {
    desktop = makeSimulatedDesktop(loop);
    auto model = makeModel();
    model->start();
    loop->runPending();
    auto menu = std::make_unique<QMenu>();
    SimDesktopView view(desktop, menu.get());
    view.resize(1280, 560);

    SimWindowID notes = -1;
    for (const auto& w : desktop->accessibility->listWindows())
        if (w.window.title == "Shopping List") notes = w.id;
    const auto displays = model->displays.get();
    const Display laptop = displays.front().frame.origin == Point{0, 0} ? displays.front() : displays.back();
    const GridSpec grid = model->grids().grid(laptop);
    ASSERT_GE(grid.zones().size(), 2u);
    const Rect zone2 = GridLayout::frame(grid.zones()[1].cells, grid, laptop.visibleFrame);
    const SimDesktopScene scene = view.scene();

    auto send = [&](QEvent::Type type, Point at, Qt::MouseButtons buttons) {
        QPointF local(at.x, at.y);
        QMouseEvent event(type, local, view.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&view, &event);
        loop->runPending();
    };
    const Rect title = scene.fromAccessibility(desktop->accessibility->frame(notes));
    const Point grab{title.midX(), title.minY() + 3};
    const Rect zoneInView = scene.fromScreen(zone2);
    const Point into{zoneInView.midX(), zoneInView.midY()};
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    loop->advance(0.06);
    send(QEvent::MouseMove, {grab.x + 1, grab.y + 1}, Qt::LeftButton);
    loop->advance(0.06);
    send(QEvent::MouseMove, {(grab.x + into.x) / 2, (grab.y + into.y) / 2}, Qt::LeftButton);
    loop->advance(0.06);
    send(QEvent::MouseMove, into, Qt::LeftButton);

    auto panel = model->overlay().panel(laptop.monitorID);
    ASSERT_TRUE(panel && panel->isVisible());
    auto content = std::dynamic_pointer_cast<OverlayModel>(panel->content());
    ASSERT_TRUE(content && content->content());
    EXPECT_EQ(content->content()->style, ZoneOverlay::Style::dragging);
    EXPECT_EQ(content->content()->target, grid.zones()[1].cells);

    send(QEvent::MouseButtonRelease, into, Qt::NoButton);
    loop->advance(0.05);
    test::finishMoves(*loop, *model);
    const double primary = Geometry::primaryHeight(displays);
    EXPECT_EQ(Geometry::flipped(desktop->accessibility->frame(notes), primary), zone2);
    EXPECT_EQ(model->lastResult.get(), std::optional<std::string>("Snap → Notes"));
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace qb
