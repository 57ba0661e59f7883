// Focus mode as a person uses it, on the program's own wiring: ⌃⌥Z typed into the simulated
// desktop's view dims every display but a hole around the focused window, the hole follows
// the window, and ⌃⌥Z again takes the dim away.
#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/Tools/FocusMode.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/QuorbelleApp.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Support/QtApp.h"
#include "Support/TemporaryHome.h"
#include "WindowCore/FocusLayout.h"
#include "WindowCore/Geometry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace qb {
namespace {

class FocusModeDesktopViewTests : public ::testing::Test {
protected:
    FocusModeDesktopViewTests() {
        view.followWindowWrites();
        view.showPanels(env.panels);
        view.resize(1600, 700);
        view.show();
        delegate.applicationDidFinishLaunching();
        loop->advance(2);
        QCoreApplication::processEvents();
    }
    void type(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(&view, &release);
        loop->runPending();
        QCoreApplication::processEvents();
    }
    AppModel& model() { return *delegate.model(); }
    // The visible panels of the dim's level, with what they show.
    std::vector<std::shared_ptr<BasicPanel>> dims() const {
        std::vector<std::shared_ptr<BasicPanel>> out;
        for (const auto& p : env.panels->visiblePanelsBackToFront())
            if (p->spec().level == PanelLevel::floatingDim && dynamic_cast<FocusDim*>(p->content().get()))
                out.push_back(p);
        return out;
    }
    std::shared_ptr<BasicPanel> dimOn(const Display& d) const {
        for (const auto& p : dims())
            if (p->frame() == d.frame) return p;
        return nullptr;
    }
    static const FocusDim& dimOf(const std::shared_ptr<BasicPanel>& p) {
        return static_cast<const FocusDim&>(*p->content());
    }
    // The focused window's frame in screen coordinates.
    Rect focusedFrame() {
        auto current = model().focus().current();
        EXPECT_TRUE(current);
        auto frame = current ? current->window->frame() : std::nullopt;
        EXPECT_TRUE(frame);
        return Geometry::flipped(frame.value_or(Rect()), Geometry::primaryHeight(model().displays.get()));
    }
    // The colour of the view at a screen point.
    QColor viewAt(const QImage& image, Point screen) {
        const Point at = view.scene().fromScreen(Rect(screen.x, screen.y, 0, 0)).origin;
        return image.pixelColor(int(at.x), int(at.y));
    }

    QApplication& app = test::ensureQtApp();
    test::TemporaryHome home{"quorbelle-focus"};
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    AppEnvironment env = makeAppEnvironment({}, loop);
    AppDelegate delegate{env.services};
    SimDesktopView view{env.desktop, delegate.menuBarExtra().menu()};
};

TEST_F(FocusModeDesktopViewTests, ControlOptionZDimsAroundTheFocusedWindowAndTheHoleFollowsIt) {
    ASSERT_TRUE(dims().empty());
    const Display laptop = model().displays->at(0);
    const Display external = model().displays->at(1);
    const QImage before = view.grab().toImage();

    type(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    loop->advance(0.3);  // the fade-in
    QCoreApplication::processEvents();
    EXPECT_TRUE(model().focusModeOn.get());
    EXPECT_EQ(model().lastResult.get(), std::string("Focus mode on · ⌃⌥Z to leave"));
    ASSERT_EQ(dims().size(), 2u);
    auto onLaptop = dimOn(laptop), onExternal = dimOn(external);
    ASSERT_TRUE(onLaptop && onExternal);
    EXPECT_DOUBLE_EQ(onLaptop->alpha(), 1);
    EXPECT_TRUE(onLaptop->spec().ignoresMouse);
    // Notes is focused on the laptop: its hole is there, the external monitor is dimmed whole.
    const Rect notes = focusedFrame();
    const auto hole = FocusLayout::holeRect(laptop, notes, 2);
    ASSERT_TRUE(hole);
    EXPECT_EQ(dimOf(onLaptop).hole(), hole);
    EXPECT_EQ(dimOf(onExternal).hole(), std::nullopt);

    // Drawn: the focused window shows as before, what lies around it is darker.
    const QImage dimmed = view.grab().toImage();
    const Point inside{notes.midX(), notes.midY()};
    const Point outside{notes.maxX() + 40, notes.midY()};
    EXPECT_EQ(viewAt(dimmed, inside), viewAt(before, inside));
    EXPECT_LT(viewAt(dimmed, outside).lightness(), viewAt(before, outside).lightness() * 0.6);
    // The panel's own picture: black at the dim's opacity, clear in the hole.
    const QImage picture = env.panels->render(*onLaptop);
    const QColor dark = picture.pixelColor(5, 5);
    EXPECT_EQ(dark.red(), 0);
    EXPECT_NEAR(dark.alphaF(), 0.55, 0.01);
    const auto inPanel = dimOf(onLaptop).holeInPanel();
    EXPECT_EQ(picture.pixelColor(int(inPanel->midX()), int(inPanel->midY())).alpha(), 0);

    // ⌃⌥2 moves Notes into zone 2, against the laptop's right edge and the menu bar: at the
    // next tick the hole is around it there, though it reaches past the display's edges.
    type(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    loop->advance(0.5);
    QCoreApplication::processEvents();
    const Rect moved = focusedFrame();
    ASSERT_NE(moved, notes);
    ASSERT_GT(moved.maxX() + 2, laptop.frame.maxX());
    EXPECT_EQ(dimOf(onLaptop).hole(), FocusLayout::holeRect(laptop, moved, 2));
    const QImage after = view.grab().toImage();
    EXPECT_EQ(viewAt(after, Point{moved.minX() + 30, moved.midY()}), viewAt(before, Point{notes.minX() + 30, notes.midY()}));
    EXPECT_LT(viewAt(after, inside).lightness(), viewAt(before, inside).lightness() * 0.6);

    // ⌃⌥Z again: the dims fade out and are gone.
    type(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(model().focusModeOn.get());
    EXPECT_EQ(model().lastResult.get(), std::string("Focus mode off"));
    loop->advance(0.3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dims().empty());
}

} // namespace
} // namespace qb
