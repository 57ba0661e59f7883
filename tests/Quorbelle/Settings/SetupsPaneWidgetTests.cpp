#include "Quorbelle/UI/Settings/SetupsPaneWidget.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"
#include "WindowCore/MonitorRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qb {
namespace {

class SetupsPaneWidgetTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
        current = MonitorConfiguration(model->displays.get()).key();
        laptopOnly = model->displays->at(0).monitorID;
        model->setups().update(laptopOnly, [](SetupProfile&) {});
    }
    size_t setupWrites() { return fs->writeCount(fs->settingsFolder() / "setups.json"); }
    static void type(QLineEdit* field, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }

    std::string current, laptopOnly;
};

TEST_F(SetupsPaneWidgetTest, ShowsTheBadgeButtonsAndHelpOfConnectedAndOtherSetups) {
    SetupsPaneWidget w(*model);
    ASSERT_EQ(w.keys(), (std::vector<std::string>{current, laptopOnly}));
    const auto* connected = w.sectionOf(current);
    const auto* away = w.sectionOf(laptopOnly);
    ASSERT_TRUE(connected && away);
    EXPECT_EQ(connected->header->text(), "Built-in Retina Display + Studio 27");
    EXPECT_EQ(connected->header->textFormat(), Qt::PlainText);
    EXPECT_TRUE(connected->badge->isVisibleTo(&w));
    EXPECT_EQ(connected->badge->text(), "connected now");
    EXPECT_FALSE(away->badge->isVisibleTo(&w));
    EXPECT_TRUE(connected->save->isEnabled());
    EXPECT_EQ(connected->save->toolTip(), "Pin the windows as they are now");
    EXPECT_FALSE(away->save->isEnabled());
    EXPECT_EQ(away->save->toolTip(), "Connect this setup first");
    EXPECT_FALSE(connected->apply->isEnabled());
    EXPECT_FALSE(connected->reset->isVisibleTo(&w));
    EXPECT_FALSE(connected->footer->isVisibleTo(&w));
    EXPECT_FALSE(connected->note->isVisibleTo(&w));
    EXPECT_EQ(connected->savedLayout->text(), "none");
    EXPECT_EQ(connected->name->placeholderText(), "Built-in Retina Display + Studio 27");
    EXPECT_EQ(connected->policy->count(), 4);
    EXPECT_EQ(connected->policy->currentText(), "Restore last positions");
    EXPECT_EQ(connected->project->currentText(), "None");

    connected->save->click();
    EXPECT_TRUE(connected->apply->isEnabled());
    EXPECT_TRUE(connected->savedLayout->text().startsWith("4 windows · "));
    EXPECT_TRUE(connected->reset->isVisibleTo(&w));
}

TEST_F(SetupsPaneWidgetTest, TypingANameStoresEachKeystrokeAndKeepsTheFieldWhenItsSectionMoves) {
    model->setups().update("zz-other", [](SetupProfile& p) { p.name = "Beta"; });
    SetupsPaneWidget w(*model);
    w.resize(700, 900);
    w.show();
    w.activateWindow();
    ASSERT_EQ(w.keys(), (std::vector<std::string>{current, "zz-other", laptopOnly}));
    QLineEdit* field = w.sectionOf(laptopOnly)->name;
    field->setFocus();
    QElapsedTimer t;
    t.start();
    while (QApplication::focusWidget() != field && t.elapsed() < 3000) QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);

    type(field, "A");
    EXPECT_EQ(model->setups().profile(laptopOnly).name, "A");
    // "A" sorts before "Beta": the section moved with its field, which still has the focus.
    EXPECT_EQ(w.keys(), (std::vector<std::string>{current, laptopOnly, "zz-other"}));
    EXPECT_EQ(w.sectionOf(laptopOnly)->name, field);
    EXPECT_EQ(QApplication::focusWidget(), field);
    type(field, "lpha");
    EXPECT_EQ(model->setups().profile(laptopOnly).name, "Alpha");
    EXPECT_EQ(field->text(), "Alpha");
    EXPECT_EQ(field->cursorPosition(), 5);
    EXPECT_EQ(w.sectionOf(laptopOnly)->header->text(), "Alpha");
    EXPECT_TRUE(w.sectionOf(laptopOnly)->footer->isVisibleTo(&w));
    EXPECT_EQ(w.sectionOf(laptopOnly)->footer->text(), "Built-in Retina Display");
    // Spaces only: no name, the header falls back and the footer goes.
    field->selectAll();
    type(field, " ");
    EXPECT_FALSE(model->setups().profile(laptopOnly).name);
    EXPECT_EQ(field->text(), " ");
    EXPECT_EQ(w.sectionOf(laptopOnly)->header->text(), "Built-in Retina Display");
    EXPECT_FALSE(w.sectionOf(laptopOnly)->footer->isVisibleTo(&w));
}

// A name longer than its field shows from its start whenever the field is not typed into:
// after leaving the field, and when the name changes from elsewhere.
TEST_F(SetupsPaneWidgetTest, ALongNameShowsFromItsStartOutsideTyping) {
    SetupsPaneWidget w(*model);
    w.resize(700, 900);
    w.show();
    QApplication::processEvents();
    QLineEdit* field = w.sectionOf(laptopOnly)->name;
    const QString typed = QStringLiteral("The desk at the office with the wide monitor on the left and the laptop");
    type(field, typed);
    ASSERT_EQ(field->cursorPosition(), typed.size());
    field->grab();  // where the text is scrolled to is settled as it is drawn
    ASSERT_GT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width() / 2);

    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
    field->grab();
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width() / 4);

    const std::string other = "Another desk with a name that is far too long to fit in its field whole";
    model->setups().update(laptopOnly, [&](SetupProfile& p) { p.name = other; });
    model->changed.notify();
    ASSERT_EQ(field->text().toStdString(), other);
    field->grab();
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width() / 4);
}

