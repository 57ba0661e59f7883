#include "Quorbelle/UI/Editor/EditorCanvasWidget.h"
#include "Quorbelle/UI/Editor/GridEditorWidget.h"
#include "Platform/Qt/QtAppWindows.h"
#include "Quorbelle/UI/Editor/EditorWindows.h"
#include "Quorbelle/UI/Settings/SettingsWindows.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"
#include "Quorbelle/UI/Settings/RecorderView.h"
#include "Quorbelle/UI/Settings/SetupsPaneWidget.h"
#include "Quorbelle/UI/Settings/ShapesPaneWidget.h"
#include "Quorbelle/UI/Settings/ShortcutsPaneWidget.h"
#include "Support/KeyMonitors.h"
#include "Support/GridEditorFixture.h"
#include "Support/QtApp.h"
#include "Support/ZoneListProbe.h"
#include "WindowCore/Geometry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace qb {
namespace {

// The width of a window's decoration on the offscreen platform, known only once it shows.
constexpr int kDecoration = 2;

// The model of the simulated desktop with the program's windows on Qt.
class QtWindowsTest : public test::GridEditorFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        qtWindows = std::make_shared<QtAppWindowHost>();
        qtWindows->setDefaults(defaults);
        teachSettingsWindow(*qtWindows);
        teachGridEditorWindow(*qtWindows);
        auto s = services();
        s.windows = qtWindows;
        model = AppModel::make(s);
        model->start();
        loop->runPending();
        laptop = model->displays.get()[0];
        studio = model->displays.get()[1];
    }
    void TearDown() override {
        // The windows go with the model; no window outlives the test.
        model.reset();
    }
    QWidget* frameOf(AppWindow* window) { return static_cast<QtAppWindow*>(window)->widget(); }
    template <class T>
    T* content(AppWindow* window) {
        return frameOf(window)->findChild<T*>();
    }

    std::shared_ptr<QtAppWindowHost> qtWindows;
};

TEST_F(QtWindowsTest, SettingsWindowAfterAMonitorSetupsRequest) {
    model->requestedPane = std::string("Monitor Setups");
    model->settings().show();
    AppWindow* window = model->settings().window();
    ASSERT_NE(window, nullptr);
    QWidget* frame = frameOf(window);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Quorbelle Settings");
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    auto* settings = content<SettingsWindowWidget>(window);
    ASSERT_NE(settings, nullptr);
    QApplication::processEvents();
    // The row of the requested pane is selected, and the sidebar is 170 wide.
    EXPECT_EQ(settings->sidebar()->currentRow(), 2);
    EXPECT_EQ(settings->sidebar()->currentItem()->text(), "Monitor Setups");
    EXPECT_EQ(settings->sidebar()->width(), 170);
    EXPECT_GE(settings->minimumWidth(), 680);
    EXPECT_GE(settings->minimumHeight(), 460);
    EXPECT_EQ(settings->detail()->findChild<QLabel*>("paneTitle")->text(), "Monitor Setups");
    EXPECT_NE(qobject_cast<SetupsPaneWidget*>(settings->detail()), nullptr);
    EXPECT_FALSE(model->requestedPane.get());

    // A click on another row selects that pane and builds its detail anew.
    QWidget* before = settings->detail();
    settings->sidebar()->setCurrentRow(5);
    EXPECT_EQ(model->settings().view()->pane(), Pane::shapes);
    EXPECT_NE(settings->detail(), before);
    EXPECT_EQ(settings->detail()->findChild<QLabel*>("paneTitle")->text(), "App Shapes");
    EXPECT_NE(qobject_cast<ShapesPaneWidget*>(settings->detail()), nullptr);

    // Closing only hides it; the next show brings back the same window on the same pane.
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    model->settings().show();
    EXPECT_EQ(frameOf(model->settings().window()), frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(settings->sidebar()->currentRow(), 5);
    // A request while it is open switches it at once.
    model->requestedPane = std::string("Projects");
    EXPECT_EQ(settings->sidebar()->currentRow(), 3);
}

TEST_F(QtWindowsTest, OpeningAMinimisedWindowBringsItBack) {
    model->settings().show();
    QWidget* settings = frameOf(model->settings().window());
    model->gridEditor().show(studio);
    QWidget* editor = frameOf(model->gridEditor().window());
    for (QWidget* window : {settings, editor}) {
        window->showMinimized();
        QApplication::processEvents();
        ASSERT_TRUE(window->isMinimized());
    }
    // Opened again from the menu (or a second start's hand-over): both come back.
    model->settings().show();
    QApplication::processEvents();
    EXPECT_FALSE(settings->isMinimized());
    EXPECT_TRUE(settings->isVisible());
    model->gridEditor().window()->makeKeyAndOrderFront();
    QApplication::processEvents();
    EXPECT_FALSE(editor->isMinimized());
}

TEST_F(QtWindowsTest, TheSettingsFrameIsKeptUnderItsAutosaveName) {
    defaults->set("QuorbelleSettings", DefaultsValue(std::string("10 20 820 590")));
    model->settings().show();
    QWidget* frame = frameOf(model->settings().window());
    // The kept size is taken, as far as the screen holds it with the window's frame;
    // centring then places it on the screen.
    const QSize room = screenRoom(frame);
    EXPECT_EQ(frame->size(), QSize(820, 590).boundedTo(room));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed before it is shown, when the frame's decoration is not known yet: within it.
    EXPECT_LE(std::abs(frame->geometry().center().x() - screen.center().x()), kDecoration);
    frame->move(40, 50);
    QApplication::processEvents();
    auto kept = parseFrameAutosaveText(defaults->string("QuorbelleSettings").value_or(""));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->minX(), frame->geometry().x());
    EXPECT_EQ(kept->width(), std::min(820, room.width()));
}

