#include "Quorbelle/UI/Settings/AddRuleSheetDialog.h"
#include "Quorbelle/UI/Settings/AppIconView.h"
#include "Quorbelle/UI/Settings/AppRulesPaneWidget.h"
#include "Quorbelle/UI/Settings/MiniZoneView.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"
#include "WindowCore/Json.h"
#include "Quorbelle/UI/Styles.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace qb {
namespace {

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Where a miniature's lit rectangle lies in an image of `root`: the bounding box of the
// pixels of the miniature that stand out from its background by more than half the
// contrast of the lit centre. Works the same for a row drawn fainter.
struct LitBox {
    QRect box;
    QColor centre;
};
LitBox litBoxOf(const QImage& image, const QWidget* root, const MiniZoneView* mini) {
    const QPoint origin = mini->mapTo(root, QPoint(0, 0));
    const Rect lit = mini->zone().litRect(Size{double(mini->width()), double(mini->height())});
    const QColor centre = image.pixelColor(origin + QPoint(int(lit.midX()), int(lit.midY())));
    // The left margin, half-way down, is background whatever zone is lit.
    const QColor background = image.pixelColor(origin + QPoint(1, mini->height() / 2));
    const int threshold = distance(centre, background) / 2;
    QRect box;
    for (int y = 0; y < mini->height(); ++y)
        for (int x = 0; x < mini->width(); ++x)
            if (distance(image.pixelColor(origin + QPoint(x, y)), background) > threshold)
                box = box.united(QRect(x, y, 1, 1));
    return {box, centre};
}

// The lit rectangle the miniature's zone asks for, within one pixel of antialiasing.
void expectLitAt(const QRect& box, const MiniZoneView* mini) {
    const Rect lit = mini->zone().litRect(Size{double(mini->width()), double(mini->height())});
    EXPECT_NEAR(box.left(), lit.minX(), 1);
    EXPECT_NEAR(box.right() + 1, lit.maxX(), 1);
    EXPECT_NEAR(box.top(), lit.minY(), 1);
    EXPECT_NEAR(box.bottom() + 1, lit.maxY(), 1);
}

class AppRulesPaneWidgetTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
        laptop = model->displays->at(0);
        studio = model->displays->at(1);
        useCustomGrid(test::leftRightFull(), "custom-sides", laptop.monitorID);
        useCustomGrid(test::equalGrid(2, 2), "custom-quarters", studio.monitorID);
    }
    void addRule(int pid, const Display& display, int zone) {
        model->addRule(*desktop->workspace->application(pid), display, zone);
    }
    RuleRowView* rowOf(AppRulesPaneWidget& w, const std::string& appName) {
        for (auto* row : w.rowViews())
            if (row->row().appName() == appName) return row;
        ADD_FAILURE() << "no row " << appName;
        return nullptr;
    }
    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Display laptop, studio;
};

TEST_F(AppRulesPaneWidgetTest, TheSettingsWindowShowsThePaneWithItsExplanationWhileEmpty) {
    QWidget host;
    std::unique_ptr<QWidget> detail(makePaneDetail(Pane::rules, *model, &host));
    auto* w = qobject_cast<AppRulesPaneWidget*>(detail.get());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rulesBox()->title(), "Each app opens in its zone on its monitor");
    EXPECT_TRUE(w->emptyText()->isVisibleTo(w));
    EXPECT_EQ(w->emptyText()->textFormat(), Qt::RichText);
    // The marked words are bold and the asterisks are gone.
    EXPECT_TRUE(w->emptyText()->text().contains("<b>Always Open … Here</b>"));
    EXPECT_FALSE(w->emptyText()->text().contains("**"));
    EXPECT_TRUE(w->rowViews().empty());
    EXPECT_EQ(w->footer()->text().toStdString(), AppRulesPane::kFooter);
    EXPECT_EQ(w->addButton()->text(), "Add Rule…");
    EXPECT_TRUE(w->addButton()->isVisibleTo(w));
}

