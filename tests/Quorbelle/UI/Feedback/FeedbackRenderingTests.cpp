// The toasts and the zone overlay drawn by the Qt panel host: their pictures, and the view of
// the simulated desktop with the program running on it.
#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Feedback/OverlayScene.h"
#include "Quorbelle/Onboarding/UseCaseOnboarding.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/Feedback/ToastPainter.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/PanelPainters.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"

#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace qb {
namespace {

// The accent of the simulated desktop, drawn strongly: far bluer than red, unlike the
// wallpaper, the windows and the desk.
bool isAccent(QColor c) { return c.alpha() > 100 && c.blue() > 180 && c.blue() - c.red() > 150; }

// The bounding box of the pixels that pass the test inside a region; none without any.
std::optional<Rect> boxOf(const QImage& image, const std::function<bool(QColor)>& test,
                          QRect region = QRect()) {
    if (region.isNull()) region = image.rect();
    region = region.intersected(image.rect());
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            if (!test(image.pixelColor(x, y))) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) return std::nullopt;
    return Rect(left, top, right - left + 1, bottom - top + 1);
}

class FeedbackRenderingTests : public test::DesktopModelFixture {
protected:
    FeedbackRenderingTests() {
        installPanelPainters(*qtPanels);
        panelHost = qtPanels;
    }
    void result(const std::string& text) {
        model->lastResult = text;
        loop->runPending();
    }
    Toasts& toasts() { return model->toasts(); }
    Display laptop() const { return model->displays->at(0); }
    Display external() const { return model->displays->at(1); }

    QApplication& app = test::ensureQtApp();
    std::shared_ptr<QtPanelHost> qtPanels = std::make_shared<QtPanelHost>(loop, desktop->displays, uiPreferences);
    QTemporaryDir folder;
};