TEST_F(QtWindowsTest, TheEditorGoesOverTheOtherDisplaysPictureAboveOtherWindows) {
    std::optional<Point> asked;
    qtWindows->setLocator([&](Point p) -> std::optional<QPoint> {
        asked = p;
        return QPoint(700, 400);
    });
    model->gridEditor().show(studio);
    QWidget* frame = frameOf(model->gridEditor().window());
    EXPECT_EQ(frame->windowTitle(), "Edit Grid — Studio 27");
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    // Its size, as far as the screen holds it (the offscreen screen is 800 wide).
    EXPECT_EQ(frame->size(), QSize(1000, 660).boundedTo(screenRoom(frame)));
    EXPECT_LT(frame->width(), 1000);
    // The centre of the laptop's visible frame, found on the screen.
    EXPECT_EQ(asked, (Point{756, 479}));
    // Centred on that point, as far as the screen allows: a window as wide as the screen
    // (the offscreen screen is 800 wide) starts at its left edge.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = frame->geometry();
    EXPECT_GE(placed.left(), area.left());
    EXPECT_LE(std::abs(placed.center().y() - 400), kDecoration);
    EXPECT_LE(placed.left(), area.left() + kDecoration);
    EXPECT_LE(frame->frameGeometry().right(), area.right()) << "the whole window on the screen";
    ASSERT_NE(content<GridEditorWidget>(model->gridEditor().window()), nullptr);

    // The title bar's close button hides every overlay panel.
    ASSERT_TRUE(overlayOn(studio));
    frame->close();
    EXPECT_FALSE(overlayOn(studio));

    // Without the desktop's picture on the screen, the window centres itself.
    qtWindows->setLocator([](Point) { return std::optional<QPoint>(); });
    model->gridEditor().show(studio);
    QWidget* second = frameOf(model->gridEditor().window());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((second->geometry().center() - screen.center()).manhattanLength(), 2 * kDecoration);
}

