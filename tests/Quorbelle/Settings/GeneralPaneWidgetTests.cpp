#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Quorbelle/UI/Settings/GeneralPaneWidget.h"
#include "Quorbelle/UI/Settings/HighlightSectionWidget.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace qb {
namespace {

class GeneralPaneWidgetTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
        pane = std::make_unique<GeneralPaneWidget>(*model);
        pane->resize(720, 2400);
        pane->show();
    }
    std::unique_ptr<GeneralPaneWidget> pane;
};

TEST_F(GeneralPaneWidgetTest, TheSettingsWindowShowsItForGeneral) {
    std::unique_ptr<QWidget> detail(makePaneDetail(Pane::general, *model, nullptr));
    EXPECT_NE(qobject_cast<GeneralPaneWidget*>(detail.get()), nullptr);
    EXPECT_EQ(detail->findChild<QLabel*>("paneTitle")->text(), "General");
}

// A click on the Dim slider's track puts the handle where the click was, on either side,
// and stores that value; a press on the handle only takes hold of it.
TEST_F(GeneralPaneWidgetTest, AClickOnTheDimTrackMovesTheHandleToTheClick) {
    QApplication::processEvents();
    QSlider* slider = pane->focusDim();
    auto handleOf = [&] {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = slider->value();
        option.subControls = QStyle::SC_All;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    };
    auto press = [&](QPoint at) {
        QMouseEvent down(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(slider, &up);
    };
    const int y = slider->height() / 2;
    for (double share : {0.9, 0.15}) {
        const QPoint at(int(slider->width() * share), y);
        const int before = slider->value();
        press(at);
        EXPECT_NEAR(handleOf().center().x(), at.x(), 1) << share;
        EXPECT_GT(std::abs(slider->value() - before), slider->pageStep()) << share;
        EXPECT_DOUBLE_EQ(model->focusDim.get(), slider->value() / 1000.0) << share;
    }
    // On the handle, off its centre: the value stays.
    const int value = slider->value();
    press(handleOf().center() + QPoint(2, 0));
    EXPECT_EQ(slider->value(), value);
    EXPECT_EQ(slider->pageStep(), 65);
}

TEST_F(GeneralPaneWidgetTest, ControlsShowTheModelAndARefreshWritesNothingBack) {
    EXPECT_TRUE(pane->autoRestore()->isChecked());
    EXPECT_EQ(pane->focusDim()->minimum(), 200);
    EXPECT_EQ(pane->focusDim()->maximum(), 850);
    EXPECT_EQ(pane->focusDim()->value(), 550);
    EXPECT_EQ(pane->focusDimText()->text(), "55 %");
    EXPECT_EQ(pane->dragKey()->count(), 4);
    EXPECT_EQ(pane->dragKey()->currentText(), "⇧ Shift");
    EXPECT_EQ(pane->radialTrigger()->count(), 5);
    EXPECT_EQ(pane->radialTrigger()->currentText(), "Right ⌥ Option");
    EXPECT_EQ(pane->accessValue()->text(), "Working");
    EXPECT_TRUE(pane->grantAccess()->isHidden());
    EXPECT_TRUE(pane->restoreStatus()->text().startsWith("Snapshot ")) << pane->restoreStatus()->text().toStdString();

    // Changes made elsewhere show in the same controls; only the changed setting is written.
    QSlider* slider = pane->focusDim();
    defaults->clearWrites();
    model->focusDim = 0.29;
    model->dragKey = DragKey::control;
    model->radialTrigger = RadialTrigger::fn;
    model->showToasts = false;
    EXPECT_EQ(pane->focusDim(), slider);
    EXPECT_EQ(slider->value(), 290);
    EXPECT_EQ(pane->focusDimText()->text(), "28 %");
    EXPECT_EQ(pane->dragKey()->currentText(), "⌃ Control");
    EXPECT_EQ(pane->radialTrigger()->currentText(), "fn / ⊕");
    EXPECT_FALSE(pane->showToasts()->isChecked());
    EXPECT_EQ(defaults->writes(), (std::vector<std::string>{"focusDim", "dragKey", "radialTrigger", "showToasts"}));
}

TEST_F(GeneralPaneWidgetTest, ControlsWriteTheirSettings) {
    pane->focusDim()->setValue(700);
    EXPECT_DOUBLE_EQ(model->focusDim, 0.7);
    EXPECT_EQ(pane->focusDimText()->text(), "70 %");
    pane->autoRestore()->click();
    EXPECT_FALSE(model->autoRestore);
    EXPECT_FALSE(model->restorer().isEnabled);
    pane->spacesEnabled()->click();
    EXPECT_TRUE(model->spacesEnabled);
    pane->animateMoves()->click();
    EXPECT_FALSE(model->animateMoves);
    pane->focusCentre()->click();
    EXPECT_TRUE(model->focusCentre);
    emit pane->dragKey()->activated(3);
    EXPECT_EQ(model->dragKey.get(), DragKey::command);
    EXPECT_EQ(pane->dragCaption()->text().toStdString(), GeneralPane::dragCaption(DragKey::command));
    emit pane->radialTrigger()->activated(0);
    EXPECT_EQ(model->radialTrigger.get(), RadialTrigger::off);
    EXPECT_EQ(defaults->stored().at("radialTrigger"), DefaultsValue("off"));
}

TEST_F(GeneralPaneWidgetTest, DragToSnapOffGreysTheKeyPickerWithItsKeyKept) {
    emit pane->dragKey()->activated(1);
    const QString caption = pane->dragCaption()->text();
    pane->dragSnapEnabled()->click();
    EXPECT_FALSE(model->dragSnapEnabled);
    EXPECT_FALSE(pane->dragKey()->isEnabled());
    EXPECT_EQ(pane->dragKey()->currentText(), "⌥ Option");
    EXPECT_EQ(model->dragKey.get(), DragKey::option);
    EXPECT_EQ(pane->dragCaption()->text(), caption);
    EXPECT_FALSE(pane->dragCaption()->isHidden());
}

TEST_F(GeneralPaneWidgetTest, TheMotionCaptionIsReadWhenThePaneIsRebuiltAndTheTogglesStayOn) {
    EXPECT_TRUE(pane->motionCaption()->text().startsWith("A short snap"));
    uiPreferences->reduceMotionOn = true;
    model->changed.notify();
    EXPECT_EQ(pane->motionCaption()->text(), "Off while Reduce Motion is on in System Settings → Accessibility.");
    EXPECT_TRUE(pane->animateMoves()->isEnabled());
    EXPECT_TRUE(pane->showToasts()->isEnabled());
    pane->animateMoves()->click();
    EXPECT_FALSE(model->animateMoves);
}

TEST_F(GeneralPaneWidgetTest, SetUpForMyWorkOpensTheSetUpWithCancel) {
    pane->setUpForMyWork()->click();
    ASSERT_TRUE(model->useCaseSetup().view());
    EXPECT_FALSE(model->useCaseSetup().view()->firstRun());
}

TEST_F(GeneralPaneWidgetTest, TheHighlightSectionShowsAndHidesItsRows) {
    HighlightSectionWidget* h = pane->highlight();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->title(), "Highlight");
    ASSERT_EQ(h->styleButtons().size(), 4u);
    EXPECT_TRUE(h->styleButtons()[0]->isChecked());
    EXPECT_EQ(h->preview()->height(), 130);

    h->styleButtons()[3]->click();  // Solid
    EXPECT_EQ(model->highlight().v->style, HighlightSettings::Style::solid);
    for (auto* row : h->sliderRows()) EXPECT_TRUE(row->isHidden());
    EXPECT_TRUE(h->bloom()->isHidden());
    EXPECT_TRUE(h->styleButtons()[3]->isChecked());

    h->styleButtons()[1]->click();  // Soft
    for (auto* row : h->sliderRows()) EXPECT_FALSE(row->isHidden());
    EXPECT_FALSE(h->bloom()->isHidden());
    EXPECT_EQ(h->sliders()[0]->value(), 60);
    EXPECT_EQ(h->sliders()[1]->value(), 150);
    EXPECT_EQ(h->sliders()[2]->value(), 30);
    EXPECT_TRUE(h->bloom()->isChecked());

    // Sliders in hundredths within their ranges, stored per step.
    EXPECT_EQ(h->sliders()[0]->maximum(), 160);
    EXPECT_EQ(h->sliders()[1]->minimum(), 40);
    h->sliders()[0]->setValue(h->sliders()[0]->maximum());
    EXPECT_DOUBLE_EQ(model->highlight().v->burn, 1.6);
    EXPECT_EQ(HighlightSettings::decode(std::get<DefaultsData>(defaults->stored().at("highlight").v).bytes)->burn, 1.6);
    h->lineButtons()[1]->click();
    EXPECT_EQ(model->highlight().v->linePixels, 2);

    EXPECT_TRUE(h->colourRow()->isHidden());
    h->useAccent()->click();
    EXPECT_FALSE(model->highlight().v->useAccent);
    EXPECT_FALSE(h->colourRow()->isHidden());
    alerts->scriptColor(Color{0.9, 0.2, 0.1, 1});
    h->colourWell()->click();
    ASSERT_EQ(alerts->colorDialogs.size(), 1u);
    EXPECT_EQ(alerts->colorDialogs[0].initial, (Color{0.35, 0.6, 1.0, 1}));
    EXPECT_EQ(model->highlight().color(), (Color{0.9, 0.2, 0.1, 1}));

    h->resetButton()->click();
    EXPECT_EQ(model->highlight().v.get(), HighlightSettings::Values{});
    EXPECT_TRUE(h->colourRow()->isHidden());
    EXPECT_TRUE(h->styleButtons()[0]->isChecked());
    EXPECT_TRUE(h->lineButtons()[0]->isChecked());
    EXPECT_EQ(h->sliders()[0]->value(), 100);
    EXPECT_EQ(h->sliders()[1]->value(), 100);
    EXPECT_EQ(h->sliders()[2]->value(), 70);
}