// Thirty setups: the pane shows at once with the first batch of sections, and the main
// loop's next turns add the others until every setup has its section, in the pane's order.
TEST_F(SetupsPaneWidgetTest, ALongListIsBuiltABatchPerTurnOfTheLoop) {
    for (int i = 0; i < 28; ++i) {
        const std::string key = "zz-desk-" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        model->setups().update(key, [](SetupProfile&) {});
    }
    SetupsPaneWidget w(*model);
    const size_t batch = SetupsPaneWidget::kSectionsPerTurn;
    ASSERT_EQ(w.pane().sections().size(), 30u);
    EXPECT_EQ(w.keys().size(), batch);
    // The built sections are the first in the pane's order.
    for (size_t i = 0; i < batch; ++i) EXPECT_EQ(w.keys()[i], w.pane().sections()[i].key);
    for (int turn = 0; turn < 5 && w.keys().size() < 30; ++turn) QApplication::processEvents();
    std::vector<std::string> order;
    for (const auto& section : w.pane().sections()) order.push_back(section.key);
    EXPECT_EQ(w.keys(), order);
    for (const auto& key : order) EXPECT_TRUE(w.sectionOf(key)) << key;
}

// The later batches leave the sections built before where they are, measured as they were
// (taking them out of the form and back would lay every one of them out again each turn); a
// change of the model between two batches reaches the sections already built, and the later
// ones are built with it.
TEST_F(SetupsPaneWidgetTest, LaterBatchesLeaveTheBuiltSectionsInPlaceAndAChangeMeanwhileReachesAll) {
    for (int i = 0; i < 28; ++i) {
        const std::string key = "zz-desk-" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        model->setups().update(key, [](SetupProfile&) {});
    }
    SetupsPaneWidget w(*model);
    ASSERT_LT(w.keys().size(), 30u);
    const std::vector<std::string> first = w.keys();
    QWidget* firstSection = w.sectionOf(first.front())->section;
    QLayout* form = firstSection->parentWidget()->layout();
    ASSERT_TRUE(form);
    std::vector<QLayoutItem*> items;
    for (const auto& key : first) items.push_back(form->itemAt(form->indexOf(w.sectionOf(key)->section)));

    QApplication::processEvents();  // one more batch
    ASSERT_GT(w.keys().size(), first.size());
    const auto work = Project::make(*model->services().uuids, "Work", {});
    model->projects().upsert(work);
    model->changed.notify();
    for (int turn = 0; turn < 5 && w.keys().size() < 30; ++turn) QApplication::processEvents();
    ASSERT_EQ(w.keys().size(), 30u);

    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(form->itemAt(form->indexOf(w.sectionOf(first[i])->section)), items[i]) << first[i];
    for (const auto& key : w.keys()) {
        QComboBox* project = w.sectionOf(key)->project;
        ASSERT_EQ(project->count(), 2) << key;
        EXPECT_EQ(project->itemText(1), "Work") << key;
    }
}

TEST_F(SetupsPaneWidgetTest, ChoosingAPolicyShowsTheOrangeNoteAndTheReset) {
    SetupsPaneWidget w(*model);
    QComboBox* policy = w.sectionOf(current)->policy;
    const int saved = policy->findText("Apply saved layout");
    policy->setCurrentIndex(saved);
    emit policy->activated(saved);
    EXPECT_EQ(model->setups().profile(current).policy, ConnectPolicy::savedLayout);
    EXPECT_TRUE(w.sectionOf(current)->note->isVisibleTo(&w));
    EXPECT_EQ(w.sectionOf(current)->note->text(), "No saved layout yet, so last positions are restored.");
    EXPECT_TRUE(w.sectionOf(current)->reset->isVisibleTo(&w));
    w.sectionOf(current)->reset->click();
    EXPECT_EQ(model->setups().profile(current).policy, ConnectPolicy::restoreLast);
    EXPECT_EQ(policy->currentText(), "Restore last positions");
    EXPECT_FALSE(w.sectionOf(current)->note->isVisibleTo(&w));
}

TEST_F(SetupsPaneWidgetTest, AProjectPickedIsStoredAndAGoneProjectSelectsNothingWithoutWritingBack) {
    const auto work = Project::make(*model->services().uuids, "<b>Work</b>", {});
    model->projects().upsert(work);
    model->changed.notify();
    SetupsPaneWidget w(*model);
    QComboBox* project = w.sectionOf(current)->project;
    ASSERT_EQ(project->count(), 2);
    EXPECT_EQ(project->itemText(1), "<b>Work</b>");
    project->setCurrentIndex(1);
    emit project->activated(1);
    EXPECT_EQ(model->setups().profile(current).projectID, work.id);

    const size_t writes = setupWrites();
    model->projects().remove(work.id);
    model->changed.notify();
    EXPECT_EQ(project->count(), 1);
    EXPECT_EQ(project->currentIndex(), -1);
    EXPECT_EQ(model->setups().profile(current).projectID, work.id);
    EXPECT_EQ(setupWrites(), writes);
}

} // namespace
} // namespace qb
