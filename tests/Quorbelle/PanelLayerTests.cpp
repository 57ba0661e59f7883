#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Qt/QtUIPreferences.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/QtApp.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

// A content that fills its panel with one colour and writes down the input it gets.
class Swatch : public PanelContent {
public:
    explicit Swatch(QColor colour) : colour(colour) {}
    void mouseDown(Point at) override { presses.push_back(at); }
    bool keyDown(uint16_t keyCode, uint64_t) override {
        keys.push_back(keyCode);
        return keyCode == 53;  // Escape only
    }
    QColor colour;
    std::vector<Point> presses;
    std::vector<uint16_t> keys;
};

class PanelLayerTests : public ::testing::Test {
protected:
    PanelLayerTests() {
        host->setPainter<Swatch>([](QPainter& p, const Swatch& s, const PanelEnvironment&, QSizeF size) {
            p.fillRect(QRectF(QPointF(0, 0), size), s.colour);
        });
        view.resize(1280, 560);
        view.showPanels(host);
    }

    std::shared_ptr<Panel> panel(PanelSpec spec, Rect frame, QColor colour, std::shared_ptr<Swatch>* content = nullptr) {
        auto p = host->makePanel(spec);
        auto swatch = std::make_shared<Swatch>(colour);
        p->setContent(swatch);
        p->setFrame(frame);
        p->orderFrontRegardless();
        if (content) *content = swatch;
        return p;
    }
    QImage grab() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QColor pixel(const QImage& image, Point at) { return image.pixelColor(int(at.x), int(at.y)); }
    // The view point at a screen point.
    Point viewPoint(Point screen) {
        const Rect r = view.scene().fromScreen(Rect(screen.x, screen.y, 0, 0));
        return {r.x(), r.y()};
    }
    void press(Point at) {
        QPointF local(at.x, at.y);
        QMouseEvent down(QEvent::MouseButtonPress, local, view.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, local, view.mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &up);
    }
    SimWindowID windowTitled(const std::string& title) const {
        for (const auto& w : desktop->accessibility->listWindows())
            if (w.window.title == title) return w.id;
        ADD_FAILURE() << "no window " << title;
        return -1;
    }

    QApplication& app = test::ensureQtApp();
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimulatedDesktopParts> desktop = makeSimulatedDesktop(loop);
    std::shared_ptr<SimUIPreferences> preferences = std::make_shared<SimUIPreferences>();
    std::shared_ptr<QtPanelHost> host = std::make_shared<QtPanelHost>(loop, desktop->displays, preferences);
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    SimDesktopView view{desktop, menu.get()};
};

// Level 1 lies between the windows and the menu bar; 25 and 101 over the bar, 101 on top.
TEST_F(PanelLayerTests, VisiblePanelsArePaintedAtTheirFramesInLevelOrderAroundTheMenuBar) {
    const QColor dim(200, 0, 200), status(0, 220, 0), popUp(0, 0, 230);
    // The laptop: 1512 × 982 with a 24-point menu bar. A dim over all of it, a status
    // panel over its top-left quarter, a pop-up panel over the status panel's right half.
    // Panels live as long as their owner holds them.
    auto dimPanel = panel(PanelSpec::clickThrough(PanelLevel::floatingDim, 0x251), Rect(0, 0, 1512, 982), dim);
    auto statusPanel = panel(PanelSpec::clickThrough(PanelLevel::status, 0x151), Rect(0, 491, 756, 491), status);
    auto popUpPanel = panel(PanelSpec::keyable(), Rect(378, 491, 378, 491), popUp);
    const QImage image = grab();

    const Point inBarLeft = viewPoint({100, 975}), inBarRight = viewPoint({1200, 975});
    const Point body = viewPoint({1200, 300}), statusOnly = viewPoint({100, 700}), both = viewPoint({600, 700});
    EXPECT_EQ(pixel(image, body), dim);
    EXPECT_NE(pixel(image, inBarRight), dim);  // the menu bar lies over the dim
    EXPECT_EQ(pixel(image, inBarLeft), status);
    EXPECT_EQ(pixel(image, statusOnly), status);
    EXPECT_EQ(pixel(image, both), popUp);

    // Hidden panels are not drawn; half opacity lets the dim through.
    statusPanel->setAlpha(0.5);
    QColor half = pixel(grab(), statusOnly);
    EXPECT_NEAR(half.red(), 100, 3);
    EXPECT_NEAR(half.green(), 110, 3);
    statusPanel->orderOut();
    EXPECT_EQ(pixel(grab(), statusOnly), dim);
}