// A stored width the row does not offer turns every segment off; the next change shows again.
TEST_F(GeneralPaneWidgetTest, AStoredLineWidthTheRowDoesNotOfferChecksNoSegment) {
    HighlightSectionWidget* h = pane->highlight();
    ASSERT_TRUE(h->lineButtons()[0]->isChecked());
    auto v = model->highlight().v.get();
    v.linePixels = 3;
    model->highlight().v = v;
    EXPECT_FALSE(h->lineButtons()[0]->isChecked());
    EXPECT_FALSE(h->lineButtons()[1]->isChecked());
    h->lineButtons()[1]->click();
    EXPECT_EQ(model->highlight().v->linePixels, 2);
    EXPECT_TRUE(h->lineButtons()[1]->isChecked());
    EXPECT_FALSE(h->lineButtons()[0]->isChecked());
}

double distance(QColor a, double r, double g, double b) {
    return std::max({std::abs(a.redF() - r), std::abs(a.greenF() - g), std::abs(a.blueF() - b)});
}

// The preview draws the look on a dark and on a light gradient: just inside each panel's
// top-left corner the background's first colour shows.
TEST_F(GeneralPaneWidgetTest, ThePreviewPaintsTheDarkAndTheLightPanel) {
    HighlightPreviewView* preview = pane->highlight()->preview();
    preview->setFixedWidth(412);
    const QImage image = preview->grab().toImage();
    ASSERT_EQ(image.height(), 130);
    const auto panels = HighlightSection::previewLayout(412);
    const QColor dark = image.pixelColor(int(panels[0].frame.minX()) + 5, 5);
    const QColor light = image.pixelColor(int(panels[1].frame.minX()) + 5, 5);
    EXPECT_LT(distance(dark, 0.12, 0.16, 0.24), 0.03) << dark.name().toStdString();
    EXPECT_LT(distance(light, 0.97, 0.97, 0.97), 0.03) << light.name().toStdString();
    // The corner itself lies outside the rounded panel, and the gap between the panels shows
    // what lies under the preview.
    const QColor under = preview->palette().color(QPalette::Window);
    EXPECT_EQ(image.pixelColor(0, 0), under);
    EXPECT_EQ(image.pixelColor(205, 60), under);
    // The lit zone in the middle of the dark panel carries the accent's blue.
    const QColor lit = image.pixelColor(int(panels[0].lit.minX()) + 2, 65);
    EXPECT_GT(lit.blueF(), dark.blueF() + 0.2) << lit.name().toStdString();
}