TEST_F(AppRulesPaneWidgetTest, RowControlsWriteTheRuleAndTheRowIsRefreshedInPlace) {
    AppRulesPaneWidget w(*model);
    addRule(kNotes, laptop, 1);
    addRule(kMail, studio, 0);
    ASSERT_EQ(w.rowViews().size(), 2u);
    EXPECT_FALSE(w.emptyText()->isVisibleTo(&w));
    RuleRowView* notes = rowOf(w, "Notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->name()->text(), "Notes");
    EXPECT_EQ(notes->name()->textFormat(), Qt::PlainText);
    EXPECT_EQ(notes->destination()->text(), "Right on Built-in Retina Display");
    EXPECT_FALSE(notes->notConnected()->isVisibleTo(&w));
    EXPECT_EQ(notes->atLaunch()->text(), "At launch");
    EXPECT_EQ(notes->atLaunch()->toolTip(), "Place the first window when the app launches");
    EXPECT_EQ(notes->enabledSwitch()->toolTip(), "Rule on/off");
    // The switch is named on screen, not only on hover: its label shows just before it.
    w.resize(720, 600);
    w.show();
    QCoreApplication::processEvents();
    ASSERT_NE(notes->enabledLabel(), nullptr);
    EXPECT_TRUE(notes->enabledLabel()->isVisible());
    EXPECT_EQ(notes->enabledLabel()->text(), "Enabled");
    const QRect label = notes->enabledLabel()->geometry(), toggle = notes->enabledSwitch()->geometry();
    EXPECT_LE(label.right(), toggle.left());
    EXPECT_LE(toggle.left() - label.right(), 12);
    EXPECT_GE(label.width(), notes->enabledLabel()->fontMetrics().horizontalAdvance(notes->enabledLabel()->text()));
    EXPECT_LE(notes->deleteButton()->geometry().right(), notes->width());
    EXPECT_EQ(notes->deleteButton()->toolTip(), "Delete rule");
    EXPECT_EQ(notes->miniZone()->size(), QSize(64, 26));
    EXPECT_EQ(notes->icon()->size(), QSize(28, 28));
    EXPECT_TRUE(notes->atLaunch()->isChecked() && notes->enabledSwitch()->isChecked());
    const UUID id = notes->row().rule().id;

    notes->enabledSwitch()->click();
    settle();
    EXPECT_EQ(rowOf(w, "Notes"), notes);  // the same row, refreshed
    EXPECT_FALSE(model->rules().rule("com.apple.Notes")->isEnabled);
    EXPECT_FALSE(notes->enabledSwitch()->isChecked());
    EXPECT_EQ(notes->opacity(), 0.55);
    // The controls of a rule that is off stay usable.
    EXPECT_TRUE(notes->atLaunch()->isEnabled());
    notes->atLaunch()->click();
    settle();
    const AppRule stored = *model->rules().rule("com.apple.Notes");
    EXPECT_FALSE(stored.onLaunch);
    EXPECT_EQ(stored.id, id);
    EXPECT_FALSE(notes->atLaunch()->isChecked());

    // A refresh only shows the rule: it writes nothing back.
    const size_t writes = fs->writeCount(fs->settingsFolder() / "rules.json");
    model->changed.notify();
    EXPECT_EQ(fs->writeCount(fs->settingsFolder() / "rules.json"), writes);

    // "monitor not connected" comes and goes with the monitor.
    RuleRowView* mail = rowOf(w, "Mail");
    model->displays = std::vector<Display>{laptop};
    EXPECT_TRUE(mail->notConnected()->isVisibleTo(&w));
    EXPECT_EQ(mail->notConnected()->text(), "monitor not connected");
    model->displays = std::vector<Display>{laptop, studio};
    EXPECT_FALSE(mail->notConnected()->isVisibleTo(&w));

    // Deleting asks nothing.
    mail->deleteButton()->click();
    settle();
    ASSERT_EQ(w.rowViews().size(), 1u);
    EXPECT_EQ(w.rowViews()[0]->row().appName(), "Notes");
    EXPECT_FALSE(model->rules().rule("com.apple.mail"));
    rowOf(w, "Notes")->deleteButton()->click();
    settle();
    EXPECT_TRUE(w.rowViews().empty());
    EXPECT_TRUE(w.emptyText()->isVisibleTo(&w));
}

// Rules written in an order not by name show by name; switching one off in the middle of
// the list keeps every row widget in its place and the list where it was scrolled to.
TEST_F(AppRulesPaneWidgetTest, ARowsChangeLeavesEveryRowAndTheScrollPositionWhereTheyWere) {
    std::vector<AppRule> written;
    for (int i = 0; i < 30; ++i) {
        const int n = (i * 7) % 30;  // every number once, not in order
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n + 1);
        AppRule rule;
        rule.id = *UUID::parse(id);
        rule.bundleID = "com.example.app" + std::to_string(n);
        rule.appName = (n < 10 ? "App 0" : "App ") + std::to_string(n);
        rule.monitorID = laptop.monitorID;
        rule.grid = test::leftRightFull();
        rule.cells = CellRange{0, 0, 1, 1};
        rule.zoneName = "Left";
        written.push_back(rule);
    }
    fs->put(fs->settingsFolder() / "rules.json", *json::encode(json::encodeValue(written)));
    startModel();
    ASSERT_EQ(model->rules().rules().front().appName, "App 00");
    ASSERT_EQ(model->rules().rules()[1].appName, "App 07");

    SettingsView view(*model, Pane::rules);
    SettingsWindowWidget window(view);
    window.resize(int(SettingsWindow::kMinimumSize.width), int(SettingsWindow::kMinimumSize.height));
    window.show();
    settle();
    auto* pane = window.findChild<AppRulesPaneWidget*>();
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->rowViews().size(), 30u);
    for (size_t i = 0; i < 30; ++i) {
        const std::string name = (i < 10 ? "App 0" : "App ") + std::to_string(i);
        EXPECT_EQ(pane->rowViews()[i]->row().appName(), name) << i;
    }
    auto* scroll = pane->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    settle();
    const std::vector<RuleRowView*> before = pane->rowViews();
    RuleRowView* row = before[15];
    const int value = bar->value();
    const QPoint at = row->mapTo(scroll->viewport(), QPoint(0, 0));

    row->enabledSwitch()->click();
    loop->runPending();
    settle();
    EXPECT_FALSE(model->rules().rule("com.example.app15")->isEnabled);
    EXPECT_EQ(pane->rowViews(), before);
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(row->mapTo(scroll->viewport(), QPoint(0, 0)), at);
    EXPECT_EQ(row->opacity(), 0.55);
    // The store sorted its list on the change: the rows show that same order.
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(model->rules().rules()[i].id, before[i]->row().rule().id) << i;
}