TEST_F(PanelLayerTests, AClickPassesThroughAPanelThatIgnoresTheMouseButNotThroughOneThatTakesIt) {
    const SimWindowID terminal = windowTitled("zsh — 80×24");
    // The terminal's lower right corner, clear of the notes window in front of it.
    const Rect terminalFrame = desktop->accessibility->frame(terminal);  // accessibility coordinates
    const Point corner{terminalFrame.maxX() - 10, 982 - (terminalFrame.maxY() - 10)};
    auto overlay = panel(PanelSpec::clickThrough(25, 0x151), Rect(0, 0, 1512, 982), QColor(0, 200, 0));
    press(viewPoint(corner));
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, 603);

    desktop->focusWindow(602, windowTitled("Shopping List"));
    std::shared_ptr<Swatch> card;
    auto keyable = panel(PanelSpec::keyable(), Rect(corner.x - 100, corner.y - 50, 200, 100), QColor(0, 0, 200), &card);
    press(viewPoint(corner));
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, 602);  // the window beneath got nothing
    ASSERT_EQ(card->presses.size(), 1u);
    EXPECT_NEAR(card->presses[0].x, 100, 2);  // panel coordinates: from the top-left, y down
    EXPECT_NEAR(card->presses[0].y, 50, 2);
    EXPECT_TRUE(keyable->isKey());
}

// Drawn legibly, a small panel is drawn larger than its frame where the desktop is drawn
// small; a click on what is drawn reaches the panel at the point of its frame under it.
TEST_F(PanelLayerTests, APanelDrawnLargerThanItsFrameTakesClicksWhereItIsDrawn) {
    view.drawPanelsLegibly(true);
    const Rect frame(656, 441, 200, 100);  // the middle of the laptop
    std::shared_ptr<Swatch> card;
    auto keyable = panel(PanelSpec::keyable(), frame, QColor(0, 0, 200), &card);
    const SimDesktopScene scene = view.scene();
    ASSERT_LT(scene.scale(), SimDesktopScene::kLegiblePanelScale);
    const Rect drawn = scene.panelRect(frame);
    EXPECT_NEAR(drawn.width() / frame.width(), SimDesktopScene::kLegiblePanelScale, 0.02);
    // Near the drawn panel's top right corner: outside the frame's own place in the view.
    const Point at{drawn.minX() + 0.9 * drawn.width(), drawn.minY() + 0.1 * drawn.height()};
    ASSERT_FALSE(scene.fromScreen(frame).contains(at));
    EXPECT_EQ(pixel(grab(), at), QColor(0, 0, 200));
    press(at);
    ASSERT_EQ(card->presses.size(), 1u);
    EXPECT_NEAR(card->presses[0].x, 180, 2);
    EXPECT_NEAR(card->presses[0].y, 10, 2);

    // Drawn at its frame again, the same place is the desktop's.
    view.drawPanelsLegibly(false);
    EXPECT_EQ(view.scene().panelRect(frame), view.scene().fromScreen(frame));
    press(at);
    EXPECT_EQ(card->presses.size(), 1u);
}

// The key panel's content sees typed keys first; those it does not take reach the hot keys.
TEST_F(PanelLayerTests, HotKeysFirstThenTheKeyPanelTakesTypedKeys) {
    std::vector<uint32_t> fired;
    desktop->hotKeys->installHandler([&](HotKeyID id) { fired.push_back(id.id); });
    desktop->hotKeys->registerHotKey(18, 0, {1, 2});  // 1: hot keys take their keys first
    std::shared_ptr<Swatch> card;
    auto keyable = panel(PanelSpec::keyable(), Rect(100, 100, 300, 200), QColor(0, 0, 200), &card);
    keyable->makeKeyAndOrderFront();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &escape);
    QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &one);
    EXPECT_EQ(card->keys, (std::vector<uint16_t>{53}));
    EXPECT_EQ(fired, std::vector<uint32_t>{2});
}