TEST_F(FeedbackRenderingTests, TheToastsPictureIsTheCapsuleAtThePanelsSize) {
    startModel();
    toasts().snapshot(folder.path().toStdString());  // nothing shown yet: no picture
    const auto path = std::filesystem::path(folder.path().toStdString()) / "toast.png";
    EXPECT_FALSE(std::filesystem::exists(path));

    result("Zone 1 → Notes");
    toasts().snapshot(folder.path().toStdString());
    QImage picture(QString::fromStdString(path.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(640, 64));
    const ToastLayout layout = toastLayout(toasts().state(), QSizeF(640, 64));
    // The capsule hugs its content in the middle of the panel; the corners are clear.
    EXPECT_NEAR(layout.capsule.center().x(), 320, 0.5);
    EXPECT_NEAR(layout.capsule.center().y(), 32, 0.5);
    EXPECT_EQ(layout.symbol.left() - layout.capsule.left(), 18);
    EXPECT_EQ(layout.text.left() - layout.symbol.right(), 10);
    EXPECT_EQ(picture.pixelColor(2, 2).alpha(), 0);
    EXPECT_GT(picture.pixelColor(int(layout.capsule.center().x()), int(layout.capsule.top() + 3)).alpha(), 150);
    // The check mark in the accent colour, at the symbol's place.
    auto symbol = boxOf(picture, isAccent);
    ASSERT_TRUE(symbol);
    EXPECT_GE(symbol->minX(), layout.symbol.left() - 1);
    EXPECT_LE(symbol->maxX(), layout.symbol.right() + 1);
    // White text to its right.
    auto text = boxOf(picture, [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; });
    ASSERT_TRUE(text);
    EXPECT_GE(text->minX(), layout.text.left() - 1);

    // A folder that is not there: no file and no folder.
    const auto missing = std::filesystem::path(folder.path().toStdString()) / "missing";
    toasts().snapshot(missing.string());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Where each point of the program's interface takes two screen units the toast is drawn
// twice as large: the same capsule, symbol and text at twice their size, not the small toast
// in the middle of a large panel.
TEST_F(FeedbackRenderingTests, AtScaleTwoTheToastsPictureIsTheSameCapsuleTwiceAsLarge) {
    startModel();
    const auto path = std::filesystem::path(folder.path().toStdString()) / "toast.png";
    auto picture = [&](double scale) {
        qtPanels->setScaleSource([scale](const Rect&) { return scale; });
        result("Zone 1 → Notes");
        toasts().snapshot(folder.path().toStdString());
        return QImage(QString::fromStdString(path.string()));
    };
    auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200 && c.alpha() > 200; };
    const QImage one = picture(1), two = picture(2);
    ASSERT_EQ(one.size(), QSize(640, 64));
    ASSERT_EQ(two.size(), QSize(1280, 128));
    const ToastLayout layout = toastLayout(toasts().state(), QSizeF(Toasts::kWidth, Toasts::kHeight));
    // The capsule's edge at twice its place.
    EXPECT_EQ(two.pixelColor(int(2 * layout.capsule.left()) - 3, 64).alpha(), 0);
    EXPECT_GT(two.pixelColor(int(2 * layout.capsule.center().x()), int(2 * layout.capsule.top() + 6)).alpha(), 150);
    auto symbolOne = boxOf(one, isAccent), symbolTwo = boxOf(two, isAccent);
    auto textOne = boxOf(one, white), textTwo = boxOf(two, white);
    ASSERT_TRUE(symbolOne && symbolTwo && textOne && textTwo);
    EXPECT_NEAR(symbolTwo->width(), 2 * symbolOne->width(), 3);
    EXPECT_NEAR(symbolTwo->minX(), 2 * symbolOne->minX(), 3);
    EXPECT_NEAR(textTwo->height(), 2 * textOne->height(), 3) << "the text is drawn at twice its size";
    EXPECT_NEAR(textTwo->width(), 2 * textOne->width(), 6);
}

TEST_F(FeedbackRenderingTests, ALongResultIsTruncatedOnOneLine) {
    startModel();
    result(std::string(300, 'x'));
    const ToastLayout layout = toastLayout(toasts().state(), QSizeF(640, 64));
    EXPECT_TRUE(layout.line.endsWith(QChar(0x2026)));
    EXPECT_LE(layout.capsule.width(), 640);
}

// A long name in a result is shortened, and the facts after it stay whole.
TEST_F(FeedbackRenderingTests, ALongNameIsShortenedAndTheCountAfterItKept) {
    startModel();
    const std::string name(120, 'N');
    for (const std::string& tail : {std::string(" · 1 placed"), std::string(" · 0 placed · couldn’t open XTerm")}) {
        result("Opened " + name + tail);
        const ToastLayout layout = toastLayout(toasts().state(), QSizeF(Toasts::kWidth, Toasts::kHeight));
        EXPECT_TRUE(layout.line.endsWith(QString::fromStdString(tail))) << layout.line.toStdString();
        EXPECT_TRUE(layout.line.contains(QChar(0x2026)));
        EXPECT_LE(layout.capsule.width(), Toasts::kWidth);
        EXPECT_LE(QFontMetricsF(glass::font(ToastState::kTextPoints, QFont::Medium)).horizontalAdvance(layout.line),
                  layout.text.width() + 0.5);
    }
}

// A notice about the user's files wraps inside its panel and is never cut.
TEST_F(FeedbackRenderingTests, ANoticeWrapsWholeInsideItsPanel) {
    startModel();
    const std::string notice = "grids.json and projects.json were damaged · kept as .corrupt copies · rules.json "
                               "couldn’t be read · changes to it are not saved";
    toasts().showNotice(notice);
    const QSizeF panel(Toasts::kWidth, Toasts::kNoticeHeight);
    const ToastLayout layout = toastLayout(toasts().state(), panel);
    EXPECT_TRUE(layout.wraps);
    EXPECT_EQ(layout.line.toStdString(), notice);
    const QFontMetricsF metrics(glass::font(ToastState::kTextPoints, QFont::Medium));
    const QRectF needed =
        metrics.boundingRect(QRectF(0, 0, layout.text.width(), 1000), Qt::TextWordWrap, layout.line);
    EXPECT_GE(layout.text.height() + 0.5, needed.height()) << "every line has room";
    EXPECT_GT(needed.height(), 1.5 * metrics.height()) << "on more than one line";
    EXPECT_TRUE(QRectF(QPointF(0, 0), panel).contains(layout.capsule));
    EXPECT_TRUE(layout.capsule.contains(layout.text));
}

// A result that names what failed is read whole: it wraps in the notice's height, as a
// notice does, where one line would cut the second name; other results keep one line.
TEST_F(FeedbackRenderingTests, AResultNamingFailuresWrapsWhole) {
    startModel();
    const std::string results[] = {
        "Opened Quarterly Review · 2 placed · couldn’t open Enterprise Resource Planning Suite, Quarterly Figures "
        "Viewer",
        // The set-up's result where one pick found too few applications for its project.
        UseCaseOnboarding::resultText({UseCase::coding, UseCase::admin}, 1, {UseCase::admin}),
    };
    for (const std::string& result : results) {
        SCOPED_TRACE(result);
        toasts().show(result);
        EXPECT_TRUE(toasts().state().wraps());
        EXPECT_EQ(toasts().panel()->frame().height(), Toasts::kNoticeHeight);
        const QSizeF panel(Toasts::kWidth, Toasts::kNoticeHeight);
        const ToastLayout layout = toastLayout(toasts().state(), panel);
        EXPECT_TRUE(layout.wraps);
        EXPECT_EQ(layout.line.toStdString(), result);
        const QFontMetricsF metrics(glass::font(ToastState::kTextPoints, QFont::Medium));
        const QRectF needed =
            metrics.boundingRect(QRectF(0, 0, layout.text.width(), 1000), Qt::TextWordWrap, layout.line);
        EXPECT_GE(layout.text.height() + 0.5, needed.height()) << "every line has room";
        EXPECT_TRUE(QRectF(QPointF(0, 0), panel).contains(layout.capsule));
    }

    toasts().show("Arranged 3 windows · Thirds");
    EXPECT_FALSE(toasts().state().wraps());
    EXPECT_EQ(toasts().panel()->frame().height(), Toasts::kHeight);
}

// The overlay's picture at the panel's size with the lit zone where the scene puts it.
TEST_F(FeedbackRenderingTests, TheOverlaysPictureLightsTheHighlightedZoneInItsPlace) {
    startModel();
    auto content = ZoneOverlay::Content::of(test::leftRightFull());
    content.highlighted = 1;  // Right
    model->overlay().show(content, laptop());
    loop->advance(0.2);
    const auto path = std::filesystem::path(folder.path().toStdString()) / "overlay.png";
    model->overlay().snapshot(laptop().monitorID, path.string());
    QImage picture(QString::fromStdString(path.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1512, 982));
    const auto scene = OverlayScene::build(content, laptop(), 12);
    const Rect left = scene.elements[0].frame, right = scene.elements[1].frame;
    EXPECT_EQ(right.y(), 24);  // under the menu bar
    auto lit = boxOf(picture, isAccent);
    ASSERT_TRUE(lit);
    EXPECT_NEAR(lit->minX(), right.minX(), 10);
    EXPECT_NEAR(lit->maxX(), right.maxX(), 10);
    EXPECT_NEAR(lit->minY(), right.minY(), 10);
    EXPECT_NEAR(lit->maxY(), right.maxY(), 10);
    // The quiet zone's edge is white and faint, nothing blue.
    const QColor quiet = picture.pixelColor(int(left.minX() + 30), int(left.minY()));
    EXPECT_GT(quiet.alpha(), 60);
    EXPECT_NEAR(quiet.red(), quiet.blue(), 20);

    // A folder that is not there: no file.
    model->overlay().snapshot(laptop().monitorID, (path.parent_path() / "missing" / "overlay.png").string());
    EXPECT_FALSE(std::filesystem::exists(path.parent_path() / "missing"));
}

// ⌃⌥1 typed into the view of the simulated desktop: the toast shows near the bottom of the
// display under the pointer; an overlay shown on the external display lights its zone there.
TEST_F(FeedbackRenderingTests, TheDesktopViewShowsTheToastAndTheOverlayInTheirPlaces) {
    startModel();
    auto menu = std::make_unique<QMenu>();
    SimDesktopView view(desktop, menu.get());
    view.resize(2600, 960);
    view.showPanels(qtPanels);
    desktop->pointer->setLocation({700, 500});  // on the laptop
    const QImage before = view.grab().toImage().convertToFormat(QImage::Format_RGB32);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(&view, &press);
    loop->advance(0.5);
    ASSERT_EQ(model->lastResult.get(), std::optional<std::string>("Zone 1 → Notes"));
    ASSERT_TRUE(toasts().panel() && toasts().panel()->isVisible());
    EXPECT_EQ(toasts().panel()->alpha(), 1);

    auto content = ZoneOverlay::Content::of(test::leftRightFull());
    content.highlighted = 0;  // Left
    model->overlay().show(content, external());
    loop->advance(0.2);
    const QImage after = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const SimDesktopScene scene = view.scene();

    // The toast: the symbol in the accent colour at the left of the capsule, in the middle
    // of the toast's panel, and the capsule's neutral glass where the blue wallpaper was.
    const Rect toastInView = scene.fromScreen(Rect(436, 28, 640, 64));
    const QRect toastRect(int(toastInView.x()), int(toastInView.y()), int(toastInView.width()), int(toastInView.height()));
    const Rect laptopInView = scene.displays()[0].frame;
    auto symbol = boxOf(after, isAccent,
                        QRect(int(laptopInView.x()), int(laptopInView.y()), int(laptopInView.width()),
                              int(laptopInView.height())));
    ASSERT_TRUE(symbol) << "no toast symbol on the laptop";
    EXPECT_TRUE(toastInView.contains(symbol->center()));
    EXPECT_LT(symbol->maxX(), toastInView.midX());
    auto blueness = [](QRgb c) { return qBlue(c) - qRed(c); };
    const int row = int(toastInView.midY());
    int wallpaper = 0, glass = 0, span = 0;
    for (int x = int(symbol->maxX()) + 1; x < int(toastInView.midX()); ++x, ++span) {
        wallpaper += blueness(before.pixel(x, row)) > 50;
        glass += blueness(after.pixel(x, row)) < 30;
    }
    EXPECT_EQ(wallpaper, span);
    EXPECT_GT(glass, span * 3 / 4);
    EXPECT_FALSE(boxOf(after, isAccent, toastRect.adjusted(0, -40, 0, -toastRect.height())));  // nothing above it

    // The overlay: the lit Left zone of the external display, inside its visible frame.
    const Rect zone = GridLayout::frame(CellRange{0, 0, 1, 1}, content.spec, external().visibleFrame);
    const Rect zoneInView = scene.fromScreen(zone);
    const Rect externalInView = scene.displays()[1].frame;
    auto lit = boxOf(after, isAccent,
                     QRect(int(externalInView.x()), int(externalInView.y()), int(externalInView.width()),
                           int(externalInView.height())));
    ASSERT_TRUE(lit) << "no lit zone on the external display";
    const double slack = 8 * scene.scale() + 2;
    EXPECT_NEAR(lit->minX(), zoneInView.minX(), slack);
    EXPECT_NEAR(lit->maxX(), zoneInView.maxX(), slack);
    EXPECT_NEAR(lit->minY(), zoneInView.minY(), slack);
    EXPECT_NEAR(lit->maxY(), zoneInView.maxY(), slack);

    // Hidden, both are gone from the view.
    model->overlay().hide();
    loop->advance(2.5);
    EXPECT_FALSE(toasts().panel()->isVisible());
    EXPECT_FALSE(boxOf(view.grab().toImage().convertToFormat(QImage::Format_RGB32), isAccent));
}

} // namespace
} // namespace qb
