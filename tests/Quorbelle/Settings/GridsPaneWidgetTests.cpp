#include "Quorbelle/UI/Settings/GridsPaneWidget.h"
#include "Quorbelle/UI/Styles.h"
#include "Support/Contrast.h"
#include "Support/GridEditorFixture.h"
#include "Support/QtApp.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>

namespace qb {
namespace {

class GridsPaneWidgetTest : public test::GridEditorFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        GridEditorFixture::SetUp();
    }
    int indexOf(QComboBox* picker, const std::string& id) {
        return picker->findData(QString::fromStdString(id));
    }
};

TEST_F(GridsPaneWidgetTest, ShowsOneGroupPerDisplayWithTheirGridsSelected) {
    GridsPaneWidget w(*model);
    const auto& sections = w.sectionWidgets();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].box->title(), "Built-in Retina Display");
    EXPECT_EQ(sections[1].box->title(), "Studio 27");
    QComboBox* picker = sections[1].picker;
    EXPECT_EQ(picker->currentData().toString().toStdString(), model->grids().grid(studio).id);
    // The family headers come first in their group and cannot be chosen.
    EXPECT_TRUE(picker->itemText(0).startsWith("For This Screen · "));
    EXPECT_FALSE(picker->itemData(0).isValid());
    auto* items = qobject_cast<QStandardItemModel*>(picker->model());
    ASSERT_TRUE(items);
    EXPECT_FALSE(items->item(0)->isEnabled());
    EXPECT_TRUE(items->item(1)->isEnabled());
    EXPECT_EQ(sections[0].edit->text(), "Edit Grid…");
    EXPECT_EQ(sections[0].show->text(), "Show on Screen");
}

TEST_F(GridsPaneWidgetTest, PickingAGridAssignsFlashesAndRefreshesWithoutWritingBack) {
    GridsPaneWidget w(*model);
    QComboBox* picker = w.sectionWidgets()[1].picker;
    const int thirds = indexOf(picker, "thirds");
    ASSERT_GE(thirds, 0);
    picker->setCurrentIndex(thirds);
    emit picker->activated(thirds);
    loop->runPending();
    EXPECT_EQ(model->grids().grid(studio).id, "thirds");
    ASSERT_TRUE(overlayOn(studio));
    EXPECT_FALSE(overlayOn(laptop));
    EXPECT_EQ(w.sectionWidgets()[1].preview->preview().spec.id, "thirds");
    // Later model changes refill in place and never choose or flash a grid.
    loop->advance(1.3);
    ASSERT_FALSE(overlayOn(studio));
    const size_t writes = fs->writeCount(fs->settingsFolder() / "grids.json");
    model->grids().assign("halves", studio.monitorID);
    model->changed.notify();
    loop->runPending();
    EXPECT_EQ(w.sectionWidgets()[1].picker, picker);  // the same control, refilled
    EXPECT_EQ(picker->currentData().toString(), "halves");
    EXPECT_FALSE(overlayOn(studio));
    EXPECT_EQ(fs->writeCount(fs->settingsFolder() / "grids.json"), writes + 1);
}

TEST_F(GridsPaneWidgetTest, ScrollingThePanePastAPickerChoosesNoGrid) {
    GridsPaneWidget w(*model);
    QComboBox* picker = w.sectionWidgets()[1].picker;
    const std::string before = model->grids().grid(studio).id;
    const size_t writes = fs->writeCount(fs->settingsFolder() / "grids.json");
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker, &wheel);
    loop->runPending();
    EXPECT_FALSE(wheel.isAccepted());  // left to the scroll area
    EXPECT_EQ(model->grids().grid(studio).id, before);
    EXPECT_FALSE(overlayOn(studio));
    EXPECT_EQ(fs->writeCount(fs->settingsFolder() / "grids.json"), writes);
}

TEST_F(GridsPaneWidgetTest, TheButtonsFlashAndOpenTheEditor) {
    GridsPaneWidget w(*model);
    w.sectionWidgets()[1].show->click();
    EXPECT_TRUE(overlayOn(studio));
    w.sectionWidgets()[1].edit->click();
    ASSERT_TRUE(newestWindow());
    EXPECT_EQ(newestWindow()->spec.title, "Edit Grid — Studio 27");
}

TEST_F(GridsPaneWidgetTest, AWideDisplayGetsAShortPreviewWhoseFirstTileIsStronger) {
    model->displays = std::vector<Display>{Display(3, "Wide", Rect(0, 0, 5120, 1440), Rect(0, 0, 5120, 1415))};
    loop->runPending();
    GridsPaneWidget w(*model);
    w.resize(700, 500);
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.sectionWidgets().size(), 1u);
    GridPreviewView* preview = w.sectionWidgets()[0].preview;
    EXPECT_EQ(preview->height(), 110);
    const QImage image = preview->grab().toImage();
    const auto layout = preview->preview().layout(Size{double(preview->width()), double(preview->height())});
    ASSERT_GE(layout.tiles.size(), 2u);
    auto sample = [&](const GridPreview::Tile& t) {
        // Just inside the top-left corner, clear of the label and the border.
        return image.pixelColor(int(layout.bounds.minX() + t.frame.minX() + 5),
                                int(layout.bounds.minY() + t.frame.minY() + 5));
    };
    const QColor first = sample(layout.tiles[0]), second = sample(layout.tiles[1]);
    const QColor accent = styles::accent(preview);
    auto distance = [&](const QColor& c) {
        return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) + std::abs(c.blue() - accent.blue());
    };
    EXPECT_LT(distance(first), distance(second)) << first.name().toStdString() << " " << second.name().toStdString();
}

// The numbers and names over the tiles read at 4.5 : 1 on the fills the picture shows
// under them.
TEST_F(GridsPaneWidgetTest, TileLabelsReadOnTheirTiles) {
    GridsPaneWidget w(*model);
    w.resize(700, 500);
    w.show();
    QApplication::processEvents();
    GridPreviewView* preview = w.sectionWidgets()[0].preview;
    const QImage image = preview->grab().toImage();
    const auto layout = preview->preview().layout(Size{double(preview->width()), double(preview->height())});
    int labels = 0;
    for (const auto& tile : layout.tiles) {
        if (!tile.label) continue;
        ++labels;
        SCOPED_TRACE(tile.name);
        // The ground: the colour most of the label's box shows.
        std::map<QRgb, int> counts;
        for (int y = int(tile.label->minY()); y < int(tile.label->maxY()); ++y)
            for (int x = int(tile.label->minX()); x < int(tile.label->maxX()); ++x)
                ++counts[image.pixel(int(layout.bounds.minX()) + x, int(layout.bounds.minY()) + y)];
        QRgb ground = 0;
        int most = -1;
        for (const auto& [colour, n] : counts)
            if (n > most) ground = colour, most = n;
        const auto shades = preview->labelShades(layout, tile);
        EXPECT_LE(test::contrastRatio(shades.ground, QColor::fromRgb(ground)), 1.05) << shades.ground.name().toStdString();
        // A translucent shade is seen over the ground.
        const QColor seenGround = QColor::fromRgb(ground);
        EXPECT_GE(styles::contrastRatio(styles::over(shades.name, seenGround), seenGround), styles::kReadableContrast);
        EXPECT_GE(styles::contrastRatio(styles::over(shades.number, seenGround), seenGround), styles::kReadableContrast);
    }
    EXPECT_GT(labels, 0);
}

} // namespace
} // namespace qb