// Deleting is not confirmed but can be undone, newest first, with the notice's "Undo" or
// ⌃Z anywhere in the pane; the rule comes back whole, with its id and flags.
TEST_F(AppRulesPaneWidgetTest, ADeletedRuleComesBackWithUndoOrControlZ) {
    addRule(kNotes, laptop, 1);
    addRule(kMail, studio, 0);
    AppRulesPaneWidget w(*model);
    w.resize(720, 600);
    w.show();
    settle();
    EXPECT_FALSE(w.undoNotice()->isVisibleTo(&w));
    rowOf(w, "Mail")->enabledSwitch()->click();
    settle();
    const AppRule mail = *model->rules().rule("com.apple.mail");
    const AppRule notes = *model->rules().rule("com.apple.Notes");

    rowOf(w, "Mail")->deleteButton()->click();
    settle();
    rowOf(w, "Notes")->deleteButton()->click();
    settle();
    EXPECT_TRUE(model->rules().rules().empty());
    ASSERT_TRUE(w.undoNotice()->isVisibleTo(&w));
    EXPECT_EQ(w.undoText()->text(), "Deleted the rule for “Notes”");
    EXPECT_EQ(w.undoButton()->text(), "Undo");

    // ⌃Z on a control of the pane that does not use it.
    QKeyEvent controlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(w.addButton(), &controlZ);
    settle();
    ASSERT_EQ(model->rules().rules().size(), 1u);
    EXPECT_EQ(model->rules().rules()[0], notes);
    EXPECT_EQ(w.undoText()->text(), "Deleted the rule for “Mail”");

    w.undoButton()->click();
    settle();
    EXPECT_EQ(*model->rules().rule("com.apple.mail"), mail);
    EXPECT_FALSE(mail.isEnabled);
    ASSERT_EQ(w.rowViews().size(), 2u);
    EXPECT_EQ(rowOf(w, "Mail")->opacity(), 0.55);
    EXPECT_FALSE(w.undoNotice()->isVisibleTo(&w));

    // A deleted rule whose application was given a rule again is not brought back over it.
    rowOf(w, "Mail")->deleteButton()->click();
    settle();
    addRule(kMail, laptop, 0);
    settle();
    EXPECT_FALSE(w.undoNotice()->isVisibleTo(&w));
    const AppRule fresh = *model->rules().rule("com.apple.mail");
    QApplication::sendEvent(w.addButton(), &controlZ);
    settle();
    EXPECT_EQ(*model->rules().rule("com.apple.mail"), fresh);
}

