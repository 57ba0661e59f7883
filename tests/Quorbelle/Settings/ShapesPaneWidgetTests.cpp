#include "Quorbelle/UI/Settings/ShapesPaneWidget.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"
#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/MonitorRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace qb {
namespace {

class ShapesPaneWidgetTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
        setup = MonitorConfiguration(model->displays.get()).key();
    }
    const ShapesPaneWidget::WidthWidgets& widthOf(const ShapesPaneWidget& w, AppShape shape) {
        for (const auto& row : w.widthWidgets())
            if (row.shape == shape) return row;
        ADD_FAILURE() << "no width row";
        return w.widthWidgets().front();
    }
    // The index of the open-apps row of the application, by the pane's order.
    size_t appIndex(ShapesPaneWidget& w, const std::string& bundleID) {
        const auto rows = w.pane().shapeRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].bundleID == bundleID) return i;
        ADD_FAILURE() << "no row for " << bundleID;
        return 0;
    }
    void correct(const char* grid, const std::string& bundleID, CellRange cells) {
        model->corrections().record(setup, *GridTemplates::grid(grid), {{0, 0, 1, 1}, {1, 0, 1, 1}}, bundleID, cells);
    }

    std::string setup;
};

TEST_F(ShapesPaneWidgetTest, DraggingASliderStoresWholeMillimetresAndShowsThem) {
    ShapesPaneWidget w(*model);
    const auto& list = widthOf(w, AppShape::list);
    EXPECT_EQ(list.slider->minimum(), 600);
    EXPECT_EQ(list.slider->maximum(), 2200);
    EXPECT_EQ(list.slider->value(), 1100);
    EXPECT_EQ(list.value->text(), "110 mm");
    const size_t writes = fs->writeCount(fs->settingsFolder() / "shapes.json");
    const struct {
        int position;
        double stored;
        const char* shown;
    } steps[] = {{874, 87, "87 mm"}, {875, 88, "88 mm"}, {876, 88, "88 mm"}, {1100, 110, "110 mm"}};
    for (const auto& step : steps) {
        list.slider->setValue(step.position);
        EXPECT_EQ(model->shapes().data.widths.list, step.stored) << step.position;
        EXPECT_EQ(list.value->text(), step.shown);
        EXPECT_EQ(list.slider->value(), step.position);  // the refresh leaves the dragged slider alone
        EXPECT_TRUE(list.caption->text().startsWith("Narrow and tall: Reminders, Messages, chat · ≈ "));
    }
    EXPECT_EQ(fs->writeCount(fs->settingsFolder() / "shapes.json"), writes + std::size(steps));
    // A width changed elsewhere moves the slider without storing again.
    model->shapes().setWidth(AppShape::list, 150);
    model->changed.notify();
    EXPECT_EQ(list.slider->value(), 1500);
    EXPECT_EQ(list.value->text(), "150 mm");
    EXPECT_EQ(model->shapes().data.widths.list, 150);
}

TEST_F(ShapesPaneWidgetTest, ScrollingPastASliderOrAPickerChangesNothing) {
    ShapesPaneWidget w(*model);
    const size_t writes = fs->writeCount(fs->settingsFolder() / "shapes.json");
    auto wheel = [](QWidget* target) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel(widthOf(w, AppShape::utility).slider));
    EXPECT_FALSE(wheel(w.appWidgets()[appIndex(w, "com.apple.Notes")].picker));
    EXPECT_EQ(model->shapes().data.widths.utility, 90);
    EXPECT_EQ(model->shapes().shape("com.apple.Notes"), AppShape::list);
    EXPECT_EQ(fs->writeCount(fs->settingsFolder() / "shapes.json"), writes);
}

