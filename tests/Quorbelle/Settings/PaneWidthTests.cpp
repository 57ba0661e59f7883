// Every pane of the settings window with long and right-to-left names, at the window's
// default and minimum size: nothing scrolls sideways, nothing lies beyond the pane's right
// edge, and a drop-down cut to its width shows "…" with the whole name in its tooltip.
#include "Quorbelle/Settings/SettingsWindow.h"
#include "Quorbelle/UI/Settings/NamePicker.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"
#include "Support/ToolTips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

namespace qb {
namespace {

const std::string kLongProject = "Quarterly planning with the whole finance team and every spreadsheet they keep open";
const std::string kRtlProject = "مشروع التخطيط الفصلي مع فريق المالية وكل جداول البيانات المفتوحة";
const std::string kLongMonitor = "The big curved ultrawide monitor on the left side of the standing desk";
const std::string kLongGrid = "Three columns with a wide centre for writing and two narrow side panels";

class PaneWidthTests : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
        // The first project, selected when the pane opens, has a row of each kind of caption.
        ProjectItem page = ProjectItem::make(*uuids, ProjectItem::Kind::url, "com.apple.Safari", "Safari", std::nullopt,
                                             std::nullopt, "https://a-very-long-host-name-for-the-planning-page.example.com/q3",
                                             std::nullopt, model->defaultPlacement(0));
        ProjectItem notes = ProjectItem::make(*uuids, ProjectItem::Kind::app, "com.apple.Notes", "Notes", std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt, model->defaultPlacement(1));
        model->projects().upsert(Project::make(*uuids, kLongProject, {page, notes}));
        model->projects().upsert(Project::make(*uuids, kRtlProject, {}));
        const Display studio = display("Studio 27");
        GridSpec grid = test::equalGrid(3, 1);
        grid.name = kLongGrid;
        useCustomGrid(grid, "custom-long", studio.monitorID);
        alerts->script(0, kLongMonitor);
        model->renameMonitor(studio);
        // A rule whose destination names the long monitor and the long grid's zone.
        model->addRule(*desktop->workspace->application(kNotes), display("Studio 27"), 0);
        model->changed.notify();
    }
    Display display(const std::string& name) {
        for (const auto& d : model->displays.get())
            if (d.name == name) return d;
        ADD_FAILURE() << "no display " << name;
        return {};
    }
};

// The text a closed drop-down draws: the style's label, cut to its field.
bool pickerShowsWhole(QComboBox* picker) {
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = picker->isEditable();
    const QRect field = picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker);
    return picker->fontMetrics().horizontalAdvance(picker->currentText()) <= field.width();
}

TEST_F(PaneWidthTests, NoPaneScrollsSidewaysAndEveryCutNameShowsWholeInItsTooltip) {
    SettingsView view(*model, Pane::grids);
    SettingsWindowWidget window(view);
    int cutPickers = 0;
    for (Size size : {SettingsWindow::kContentSize, SettingsWindow::kMinimumSize}) {
        window.resize(int(size.width), int(size.height));
        window.show();
        for (Pane pane : panes::allCases()) {
            SCOPED_TRACE(panes::title(pane) + " at " + std::to_string(int(size.width)) + "×" +
                         std::to_string(int(size.height)));
            view.select(pane);
            QCoreApplication::processEvents();
            QWidget* detail = window.detail();
            ASSERT_NE(detail, nullptr);
            for (QScrollArea* area : detail->findChildren<QScrollArea*>()) {
                if (!area->isVisible()) continue;
                EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width());
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
                EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
                // Nothing is drawn past the right edge of what shows it.
                QWidget* viewport = area->viewport();
                for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
                    if (!w->isVisibleTo(area->widget()) || w->isWindow()) continue;
                    const int right = w->mapTo(viewport, QPoint(w->width(), 0)).x();
                    EXPECT_LE(right, viewport->width())
                        << w->metaObject()->className() << " " << w->objectName().toStdString();
                }
            }
            for (QComboBox* picker : detail->findChildren<QComboBox*>()) {
                if (!picker->isVisible() || picker->currentIndex() < 0) continue;
                const QString whole = picker->currentText().trimmed();
                EXPECT_LE(picker->width(), detail->width());
                if (pickerShowsWhole(picker)) continue;
                ++cutPickers;
                EXPECT_EQ(test::shownToolTip(picker->toolTip()).toStdString(), whole.toStdString());
                if (auto* names = dynamic_cast<NamePicker*>(picker))
                    EXPECT_TRUE(names->shownText().endsWith(QStringLiteral("…"))) << names->shownText().toStdString();
                else
                    ADD_FAILURE() << "a drop-down that cannot cut its name";
            }
        }
    }
    // The long grid and project names are cut somewhere: the checks above saw them.
    EXPECT_GT(cutPickers, 0);
}

// Every stop that Tab reaches in each pane draws itself differently once it has the focus,
// so that a keyboard user always sees where the focus is.
TEST_F(PaneWidthTests, EveryTabStopOfEachPaneShowsItHasTheFocus) {
    for (Pane pane : panes::allCases()) {
        SettingsView view(*model, pane);
        SettingsWindowWidget window(view);
        window.resize(int(SettingsWindow::kContentSize.width), int(SettingsWindow::kContentSize.height));
        window.show();
        window.activateWindow();
        QElapsedTimer t;
        t.start();
        while (!window.isActiveWindow() && t.elapsed() < 3000) QCoreApplication::processEvents();
        ASSERT_TRUE(window.isActiveWindow());
        // As after a press of Tab: the styles draw the focus only while the keyboard moves it.
        window.setAttribute(Qt::WA_KeyboardFocusChange);
        std::vector<QWidget*> stops;
        for (QWidget* w = window.sidebar()->nextInFocusChain(); w != window.sidebar(); w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && window.detail()->isAncestorOf(w))
                stops.push_back(w);
        EXPECT_FALSE(stops.empty()) << panes::title(pane);
        for (QWidget* stop : stops) {
            window.sidebar()->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            const QImage before = stop->grab().toImage();
            stop->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_TRUE(stop->hasFocus());
            EXPECT_NE(stop->grab().toImage(), before)
                << panes::title(pane) << ": " << stop->metaObject()->className() << " "
                << stop->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace qb