// A left-button mouse event at a point of the canvas's own coordinates.
void mouseAt(EditorCanvasWidget& w, QEvent::Type type, Point p, Qt::MouseButtons buttons) {
    const Rect c = w.canvas().geometry({double(w.width()), double(w.height())}).canvas;
    const QPointF at(p.x + c.minX(), p.y + c.minY());
    QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// From the editor's window to a hot key: three columns with a moved divider, a new zone
// over two blocks moved up to number 1, "Save & Use", then ⌃⌥1 on a window of Studio 27.
TEST_F(QtWindowsTest, SaveAndUseThenTheZoneOneHotKeyMovesTheWindowIntoTheNewZone) {
    model->gridEditor().show(studio);
    auto* editor = content<GridEditorWidget>(model->gridEditor().window());
    ASSERT_NE(editor, nullptr);
    QApplication::processEvents();

    editor->columns()->up()->click();
    ASSERT_EQ(editor->widths()->text(), "Widths 33 / 33 / 33 %");
    auto& split = *editor->splitCanvas();
    const auto handle = split.scene().handles.at(0);
    const auto g = split.canvas().geometry({double(split.width()), double(split.height())});
    const Point to{g.shown.margin + (g.canvas.width() - 2 * g.shown.margin) * 0.25, handle.centre.y};
    mouseAt(split, QEvent::MouseButtonPress, handle.centre, Qt::LeftButton);
    mouseAt(split, QEvent::MouseMove, to, Qt::LeftButton);
    mouseAt(split, QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_EQ(editor->widths()->text(), "Widths 25 / 42 / 33 %");

    editor->next()->click();
    QApplication::processEvents();
    // A drag across the middle and right blocks selects both.
    auto& zones = *editor->zonesCanvas();
    const auto zg = zones.canvas().geometry({double(zones.width()), double(zones.height())});
    mouseAt(zones, QEvent::MouseButtonPress, zg.frame({1, 0, 1, 1}).center(), Qt::LeftButton);
    mouseAt(zones, QEvent::MouseMove, zg.frame({2, 0, 1, 1}).center(), Qt::LeftButton);
    mouseAt(zones, QEvent::MouseButtonRelease, zg.frame({2, 0, 1, 1}).center(), Qt::NoButton);
    ASSERT_EQ(editor->selectionText()->text(), "2 blocks selected. ⇧/⌘-click to add or remove.");
    editor->newZone()->click();
    ASSERT_EQ(test::selectedZoneRow(*editor), 3);  // after Halves' Left, Right and Full
    for (int i = 0; i < 3; ++i) editor->moveUp()->click();
    ASSERT_EQ(test::zoneRowText(*editor, 0), "Center – Right");
    ASSERT_EQ(test::zoneRowText(*editor, 0, ZoneListModel::ShortcutRole), "⌃⌥1");

    editor->save()->click();
    EXPECT_FALSE(model->gridEditor().window()->isVisible());
    const GridSpec saved = model->grids().grid(studio);
    EXPECT_EQ(saved.name, "Halves (edited)");
    EXPECT_EQ(saved.family, "Custom");
    EXPECT_EQ(saved.columns, (std::vector<double>{25, 41.7, 33.3}));
    EXPECT_EQ(saved.zones().at(0), (Zone{"Center – Right", {1, 0, 2, 1}}));
    // The new grid flashes on Studio 27 after the close.
    EXPECT_EQ(overlayOn(studio), ZoneOverlay::Content::of(saved));

    // Safari's window lies on Studio 27: focus it and press ⌃⌥1.
    model->animateMoves = false;
    desktop->focusWindow(kSafari, windowTitled("Start Page"));
    loop->runPending();
    ASSERT_TRUE(desktop->hotKeys->press(18, 0x1800));
    const Rect zone = GridLayout::frame(saved.zones()[0], saved, studio.visibleFrame);
    EXPECT_EQ(ax().frame(windowTitled("Start Page")), Geometry::flipped(zone, Geometry::primaryHeight(model->displays.get())));
    EXPECT_EQ(model->lastResult.get(), "Zone 1 → Safari");
}

TEST(FrameAutosaveText, RoundTripsWholeFramesAndRefusesAnythingElse) {
    EXPECT_EQ(frameAutosaveText(Rect(120.4, -30.6, 760, 560)), "120 -31 760 560");
    EXPECT_EQ(parseFrameAutosaveText("120 -31 760 560"), Rect(120, -31, 760, 560));
    for (const char* bad : {"", "1 2 3", "1 2 3 4 5", "1 2 0 4", "1 2 3 -4", "a b c d", "1 2 nan 4", "1 2 inf 4",
                            "1e300 0 10 10", "0 -1e300 10 10", "0 0 1e300 10", "0 0 10 40000"})
        EXPECT_FALSE(parseFrameAutosaveText(bad)) << bad;
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// A pane switch and a closed (hidden) settings window each end a recording in the
// Shortcuts pane: no key monitor is left and the hot keys fire again.
TEST_F(QtWindowsTest, LeavingTheShortcutsPaneOrClosingTheWindowEndsRecording) {
    model->requestedPane = std::string("Shortcuts");
    model->settings().show();
    auto* settings = content<SettingsWindowWidget>(model->settings().window());
    ASSERT_NE(settings, nullptr);
    auto record = [&] {
        QApplication::processEvents();  // the new detail shows once the loop runs
        auto* pane = qobject_cast<ShortcutsPaneWidget*>(settings->detail());
        ASSERT_NE(pane, nullptr);
        pane->rowOf(ShortcutAction::zone1)->labelButton()->click();
        ASSERT_EQ(test::keyDownMonitors(*desktop->inputEvents), 1u);
        ASSERT_FALSE(desktop->hotKeys->press(19, 0x1800));
    };
    record();
    settings->sidebar()->setCurrentRow(0);
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
    EXPECT_TRUE(desktop->hotKeys->press(19, 0x1800));

    settings->sidebar()->setCurrentRow(6);
    record();
    frameOf(model->settings().window())->close();
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
    EXPECT_TRUE(desktop->hotKeys->press(19, 0x1800));
}

} // namespace
} // namespace qb
