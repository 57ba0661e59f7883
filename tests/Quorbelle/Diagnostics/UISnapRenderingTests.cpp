// The "uisnap" hook with the Qt panel host: the pictures written offscreen into a folder at
// their panels' sizes, the overlay hidden again, and a missing folder left alone.
#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/UI/PanelPainters.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace qb {
namespace {

namespace fs = std::filesystem;

class UISnapRenderingTests : public test::DesktopModelFixture {
protected:
    UISnapRenderingTests() {
        installPanelPainters(*qtPanels);
        panelHost = qtPanels;
    }
    void runUISnap(const fs::path& into) {
        defaults->setArgument("uisnap", into.string());
        startModel();
    }
    QSize sizeOf(const std::string& name) { return QImage(QString::fromStdString((dir / name).string())).size(); }
    bool overlayVisible() {
        auto panel = model->overlay().panel(model->displays->at(0).monitorID);
        return panel && panel->isVisible();
    }

    QApplication& app = test::ensureQtApp();
    std::shared_ptr<QtPanelHost> qtPanels = std::make_shared<QtPanelHost>(loop, desktop->displays, uiPreferences);
    QTemporaryDir folder;
    fs::path dir = folder.path().toStdString();
};

TEST_F(UISnapRenderingTests, ThePicturesLandInTheFolderAtTheirPanelsSizes) {
    runUISnap(dir);
    loop->advance(0.8);
    EXPECT_TRUE(overlayVisible());
    // The main display's grid while a window is dragged over its first zone.
    auto overlay = model->overlay().model(model->displays->at(0).monitorID);
    ASSERT_TRUE(overlay && overlay->content());
    auto grid = model->grids().grid(model->displays->at(0));
    auto expected = ZoneOverlay::Content::of(grid);
    expected.style = ZoneOverlay::Style::dragging;
    expected.target = grid.zones().front().cells;
    expected.hint = "Hold ⌘ too to span zones";
    EXPECT_EQ(*overlay->content(), expected);
    loop->advance(0.8);
    EXPECT_EQ(sizeOf("overlay.png"), QSize(1512, 982));
    // The ring, which opened once the overlay's picture was taken, has taken its own and
    // closed with its preview: the overlay is hidden again.
    loop->advance(0.9);
    EXPECT_FALSE(overlayVisible());
    EXPECT_FALSE(fs::exists(dir / "toast.png"));
    loop->advance(3.0);  // 5.5 s: the result, whose toast is pictured 0.5 s later
    EXPECT_EQ(model->lastResult.get(), std::optional<std::string>(DiagnosticHooks::kSnapResult));
    EXPECT_FALSE(fs::exists(dir / "toast.png"));
    loop->advance(0.5);
    EXPECT_EQ(sizeOf("toast.png"), QSize(640, 64));
    // The ring and the arrange panel wrote their pictures into the folder.
    EXPECT_TRUE(fs::exists(dir / "radial.png"));
    EXPECT_TRUE(fs::exists(dir / "arrange.png"));
}

TEST_F(UISnapRenderingTests, TheOverlayPictureIsTheDragOverlayAloneAndTheRingFollowsIt) {
    runUISnap(dir);
    loop->advance(1.4);  // shown at 0.8 s, its fade long done
    const std::string main = model->displays->at(0).monitorID;
    auto panel = std::dynamic_pointer_cast<BasicPanel>(model->overlay().panel(main));
    ASSERT_TRUE(panel);
    const QImage dragging = qtPanels->render(*panel).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(dragging.isNull());
    loop->advance(0.25);  // 1.65 s: the overlay's picture is written, the ring opens after it
    const QImage written = QImage(QString::fromStdString((dir / "overlay.png").string())).convertToFormat(QImage::Format_ARGB32);
    // The picture is the drag overlay as it stood, not the ring's zone preview on it.
    EXPECT_TRUE(written == dragging);
    EXPECT_TRUE(model->radial().isOpen());
    EXPECT_FALSE(fs::exists(dir / "radial.png"));
    loop->advance(0.8);
    EXPECT_TRUE(fs::exists(dir / "radial.png"));
    EXPECT_FALSE(model->radial().isOpen());
}

TEST_F(UISnapRenderingTests, WithoutToastsThereIsNoToastPicture) {
    defaults->preset("showToasts", false);
    runUISnap(dir);
    loop->advance(7);
    EXPECT_TRUE(fs::exists(dir / "overlay.png"));
    EXPECT_FALSE(fs::exists(dir / "toast.png"));
}

TEST_F(UISnapRenderingTests, AMissingFolderGetsNothingAndNothingIsLogged) {
    auto missing = dir / "missing";
    runUISnap(missing);
    loop->advance(7);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(dir));
    for (const auto& line : logs.texts()) EXPECT_EQ(line.find("png"), std::string::npos) << line;
    for (const auto& line : logs.errors()) ADD_FAILURE() << line;
}

} // namespace
} // namespace qb
