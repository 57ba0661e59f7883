#include "Quorbelle/ShortcutStore.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/LocalKeyRouter.h"
#include "Quorbelle/UI/Settings/RecorderView.h"
#include "Quorbelle/UI/Settings/ShortcutsPaneWidget.h"
#include "Support/KeyMonitors.h"
#include "Support/AppModelFixture.h"
#include "Support/Contrast.h"
#include "Support/QtApp.h"
#include "Support/TypedKeys.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace qb {
namespace {

class ShortcutsPaneWidgetTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
    }
};

// Each section is a form of its own; the recorders of all of them still line up.
TEST_F(ShortcutsPaneWidgetTest, EveryRecorderStartsAtTheSameX) {
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->resize(720, 3000);
    w->show();
    QApplication::processEvents();
    std::set<int> xs;
    for (const std::string& group : ShortcutsPane::groupTitles())
        for (ShortcutAction action : ShortcutsPane::actionsInGroup(group)) {
            RecorderView* row = w->rowOf(action);
            ASSERT_TRUE(row);
            xs.insert(row->mapTo(w.get(), QPoint(0, 0)).x());
        }
    EXPECT_EQ(xs.size(), 1u) << *xs.begin() << " … " << *xs.rbegin();
}

// Recording ⌃⌥J for Zone 1 by typing it into the pane: the hot key moves to it, and Reset brings ⌃⌥1 back.
TEST_F(ShortcutsPaneWidgetTest, RecordThroughTheRowThenReset) {
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->show();
    EXPECT_TRUE(w->warningBox()->isHidden());
    RecorderView* row = w->rowOf(ShortcutAction::zone1);
    ASSERT_TRUE(row);
    LocalKeyRouter router(desktop->inputEvents);
    row->labelButton()->click();
    EXPECT_EQ(row->labelButton()->text(), "Type shortcut…");
    ASSERT_TRUE(test::focusForTyping(row->labelButton()));
    test::typeKey(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    loop->runPending();
    EXPECT_EQ(row->labelButton()->text(), "⌃⌥J");
    EXPECT_TRUE(desktop->hotKeys->press(38, 0x1800));
    EXPECT_FALSE(desktop->hotKeys->press(18, 0x1800));
    w->resetButton()->click();
    loop->runPending();
    EXPECT_EQ(row->labelButton()->text(), "⌃⌥1");
    EXPECT_TRUE(desktop->hotKeys->press(18, 0x1800));
}

TEST_F(ShortcutsPaneWidgetTest, TheWarningFollowsTheRegistration) {
    desktop->hotKeys->takeByAnotherProgram(18, 0x1800);
    model->registerHotkeys();
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->show();
    EXPECT_FALSE(w->warningBox()->isHidden());
    EXPECT_EQ(w->warning()->text(), "Taken by another app or macOS: Zone 1. Pick other keys.");
    // Giving Zone 1 other keys clears the refusal.
    w->recorderOf(ShortcutAction::zone1).core().start();
    desktop->inputEvents->deliverLocal(InputEvent::keyDown(38, kEventFlagControl | kEventFlagOption));
    loop->runPending();
    EXPECT_TRUE(w->warningBox()->isHidden());
}

// Recording Zone 1's keys for Zone 2 asks under Zone 2's row; taking them over shows
// "None" in Zone 1's row and whom they came from under Zone 2's.
TEST_F(ShortcutsPaneWidgetTest, ARecordedCombinationOfAnotherActionAsksInTheRow) {
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->resize(720, 3000);
    w->show();
    RecorderView* zone1 = w->rowOf(ShortcutAction::zone1);
    RecorderView* zone2 = w->rowOf(ShortcutAction::zone2);
    EXPECT_TRUE(zone2->conflictRow()->isHidden());
    w->recorderOf(ShortcutAction::zone2).core().start();
    desktop->inputEvents->deliverLocal(InputEvent::keyDown(18, kEventFlagControl | kEventFlagOption));
    loop->runPending();
    QApplication::processEvents();
    EXPECT_TRUE(zone2->conflictRow()->isVisible());
    EXPECT_EQ(zone2->conflictText()->text(), "Used by “Zone 1”");
    EXPECT_EQ(zone2->conflictText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(zone1->labelButton()->text(), "⌃⌥1");
    // The question and its buttons lie within the row, below the label button.
    for (QWidget* part : {static_cast<QWidget*>(zone2->takeOverButton()), static_cast<QWidget*>(zone2->keepOldButton())}) {
        const QRect r(part->mapTo(zone2, QPoint(0, 0)), part->size());
        EXPECT_TRUE(zone2->rect().contains(r));
        EXPECT_GE(r.top(), zone2->labelButton()->geometry().bottom());
    }
    zone2->takeOverButton()->click();
    loop->runPending();
    QApplication::processEvents();
    EXPECT_TRUE(zone2->conflictRow()->isHidden());
    EXPECT_EQ(zone2->labelButton()->text(), "⌃⌥1");
    EXPECT_EQ(zone1->labelButton()->text(), "None");
    EXPECT_TRUE(zone2->noteLabel()->isVisible());
    EXPECT_EQ(zone2->noteLabel()->text(), "Taken from “Zone 1”");
}

// The warning's symbol is drawn, not an empty square beside the text.
TEST_F(ShortcutsPaneWidgetTest, TheWarningShowsItsSymbol) {
    desktop->hotKeys->takeByAnotherProgram(18, 0x1800);
    model->registerHotkeys();
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->show();
    const QImage image = w->warningSymbol()->pixmap().toImage();
    ASSERT_FALSE(image.isNull());
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(drawn, image.width() * image.height() / 10);
}

// Escape while the row asks answers Keep Old: the question goes and both rows keep their keys.
TEST_F(ShortcutsPaneWidgetTest, EscapeAnswersKeepOld) {
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->resize(720, 3000);
    w->show();
    RecorderView* zone1 = w->rowOf(ShortcutAction::zone1);
    RecorderView* zone2 = w->rowOf(ShortcutAction::zone2);
    w->recorderOf(ShortcutAction::zone2).core().start();
    desktop->inputEvents->deliverLocal(InputEvent::keyDown(18, kEventFlagControl | kEventFlagOption));
    loop->runPending();
    QApplication::processEvents();
    ASSERT_TRUE(zone2->conflictRow()->isVisible());
    ASSERT_TRUE(test::focusForTyping(zone2->labelButton()));
    test::typeKey(Qt::Key_Escape);
    loop->runPending();
    QApplication::processEvents();
    EXPECT_TRUE(zone2->conflictRow()->isHidden());
    EXPECT_EQ(zone2->labelButton()->text(), "⌃⌥2");
    EXPECT_EQ(zone1->labelButton()->text(), "⌃⌥1");
    EXPECT_TRUE(zone2->noteLabel()->isHidden());
    EXPECT_TRUE(desktop->hotKeys->press(18, 0x1800));
}

// Keys named in words make some labels longer than the others; every label is as wide as
// the widest and the ✕ buttons stand in one column.
TEST_F(ShortcutsPaneWidgetTest, LabelsNamedInWordsShareOneWidth) {
    AppServices s = services();
    s.x11Session = true;
    model = AppModel::make(s);
    model->start();
    loop->runPending();
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->resize(900, 3000);
    w->show();
    QApplication::processEvents();
    std::set<int> widths, removeXs;
    bool longLabel = false;
    for (const std::string& group : ShortcutsPane::groupTitles())
        for (ShortcutAction action : ShortcutsPane::actionsInGroup(group)) {
            RecorderView* row = w->rowOf(action);
            longLabel = longLabel || row->labelButton()->text() == "Ctrl+Alt+Shift+Tab";
            widths.insert(row->labelButton()->width());
            if (row->removeButton()->isVisible()) removeXs.insert(row->removeButton()->mapTo(w.get(), QPoint(0, 0)).x());
        }
    EXPECT_TRUE(longLabel);
    EXPECT_EQ(widths.size(), 1u) << *widths.begin() << " … " << *widths.rbegin();
    EXPECT_EQ(removeXs.size(), 1u) << *removeXs.begin() << " … " << *removeXs.rbegin();
}

// The warning's text reads clearly on its box: a contrast of at least 4.5 : 1.
TEST_F(ShortcutsPaneWidgetTest, TheWarningTextHasEnoughContrast) {
    desktop->hotKeys->takeByAnotherProgram(18, 0x1800);
    model->registerHotkeys();
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->resize(720, 900);
    w->show();
    QApplication::processEvents();
    QLabel* text = w->warning();
    const QImage image = text->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The background is what the corner shows; the text's colour is its darkest pixel (the
    // cores of its strokes), or its lightest on a dark background.
    const QColor background = image.pixelColor(0, 0);
    QColor darkest = background, lightest = background;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (test::luminance(c) < test::luminance(darkest)) darkest = c;
            if (test::luminance(c) > test::luminance(lightest)) lightest = c;
        }
    const double ratio = std::max(test::contrastRatio(darkest, background), test::contrastRatio(lightest, background));
    EXPECT_GE(ratio, 4.5) << darkest.name().toStdString() << " on " << background.name().toStdString();
}

TEST_F(ShortcutsPaneWidgetTest, LeavingThePaneWhileRecordingRestoresTheHotKeys) {
    auto w = std::make_unique<ShortcutsPaneWidget>(*model);
    w->show();
    w->rowOf(ShortcutAction::zone3)->labelButton()->click();
    ASSERT_EQ(test::keyDownMonitors(*desktop->inputEvents), 1u);
    ASSERT_FALSE(desktop->hotKeys->press(19, 0x1800));
    w.reset();
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
    EXPECT_TRUE(desktop->hotKeys->press(19, 0x1800));
}

} // namespace
} // namespace qb