// A rule that is on and one that is off: the second row is fainter, and each miniature
// lights its own rule's zone.
TEST_F(AppRulesPaneWidgetTest, ScreenshotDisabledRowIsFainterAndMiniaturesLightTheirZones) {
    addRule(kNotes, laptop, 1);     // Right of the laptop's two sides
    addRule(kTerminal, studio, 2);  // Bottom Left of the studio's quarters
    AppRule terminal = *model->rules().rule("com.apple.Terminal");
    terminal.isEnabled = false;
    model->rules().upsert(terminal);
    model->changed.notify();
    AppRulesPaneWidget w(*model);
    w.resize(720, 420);
    w.show();
    settle();
    const QImage image = w.grab().toImage();
    RuleRowView* on = rowOf(w, "Notes");
    RuleRowView* off = rowOf(w, "Terminal");
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->miniZone()->zone().cells, (CellRange{1, 0, 1, 1}));
    EXPECT_EQ(off->miniZone()->zone().cells, (CellRange{0, 1, 1, 1}));
    const LitBox onBox = litBoxOf(image, &w, on->miniZone());
    const LitBox offBox = litBoxOf(image, &w, off->miniZone());
    expectLitAt(onBox.box, on->miniZone());
    expectLitAt(offBox.box, off->miniZone());
    const QColor accent = styles::accent(&w);
    EXPECT_EQ(onBox.centre, accent);
    EXPECT_GT(distance(offBox.centre, accent), 40) << offBox.centre.name().toStdString();
    // The name is fainter too: its darkest pixel is lighter than the enabled row's.
    auto darkest = [&](QLabel* label) {
        const QPoint origin = label->mapTo(&w, QPoint(0, 0));
        int least = 255 * 3;
        for (int y = 0; y < label->height(); ++y)
            for (int x = 0; x < label->width(); ++x) {
                const QColor c = image.pixelColor(origin + QPoint(x, y));
                least = std::min(least, c.red() + c.green() + c.blue());
            }
        return least;
    };
    EXPECT_GT(darkest(off->name()), darkest(on->name()) + 60);
}