TEST_F(PanelLayerTests, TheDesktopsPointerFollowsTheMouseOverTheView) {
    const Point at = viewPoint({700, 400});
    QPointF local(at.x, at.y);
    QMouseEvent move(QEvent::MouseMove, local, view.mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    const Point screen = desktop->pointer->location();
    const double pointsPerPixel = 1 / view.scene().scale();
    EXPECT_NEAR(screen.x, 700, pointsPerPixel);
    EXPECT_NEAR(screen.y, 400, pointsPerPixel);
    EXPECT_EQ(view.scene().fromScreen(Rect(screen.x, screen.y, 0, 0)).origin, (Point{at.x, at.y}));
}

TEST_F(PanelLayerTests, APictureIsTheContentAtThePanelsSizeAndAMissingFolderGivesNone) {
    QTemporaryDir dir;
    auto p = panel(PanelSpec::clickThrough(25, 0x149), Rect(436, 53, 640, 64), QColor(10, 20, 30));
    const std::string path = dir.filePath("toast.png").toStdString();
    ASSERT_TRUE(p->writePNG(path));
    QImage written(QString::fromStdString(path));
    EXPECT_EQ(written.size(), QSize(640, 64));
    EXPECT_EQ(written.pixelColor(320, 32), QColor(10, 20, 30));

    const auto missing = std::filesystem::path(dir.path().toStdString()) / "no" / "such";
    EXPECT_FALSE(p->writePNG((missing / "toast.png").string()));
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    // Content without a painter draws nothing.
    auto other = host->makePanel(PanelSpec::clickThrough(25, 0x149));
    other->setFrame(Rect(0, 0, 10, 10));
    other->setContent(std::make_shared<PanelContent>());
    EXPECT_FALSE(other->writePNG(dir.filePath("other.png").toStdString()));
}

TEST_F(PanelLayerTests, TheEnvironmentTakesTheScaleOfTheDisplayUnderThePanelAndThePreferences) {
    struct Case {
        Rect frame;
        double scale;
    };
    // The laptop is a 2× panel at (0, 0, 1512, 982); the external monitor 1× to its right.
    for (const Case& c : {Case{Rect(0, 0, 1512, 982), 2}, Case{Rect(1512, 0, 2560, 1440), 1},
                          Case{Rect(1100, 0, 1000, 100), 1},   // centre on the external
                          Case{Rect(1412, 0, 200, 100), 1},    // centre on the boundary: the laptop's frame ends before it
                          Case{Rect(-500, 900, 600, 200), 2},  // centre off every display: the one it overlaps
                          Case{Rect(-5000, -5000, 10, 10), 1}}) {
        EXPECT_EQ(host->environment(c.frame).displayScale, c.scale) << c.frame.x();
    }
    preferences->reduceTransparencyOn = true;
    preferences->reduceMotionOn = true;
    const auto env = host->environment(Rect(0, 0, 10, 10));
    EXPECT_TRUE(env.reduceTransparency);
    EXPECT_TRUE(env.reduceMotion);
    EXPECT_EQ(env.accent, SimUIPreferences::kAccent);
}

TEST(QtUIPreferencesTests, TheAccentIsThePalettesHighlightAndThereIsNoReduceTransparency) {
    test::ensureQtApp();
    QtUIPreferences prefs(std::vector<std::filesystem::path>{});
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(prefs.accentColor(), (Color{highlight.redF(), highlight.greenF(), highlight.blueF(), 1}));
    EXPECT_FALSE(prefs.reduceTransparency());
}

// While a fade runs the Qt host announces a change on every frame, so the view repaints it.
TEST_F(PanelLayerTests, AFadeAnnouncesEveryFrameUntilItEnds) {
    auto p = panel(PanelSpec::clickThrough(25, 0x149), Rect(0, 0, 100, 100), QColor(0, 0, 0));
    int changes = 0;
    auto token = host->observeChanges([&] { ++changes; });
    p->fadeAlpha(0, 0.25);
    ASSERT_EQ(loop->repeatingTimers().size(), 1u);
    EXPECT_NEAR(loop->repeatingTimers()[0].interval, 1.0 / 60, 1e-12);
    loop->advance(0.25);
    EXPECT_GE(changes, 15);
    EXPECT_TRUE(loop->repeatingTimers().empty());
    EXPECT_EQ(p->alpha(), 0);
}

} // namespace
} // namespace qb
