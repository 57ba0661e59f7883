#include "Quorbelle/Settings/ShortcutRecorder.h"
#include "Quorbelle/ShortcutStore.h"
#include "Quorbelle/UI/LocalKeyRouter.h"
#include "Quorbelle/UI/Settings/RecorderView.h"
#include "Quorbelle/UI/Styles.h"
#include "Support/KeyMonitors.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"
#include "Support/TypedKeys.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qb {
namespace {

class RecorderViewTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
    }
    std::unique_ptr<RecorderView> viewOf(ShortcutRecorder& r) {
        return std::make_unique<RecorderView>(
            *model, RecorderView::Source{&r.core(), [&r] { return r.labelText(); }, [&r] { return r.showsRemove(); },
                                         [&r] { r.remove(); }});
    }
    // Keys typed into the program's windows reach its local monitors, as in the program.
    std::unique_ptr<LocalKeyRouter> router_;
    void routeKeys() { router_ = std::make_unique<LocalKeyRouter>(desktop->inputEvents); }
};

// The arrows and the delete keys of a combination are drawn from the label's own font, as
// large as the letters beside them, not borrowed small from another.
TEST_F(RecorderViewTest, KeySymbolsAreDrawnFromTheLabelsFontAtTheLettersSize) {
    ShortcutRecorder recorder(ShortcutAction::zone1, *model);
    auto view = viewOf(recorder);
    const QFont font = view->labelButton()->font();
    EXPECT_GE(QFontInfo(font).pixelSize(), QFontInfo(styles::font(styles::TextStyle::body)).pixelSize());
    const QFontMetricsF metrics(font);
    const double letter = metrics.tightBoundingRect(QStringLiteral("M")).width();
    for (const char* glyph : {"←", "→", "↑", "↓", "⌫", "⌦", "⌃", "⌥", "⇧", "⌘"}) {
        const QString text = QString::fromUtf8(glyph);
        EXPECT_TRUE(metrics.inFontUcs4(text.toUcs4().front())) << glyph;
        EXPECT_GE(metrics.tightBoundingRect(text).width(), 0.6 * letter) << glyph;
    }
}

TEST_F(RecorderViewTest, RecordsKeysTypedIntoTheWindowAndRemoves) {
    ShortcutRecorder recorder(ShortcutAction::zone1, *model);
    auto view = viewOf(recorder);
    view->show();
    EXPECT_EQ(view->labelButton()->text(), "⌃⌥1");
    EXPECT_FALSE(view->removeButton()->isHidden());
    EXPECT_FALSE(view->removeButton()->icon().isNull());
    EXPECT_EQ(view->removeButton()->toolTip(), "Remove shortcut");
    routeKeys();
    view->labelButton()->click();
    EXPECT_EQ(view->labelButton()->text(), "Type shortcut…");
    EXPECT_TRUE(view->removeButton()->isHidden());
    EXPECT_EQ(view->labelButton()->palette().color(QPalette::Button), styles::accent(view.get()));
    ASSERT_TRUE(test::focusForTyping(view->labelButton()));
    test::typeKey(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder.core().recording());
    EXPECT_EQ(view->labelButton()->text(), "⌃⌥J");
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
    EXPECT_TRUE(desktop->hotKeys->press(38, 0x1800));
    EXPECT_FALSE(desktop->hotKeys->press(18, 0x1800));
    view->removeButton()->click();
    EXPECT_EQ(view->labelButton()->text(), "None");
    EXPECT_TRUE(view->removeButton()->isHidden());
}

// ⌃→ typed into the settings window is the system's desktop switch: the row names the system
// and offers to keep it anyway, not to take it over; another action's key offers the take-over.
TEST_F(RecorderViewTest, ASystemsCombinationIsNamedWithAChoiceToKeepItAnyway) {
    ShortcutRecorder recorder(ShortcutAction::zone1, *model);
    auto view = viewOf(recorder);
    view->show();
    routeKeys();
    view->labelButton()->click();
    ASSERT_TRUE(test::focusForTyping(view->labelButton()));
    test::typeKey(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_FALSE(view->conflictRow()->isHidden());
    EXPECT_EQ(view->conflictText()->text(), "Used by the system");
    EXPECT_EQ(view->takeOverButton()->text(), "Keep Anyway");
    EXPECT_EQ(view->labelButton()->text(), "⌃→");
    view->takeOverButton()->click();
    EXPECT_TRUE(view->conflictRow()->isHidden());
    EXPECT_EQ(recorder.shown(), (KeyCombo{124, kControlKey}));

    view->labelButton()->click();
    ASSERT_TRUE(test::focusForTyping(view->labelButton()));
    test::typeKey(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(view->conflictRow()->isHidden());
    EXPECT_EQ(view->conflictText()->text(), "Used by “Zone 2”");
    EXPECT_EQ(view->takeOverButton()->text(), "Take Over");
    view->keepOldButton()->click();
}

TEST_F(RecorderViewTest, HidingOrDestroyingTheRowStopsRecording) {
    ShortcutRecorder recorder(ShortcutAction::zone1, *model);
    auto view = viewOf(recorder);
    view->show();
    view->labelButton()->click();
    ASSERT_TRUE(recorder.core().recording());
    view->hide();
    EXPECT_FALSE(recorder.core().recording());
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
    EXPECT_TRUE(desktop->hotKeys->press(19, 0x1800));
    view->show();
    view->labelButton()->click();
    ASSERT_TRUE(recorder.core().recording());
    view.reset();
    EXPECT_FALSE(recorder.core().recording());
    EXPECT_EQ(test::keyDownMonitors(*desktop->inputEvents), 0u);
}

// Share of the label's pixels tinted with the accent: its hue, clearly saturated (the
// style draws the button lighter than the colour it is given).
double accentShare(QPushButton* label) {
    const QImage image = label->grab().toImage();
    const QColor accent = styles::accent(label).toHsv();
    long tinted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y).toHsv();
            if (c.hsvSaturation() > 80 && std::abs(c.hsvHue() - accent.hsvHue()) < 15) ++tinted;
        }
    return double(tinted) / double(image.width() * image.height());
}

TEST_F(RecorderViewTest, WhileRecordingTheLabelIsTintedWithTheAccent) {
    ShortcutRecorder recorder(ShortcutAction::zone1, *model);
    auto view = viewOf(recorder);
    view->resize(240, 32);
    view->show();
    EXPECT_LT(accentShare(view->labelButton()), 0.05);
    view->labelButton()->click();
    EXPECT_EQ(view->labelButton()->text(), "Type shortcut…");
    EXPECT_GT(accentShare(view->labelButton()), 0.3);
}

} // namespace
} // namespace qb