// The on/off control is a switch, not a second check box beside "At launch": a track wider
// than high whose knob sits right on the accent while on and left without it while off, its
// name kept for assistive tools.
TEST_F(AppRulesPaneWidgetTest, TheRuleIsTurnedOnAndOffWithASwitch) {
    addRule(kNotes, laptop, 1);
    AppRulesPaneWidget w(*model);
    w.resize(720, 420);
    w.show();
    settle();
    RuleRowView* row = rowOf(w, "Notes");
    ASSERT_TRUE(row);
    QCheckBox* toggle = row->enabledSwitch();
    EXPECT_EQ(toggle->accessibleName(), "Rule on/off");
    EXPECT_TRUE(toggle->text().isEmpty());
    EXPECT_GE(toggle->width(), toggle->height() * 3 / 2);
    // Where the white knob is, and how much accent the track carries.
    auto look = [&] {
        const QImage image = toggle->grab().toImage();
        const QColor accent = styles::accent(toggle);
        double knobX = 0;
        int white = 0, lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 245 && c.green() > 245 && c.blue() > 245) {
                    knobX += x;
                    ++white;
                }
                lit += distance(c, accent) < 30;
            }
        return std::pair{white ? knobX / white / image.width() : -1.0, lit};
    };
    const auto [onKnob, onLit] = look();
    EXPECT_GT(onKnob, 0.55);
    EXPECT_GT(onLit, 40);
    toggle->click();
    settle();
    EXPECT_FALSE(model->rules().rule("com.apple.Notes")->isEnabled);
    const auto [offKnob, offLit] = look();
    EXPECT_LT(offKnob, 0.45);
    EXPECT_EQ(offLit, 0);
}

class AddRuleSheetDialogTest : public AppRulesPaneWidgetTest {
protected:
    AddRuleSheetDialog* openSheet(AppRulesPaneWidget& w) {
        w.addButton()->click();
        settle();
        return w.sheet();
    }
    static void choose(QComboBox* picker, int index) {
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        settle();
    }
    static void press(QWidget* target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
        settle();
    }
};

TEST_F(AddRuleSheetDialogTest, TheSheetIsAWindowModalDialogPrefilledWithTheFirstChoices) {
    AppRulesPaneWidget w(*model);
    w.show();
    AddRuleSheetDialog* sheet = openSheet(w);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(w.pane().adding());
    EXPECT_EQ(sheet->parentWidget(), w.window());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->width(), 480);
    EXPECT_EQ(sheet->appPicker()->count(), 5);
    EXPECT_EQ(sheet->appPicker()->currentText(), "Finder");
    EXPECT_EQ(sheet->monitorPicker()->currentText(), "Built-in Retina Display");
    EXPECT_EQ(sheet->zonePicker()->itemText(1), "2  Right");
    EXPECT_EQ(sheet->zonePicker()->currentIndex(), 0);
    EXPECT_EQ(sheet->caption()->text(), "Uses the Test grid on this monitor.");
    EXPECT_TRUE(sheet->showsZoneRow() && sheet->showsPreview());
    EXPECT_EQ(sheet->preview()->height(), 60);
    EXPECT_TRUE(sheet->addButton()->isDefault());
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    EXPECT_EQ(sheet->cancelButton()->text(), "Cancel");

    // Another monitor: its grid's zones, its first zone lit.
    choose(sheet->zonePicker(), 2);
    choose(sheet->monitorPicker(), 1);
    EXPECT_EQ(sheet->sheet().zone(), 0);
    EXPECT_EQ(sheet->zonePicker()->count(), 4);
    EXPECT_EQ(sheet->zonePicker()->currentText(), "1  Top Left");
    EXPECT_EQ(sheet->preview()->zone().spec.id, "custom-quarters");

    // Escape is "Cancel": the sheet closes and nothing is added.
    press(sheet, Qt::Key_Escape);
    EXPECT_FALSE(w.sheet());
    EXPECT_FALSE(w.pane().adding());
    EXPECT_TRUE(model->rules().rules().empty());
}