TEST_F(ShapesPaneWidgetTest, TheTogglesTheFootnoteAndForgettingSizes) {
    model->sizes().clear();
    ShapesPaneWidget w(*model);
    EXPECT_FALSE(w.forgetSizes()->isEnabled());
    EXPECT_TRUE(w.sizesText()->text().endsWith("snapshots; 0 remembered."));
    EXPECT_TRUE(w.placeFootnote()->text().contains("<b>Arrange Windows</b>"));
    EXPECT_FALSE(w.placeFootnote()->text().contains("**"));
    model->sizes().record(model->restorer().captureLayout());
    model->changed.notify();
    EXPECT_TRUE(w.forgetSizes()->isEnabled());
    w.forgetSizes()->click();
    EXPECT_EQ(model->sizes().count(), 0);
    EXPECT_FALSE(w.forgetSizes()->isEnabled());

    w.placeOnLaunch()->click();
    EXPECT_TRUE(model->shapes().data.placeOnLaunch);
    EXPECT_TRUE(w.rememberSizes()->isChecked());
    w.rememberSizes()->click();
    EXPECT_FALSE(model->rememberSizes.get());
    model->reopenWhereLast = true;
    EXPECT_TRUE(w.reopenWhereLast()->isChecked());
}

TEST_F(ShapesPaneWidgetTest, ForgettingCorrectionsFromTheirRowsAndAllAtOnce) {
    correct("halves", "com.apple.Safari", {1, 0, 1, 1});
    correct("halves", "com.apple.Notes", {0, 0, 1, 1});
    ShapesPaneWidget w(*model);
    EXPECT_FALSE(w.noCorrections()->isVisibleTo(&w));
    EXPECT_TRUE(w.resetCorrections()->isVisibleTo(&w));
    EXPECT_EQ(w.resetCorrections()->toolTip(), "Forget every correction; Arrange goes back to its own choices");
    ASSERT_EQ(w.correctionWidgets().size(), 2u);
    EXPECT_EQ(w.correctionWidgets()[0].title->text(), "Notes → Left");
    EXPECT_EQ(w.correctionWidgets()[0].forget->toolTip(), "Forget this");
    // The row's own button removes the row that holds it.
    w.correctionWidgets()[0].forget->click();
    QApplication::processEvents();
    ASSERT_EQ(w.correctionWidgets().size(), 1u);
    EXPECT_EQ(w.correctionWidgets()[0].title->text(), "Safari → Right");
    w.resetCorrections()->click();
    QApplication::processEvents();
    EXPECT_TRUE(model->corrections().entries().empty());
    EXPECT_TRUE(w.correctionWidgets().empty());
    EXPECT_TRUE(w.noCorrections()->isVisibleTo(&w));
    EXPECT_FALSE(w.resetCorrections()->isVisibleTo(&w));
}

// A correction's caption has the row's width: at the pane's usual width it stays one line.
TEST_F(ShapesPaneWidgetTest, ACorrectionCaptionTakesTheRowsWidth) {
    correct("halves", "com.apple.Safari", {1, 0, 1, 1});
    ShapesPaneWidget w(*model);
    w.resize(560, 2400);
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.correctionWidgets().size(), 1u);
    QLabel* caption = w.correctionWidgets()[0].subtitle;
    const QFontMetrics metrics(caption->font());
    ASSERT_LT(metrics.horizontalAdvance(caption->text()), 360) << caption->text().toStdString();
    EXPECT_LT(caption->height(), 2 * metrics.lineSpacing()) << caption->text().toStdString();
    EXPECT_GE(caption->width(), metrics.horizontalAdvance(caption->text()));
}

TEST_F(ShapesPaneWidgetTest, TheShapePickerAndTheBuiltInTag) {
    ShapesPaneWidget w(*model);
    const size_t notes = appIndex(w, "com.apple.Notes");
    const auto* row = &w.appWidgets()[notes];
    QComboBox* picker = row->picker;
    EXPECT_EQ(row->name->text(), "Notes");
    EXPECT_TRUE(row->builtIn->isVisibleTo(&w));
    EXPECT_EQ(row->builtIn->text(), "built-in");
    EXPECT_EQ(picker->currentText(), "List");
    const struct {
        const char* choice;
        bool tag;
    } steps[] = {{"None", false}, {"List", true}, {"Document", false}};
    for (const auto& step : steps) {
        const int index = picker->findText(step.choice);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        QApplication::processEvents();
        row = &w.appWidgets()[notes];
        EXPECT_EQ(row->picker, picker) << "the row stays while the same apps run";
        EXPECT_EQ(row->builtIn->isVisibleTo(&w), step.tag) << step.choice;
        EXPECT_EQ(picker->currentText(), step.choice);
    }
    EXPECT_EQ(model->shapes().shape("com.apple.Notes"), AppShape::document);
}

} // namespace
} // namespace qb