// Started without access: the row follows the access poll with no user action.
class GeneralPaneWidgetWithoutAccessTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        ax().setTrusted(false);
        startModel();
    }
};

TEST_F(GeneralPaneWidgetWithoutAccessTest, ThePermissionRowTurnsToWorkingByItself) {
    GeneralPaneWidget pane(*model);
    pane.show();
    EXPECT_EQ(pane.accessValue()->text(), "Not granted");
    EXPECT_FALSE(pane.grantAccess()->isHidden());
    EXPECT_EQ(pane.grantAccess()->text(), "Grant Access…");
    const int shows = permissionShows();
    pane.grantAccess()->click();
    EXPECT_EQ(permissionShows(), shows + 1);
    ax().setTrusted(true);
    loop->advance(AppModel::kTrustPollMissing);
    EXPECT_EQ(pane.accessValue()->text(), "Working");
    EXPECT_TRUE(pane.grantAccess()->isHidden());
}

TEST_F(GeneralPaneWidgetWithoutAccessTest, GrantAccessKeepsItsOwnWidthInAWidePane) {
    GeneralPaneWidget pane(*model);
    pane.resize(720, 2400);
    pane.show();
    QApplication::processEvents();
    QPushButton* grant = pane.grantAccess();
    ASSERT_TRUE(grant->isVisible());
    EXPECT_LE(grant->width(), grant->sizeHint().width() + 4);
    // Its box is far wider than the button.
    EXPECT_GT(grant->parentWidget()->width(), 2 * grant->width());
}

// Every choice of every picker draws with glyphs of the font it is shown in: no
// missing-glyph boxes.
TEST_F(GeneralPaneWidgetTest, EveryPickerChoiceHasGlyphsInItsFont) {
    const auto pickers = pane->findChildren<QComboBox*>();
    ASSERT_GE(pickers.size(), 2);
    for (QComboBox* picker : pickers) {
        const QFontMetricsF metrics(picker->font());
        for (int i = 0; i < picker->count(); ++i) {
            const QString text = picker->itemText(i);
            for (char32_t c : text.toStdU32String()) {
                if (!QChar::isSpace(c)) {
                    EXPECT_TRUE(metrics.inFontUcs4(c))
                        << text.toStdString() << ": U+" << std::hex << uint32_t(c);
                }
            }
        }
    }
}

} // namespace
} // namespace qb