// As in the program's other sheets, the choices sit in one grouped box under the title, with
// the buttons outside it.
TEST_F(AddRuleSheetDialogTest, TheChoicesSitInAGroupedBox) {
    AppRulesPaneWidget w(*model);
    w.show();
    AddRuleSheetDialog* sheet = openSheet(w);
    ASSERT_TRUE(sheet);
    const auto boxes = sheet->findChildren<QGroupBox*>();
    ASSERT_EQ(boxes.size(), 1);
    QGroupBox* box = boxes.front();
    EXPECT_TRUE(box->isVisible());
    for (QWidget* inside : std::initializer_list<QWidget*>{sheet->appPicker(), sheet->monitorPicker(),
                                                           sheet->zonePicker(), sheet->preview(), sheet->caption()})
        EXPECT_TRUE(box->isAncestorOf(inside)) << inside->objectName().toStdString();
    for (QWidget* outside : std::initializer_list<QWidget*>{sheet->addButton(), sheet->cancelButton()})
        EXPECT_FALSE(box->isAncestorOf(outside));
    // The box lies between the title and the buttons, within the sheet.
    const QRect area(box->mapTo(sheet, QPoint(0, 0)), box->size());
    EXPECT_TRUE(sheet->rect().contains(area));
    EXPECT_LT(area.bottom(), sheet->addButton()->mapTo(sheet, QPoint(0, 0)).y());
}

TEST_F(AddRuleSheetDialogTest, ScreenshotTheMiniatureFollowsTheChosenZoneAndReturnAdds) {
    AppRulesPaneWidget w(*model);
    w.show();
    AddRuleSheetDialog* sheet = openSheet(w);
    ASSERT_TRUE(sheet);
    choose(sheet->appPicker(), sheet->appPicker()->findText("Safari"));
    choose(sheet->monitorPicker(), sheet->monitorPicker()->findText("Studio 27"));
    const QImage first = sheet->grab().toImage();
    const LitBox before = litBoxOf(first, sheet, sheet->preview());
    expectLitAt(before.box, sheet->preview());

    choose(sheet->zonePicker(), 1);  // Top Right
    EXPECT_EQ(sheet->preview()->zone().cells, (CellRange{1, 0, 1, 1}));
    const QImage second = sheet->grab().toImage();
    const LitBox after = litBoxOf(second, sheet, sheet->preview());
    expectLitAt(after.box, sheet->preview());
    EXPECT_EQ(after.centre, styles::accent(sheet));
    EXPECT_GT(after.box.left(), before.box.right());  // moved right, to the second column
    EXPECT_EQ(after.box.top(), before.box.top());

    // Return is "Add".
    press(sheet, Qt::Key_Return);
    EXPECT_FALSE(w.sheet());
    EXPECT_FALSE(w.pane().adding());
    auto rule = model->rules().rule("com.apple.Safari");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->monitorID, studio.monitorID);
    EXPECT_EQ(rule->zoneName, "Top Right");
    ASSERT_EQ(w.rowViews().size(), 1u);
    EXPECT_EQ(w.rowViews()[0]->row().appName(), "Safari");
}

TEST_F(AddRuleSheetDialogTest, WithoutApplicationsAddIsDisabledAndReturnDoesNothing) {
    for (int pid : {600, kSafari, kNotes, kTerminal, kMail}) desktop->workspace->removeApplication(pid);
    model->displays = std::vector<Display>{};
    AppRulesPaneWidget w(*model);
    w.show();
    AddRuleSheetDialog* sheet = openSheet(w);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->appPicker()->count(), 0);
    EXPECT_EQ(sheet->monitorPicker()->count(), 0);
    EXPECT_FALSE(sheet->showsZoneRow());
    EXPECT_FALSE(sheet->showsPreview());
    EXPECT_FALSE(sheet->caption()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    press(sheet, Qt::Key_Return);
    EXPECT_TRUE(w.sheet());  // still open
    sheet->cancelButton()->click();
    settle();
    EXPECT_FALSE(w.sheet());
    EXPECT_TRUE(model->rules().rules().empty());
}

} // namespace
} // namespace qb
