// Arrange as a person uses it: ⌃⌥G typed into the simulated desktop's view, the panel drawn
// over the display, the pointer hovering and clicking its cards, keys and clicks elsewhere.
#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/Tools/ArrangeLayout.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/PanelPainters.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Support/KeyMonitors.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"
#include "WindowCore/Geometry.h"

#include <algorithm>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace qb {
namespace {


class ArrangeDesktopViewTests : public test::AppModelFixture {
protected:
    ArrangeDesktopViewTests() {
        desktop = makeSimulatedDesktop(loop);
        host = std::make_shared<QtPanelHost>(loop, desktop->displays, uiPreferences);
        installPanelPainters(*host);
        panelHost = host;
        uiPreferences->reduceMotionOn = true;  // windows land at once
        model = makeModel();
        model->start();
        loop->runPending();
        view = std::make_unique<SimDesktopView>(desktop, menu.get());
        view->resize(1600, 700);
        view->showPanels(host);
    }

    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(view.get(), &press);
    }
    void mouse(QEvent::Type type, Point at, Qt::MouseButton button = Qt::NoButton) {
        QPointF local(at.x, at.y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, local, view->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void click(Point at) {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // The view point over the middle of a card of the open panel.
    Point cardInView(int index) {
        auto panel = model->arranger().panel;
        const Rect frame = panel->frame();
        const double s = model->arranger().state->scale;
        for (const auto& c : ArrangeLayout::cards(int(model->arranger().state->suggestions->size()))) {
            if (c.index != index) continue;
            const Point screen{frame.minX() + c.frame.midX() * s, frame.maxY() - c.frame.midY() * s};
            return view->scene().fromScreen(Rect(screen.x, screen.y, 0, 0)).origin;
        }
        ADD_FAILURE() << "no card " << index;
        return {};
    }
    bool panelOpen() { return model->arranger().panel && model->arranger().panel->isVisible(); }
    SimWindowID windowTitled(const std::string& title) {
        for (const auto& w : desktop->accessibility->listWindows())
            if (w.window.title == title) return w.id;
        return -1;
    }

    QApplication& app = test::ensureQtApp();
    std::shared_ptr<QtPanelHost> host;
    std::shared_ptr<AppModel> model;
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    std::unique_ptr<SimDesktopView> view;
};

TEST_F(ArrangeDesktopViewTests, ControlOptionGOpensThePanelHoverPreviewsAndAClickArranges) {
    type(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(panelOpen());
    loop->advance(ArrangeController::kPreviewDelay);  // the preview's frame
    auto& arranger = model->arranger();
    ASSERT_GE(arranger.state->suggestions->size(), 1u);
    const Display laptop = model->displays->at(0);
    EXPECT_EQ(arranger.display->monitorID, laptop.monitorID);

    // The panel is drawn over the laptop's display, low on it.
    const QImage before = view->grab().toImage();
    const Rect panelInView = view->scene().fromScreen(arranger.panel->frame());
    const Point keepCard = cardInView(-1);
    EXPECT_TRUE(view->scene().displays()[0].frame.contains({panelInView.midX(), panelInView.midY()}));
    EXPECT_NE(before.pixelColor(int(keepCard.x), int(keepCard.y)), QColor(58, 84, 128));

    // Hovering the keep-as-is card hides the preview; hovering the first card shows its plan.
    mouse(QEvent::MouseMove, keepCard);
    EXPECT_EQ(arranger.state->selected.get(), -1);
    EXPECT_FALSE(model->overlay().panel(laptop.monitorID)->isVisible());
    mouse(QEvent::MouseMove, cardInView(0));
    EXPECT_EQ(arranger.state->selected.get(), 0);
    ASSERT_TRUE(model->overlay().panel(laptop.monitorID)->isVisible());
    const auto shown = model->overlay().model(laptop.monitorID)->content();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->style, ZoneOverlay::Style::plan);
    const auto first = arranger.state->suggestions->front();
    std::vector<std::string> labels(first.pieces.size());
    for (auto [w, p] : first.assignment) labels[size_t(p)] = arranger.state->names[size_t(w)];
    EXPECT_EQ(shown->labels, labels);

    // A click on the card moves the windows together.
    click(cardInView(0));
    EXPECT_FALSE(panelOpen());
    EXPECT_FALSE(model->overlay().panel(laptop.monitorID)->isVisible());
    const double H = Geometry::primaryHeight(model->displays.get());
    for (auto [w, frame] : first.frames) {
        auto now = arranger.items[size_t(w)].window->frame();
        ASSERT_TRUE(now);
        EXPECT_EQ(Geometry::flipped(*now, H), frame) << "window " << w;
    }
    std::string text = "Arranged " + std::to_string(first.frames.size()) + " windows · " + first.grid.name;
    if (first.frames.size() < arranger.items.size())
        text += " · ⌃⌥S shows the other " + std::to_string(arranger.items.size() - first.frames.size());
    EXPECT_EQ(model->lastResult.get(), text);
}

TEST_F(ArrangeDesktopViewTests, KeysReachThePanelAndEscapeOrAClickElsewhereClosesIt) {
    const Rect notesBefore = desktop->accessibility->frame(windowTitled("Shopping List"));
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"escape", [&] { type(Qt::Key_Escape); }},
        {"keypad zero", [&] { type(Qt::Key_0, Qt::KeypadModifier); }},
        {"a click on the desktop", [&] { click({view->width() - 40.0, view->height() - 40.0}); }},
        {"another application in front", [&] { desktop->workspace->activate(SimDesktopPreset::kFrontmostPID - 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(panelOpen());
        // Arrows move the selection without reaching the application in front.
        desktop->receivedKeys.clear();
        const int selected = model->arranger().state->selected;
        type(Qt::Key_Left);
        EXPECT_NE(model->arranger().state->selected.get(), selected);
        EXPECT_TRUE(desktop->receivedKeys.empty());
        c.close();
        EXPECT_FALSE(panelOpen());
        EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
        EXPECT_EQ(desktop->accessibility->frame(windowTitled("Shopping List")), notesBefore);
        // With the panel closed keys go to the front application again.
        type(Qt::Key_1);
        EXPECT_EQ(desktop->receivedKeys.size(), 1u);
        desktop->workspace->activate(SimDesktopPreset::kFrontmostPID);
    }
}

// The diagnostic picture: the panel drawn offscreen at its size into "arrange.png", then the
// panel closes; a missing folder gives no file and no complaint.
TEST_F(ArrangeDesktopViewTests, ThePanelPictureIsWrittenAtThePanelsSize) {
    const auto folder = std::filesystem::temp_directory_path() / ("arrange-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    model->arranger().snapshotTest(folder.string());
    ASSERT_TRUE(panelOpen());
    const Rect frame = model->arranger().panel->frame();
    loop->advance(0.8);
    EXPECT_FALSE(panelOpen());
    QImage picture(QString::fromStdString((folder / "arrange.png").string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), int(std::lround(frame.width())));
    EXPECT_EQ(picture.height(), int(std::lround(frame.height())));
    // The header's glass is drawn; the corner outside it stays clear.
    EXPECT_GT(qAlpha(picture.pixel(picture.width() / 2, 12)), 150);
    EXPECT_EQ(qAlpha(picture.pixel(0, picture.height() - 1)), 0);
    std::filesystem::remove_all(folder);

    model->arranger().snapshotTest((folder / "missing").string());
    loop->advance(0.8);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
} // namespace qb
