// The "Projects" pane's widgets over the plain pane: the list, the editor refreshed in
// place, item rows, and the Add Web Page sheet.
#include "Quorbelle/Menus/MenuContent.h"
#include "Quorbelle/ShortcutStore.h"
#include "Quorbelle/UI/LocalKeyRouter.h"
#include "Quorbelle/UI/Settings/AddURLSheetDialog.h"
#include "Quorbelle/UI/Settings/ProjectDetailWidget.h"
#include "Quorbelle/UI/Settings/ProjectsPaneWidget.h"
#include "Quorbelle/UI/Settings/RecorderView.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"
#include "Support/AppModelFixture.h"
#include "Support/Contrast.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"
#include "Support/ToolTips.h"
#include "Support/TypedKeys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qb {
namespace {

class ProjectsPaneWidgetTests : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        startModel();
    }
    Project stored(const std::string& name) {
        Project p = Project::make(*uuids, name, {});
        model->projects().upsert(p);
        return p;
    }
    Project current(const Project& p) { return *model->projects().project(p.id); }
    QAction* addAppEntry(ProjectDetailWidget* detail, const QString& title) {
        detail->fillAddAppMenu();
        for (QAction* a : detail->addAppMenu()->actions())
            if (a->text() == title) return a;
        return nullptr;
    }
    Display display(const std::string& name) {
        for (const auto& d : model->displays.get())
            if (d.name == name) return d;
        ADD_FAILURE() << "no display " << name;
        return {};
    }
    // The row's "Place" submenu of the display, as it is when the menu opens.
    static QMenu* placeSubmenu(ItemRowWidget* row, const QString& title) {
        QMenu* place = row->placeButton()->menu();
        emit place->aboutToShow();
        for (QAction* a : place->actions())
            if (a->text() == title) return a->menu();
        return nullptr;
    }
    static void pressKey(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    // Types the text into the widget one key at a time.
    static void type(QWidget* target, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
};

TEST_F(ProjectsPaneWidgetTests, WithoutProjectsTheExplanationShowsAndPlusMakesOneSelected) {
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->show();
    EXPECT_FALSE(w->emptyState()->isHidden());
    EXPECT_EQ(w->detail(), nullptr);
    EXPECT_FALSE(w->deleteButton()->isEnabled());
    EXPECT_EQ(w->newButton()->toolTip(), "New empty project");
    EXPECT_EQ(w->captureButton()->toolTip(), "Save the windows on screen now as a project");
    auto* hint = w->emptyState()->findChild<QLabel*>(QStringLiteral("emptyHint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("<b>Capture…</b>"))) << hint->text().toStdString();
    EXPECT_FALSE(hint->text().contains(QStringLiteral("**")));

    w->newButton()->click();
    ASSERT_EQ(w->list()->count(), 1);
    EXPECT_EQ(w->list()->currentRow(), 0);
    EXPECT_EQ(w->nameOf(0)->text(), "Project");
    EXPECT_EQ(w->captionOf(0)->text(), "0 items");
    ASSERT_NE(w->detail(), nullptr);
    EXPECT_TRUE(w->emptyState()->isHidden());
    EXPECT_FALSE(w->detail()->openNowButton()->isEnabled());
    EXPECT_FALSE(w->detail()->noItemsLabel()->isHidden());

    w->deleteButton()->click();
    EXPECT_EQ(w->list()->count(), 0);
    EXPECT_FALSE(w->emptyState()->isHidden());
}

TEST_F(ProjectsPaneWidgetTests, TypingANameStoresEachKeystrokeAndKeepsTheField) {
    stored("Other");
    Project p = stored("P");
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->show();
    EXPECT_EQ(w->list()->currentRow(), 0);  // the first project, selected on showing
    w->list()->setCurrentRow(1);
    ProjectDetailWidget* detail = w->detail();
    ASSERT_NE(detail, nullptr);
    QLineEdit* field = detail->nameField();
    EXPECT_EQ(field->text(), "P");
    w->activateWindow();
    field->setFocus();
    QElapsedTimer t;
    t.start();
    while (QApplication::focusWidget() != field && t.elapsed() < 3000) QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    pressKey(field, Qt::Key_Backspace);
    EXPECT_EQ(current(p).name, "");
    EXPECT_EQ(w->nameOf(1)->text(), "");
    type(field, QStringLiteral("Desk"));
    EXPECT_EQ(current(p).name, "Desk");
    EXPECT_EQ(w->nameOf(1)->text(), "Desk");
    // The same editor and field, still typed into.
    EXPECT_EQ(w->detail(), detail);
    EXPECT_EQ(detail->nameField(), field);
    EXPECT_EQ(field->cursorPosition(), 4);
}

// A project's name longer than its field shows from its start once the field is left, and
// when another project with a long name is selected.
TEST_F(ProjectsPaneWidgetTests, ALongNameShowsFromItsStartOutsideTyping) {
    stored("Quarterly planning with the finance team and the board, second half of the year");
    Project p = stored("P");
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->resize(760, 560);
    w->show();
    QCoreApplication::processEvents();
    w->list()->setCurrentRow(1);
    QLineEdit* field = w->detail()->nameField();
    field->selectAll();
    const QString typed = QStringLiteral("Enterprise resource planning suite with the reports of every branch office");
    type(field, typed);
    ASSERT_EQ(current(p).name, typed.toStdString());
    field->grab();  // where the text is scrolled to is settled as it is drawn
    ASSERT_GT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width() / 2);

    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
    field->grab();
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width() / 4);

    w->list()->setCurrentRow(0);
    field = w->detail()->nameField();
    ASSERT_TRUE(field->text().startsWith("Quarterly"));
    field->grab();
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width() / 4);
}

TEST_F(ProjectsPaneWidgetTests, ItemsAddedFromTheMenuShowAsRowsAndGoWithTheTrash) {
    Project p = stored("P");
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->show();
    ProjectDetailWidget* detail = w->detail();
    ASSERT_NE(detail, nullptr);
    QAction* notes = addAppEntry(detail, "Notes");
    ASSERT_TRUE(notes);
    notes->trigger();
    QAction* terminal = addAppEntry(detail, "Terminal");
    ASSERT_TRUE(terminal);
    terminal->trigger();
    EXPECT_TRUE(addAppEntry(detail, "Other App…"));

    ASSERT_EQ(detail->rows().size(), 2u);
    EXPECT_EQ(detail->rows()[0]->nameLabel()->text(), "Notes");
    EXPECT_EQ(detail->rows()[0]->kindLabel()->text(), "app");
    EXPECT_NE(detail->rows()[1]->miniZone(), nullptr);
    EXPECT_TRUE(detail->openNowButton()->isEnabled());
    EXPECT_TRUE(detail->noItemsLabel()->isHidden());
    EXPECT_EQ(w->captionOf(0)->text(), "2 items");

    // "Place" → Studio 27 → its first zone moves the second item there.
    QMenu* place = detail->rows()[1]->placeButton()->menu();
    ASSERT_EQ(place->actions().size(), 2);
    EXPECT_EQ(place->actions()[1]->text(), "Studio 27");
    QMenu* studio = place->actions()[1]->menu();
    ASSERT_TRUE(studio && !studio->actions().isEmpty());
    studio->actions()[0]->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(detail->rows().size(), 2u);
    EXPECT_TRUE(detail->rows()[1]->placementLabel()->text().endsWith(QStringLiteral(" on Studio 27")));

    detail->rows()[0]->trashButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(current(p).items.size(), 1u);
    EXPECT_EQ(current(p).items[0].appName, "Terminal");
    ASSERT_EQ(detail->rows().size(), 1u);
    EXPECT_EQ(detail->rows()[0]->nameLabel()->text(), "Terminal");
}

TEST_F(ProjectsPaneWidgetTests, RecordingAShortcutShowsInTheCaptionAndTheRow) {
    Project p = stored("P");
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->show();
    RecorderView* row = w->detail()->shortcutRow();
    LocalKeyRouter router(desktop->inputEvents);
    row->labelButton()->click();
    ASSERT_TRUE(test::focusForTyping(row->labelButton()));
    test::typeKey(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    loop->runPending();
    EXPECT_EQ(current(p).keyCode, 35u);
    EXPECT_EQ(current(p).modifiers, 0x1800u);
    EXPECT_EQ(w->detail()->shortcutRow()->labelButton()->text(), "⌃⌥P");
    EXPECT_EQ(w->captionOf(0)->text(), "0 items · ⌃⌥P");
    EXPECT_TRUE(desktop->hotKeys->idFor(35, 0x1800));

    w->detail()->shortcutRow()->removeButton()->click();
    EXPECT_FALSE(current(p).hasHotKey());
    EXPECT_EQ(w->captionOf(0)->text(), "0 items");
}

// A project's keys that Zone 1 holds: the editor asks, within its narrowest width, and
// taking them over leaves Zone 1 without keys.
TEST_F(ProjectsPaneWidgetTests, RecordingKeysOfAnActionAsksWithinTheEditor) {
    Project p = stored("Desk");
    SettingsView view(*model, Pane::projects);
    SettingsWindowWidget window(view);
    window.resize(int(SettingsWindow::kMinimumSize.width), int(SettingsWindow::kMinimumSize.height));
    window.show();
    QCoreApplication::processEvents();
    auto* pane = window.findChild<ProjectsPaneWidget*>();
    ASSERT_NE(pane, nullptr);
    ProjectDetailWidget* detail = pane->detail();
    ASSERT_NE(detail, nullptr);
    RecorderView* row = detail->shortcutRow();
    detail->recorder().core().start();
    desktop->inputEvents->deliverLocal(InputEvent::keyDown(18, kEventFlagControl | kEventFlagOption));  // ⌃⌥1
    loop->runPending();
    QCoreApplication::processEvents();
    EXPECT_FALSE(current(p).hasHotKey());
    ASSERT_TRUE(row->conflictRow()->isVisible());
    EXPECT_EQ(row->conflictText()->text(), "Used by “Zone 1”");
    QWidget* viewport = pane->detailArea()->viewport();
    for (QWidget* part : {static_cast<QWidget*>(row->conflictText()), static_cast<QWidget*>(row->takeOverButton()),
                          static_cast<QWidget*>(row->keepOldButton())}) {
        EXPECT_LE(part->mapTo(viewport, QPoint(part->width(), 0)).x(), viewport->width()) << part->objectName().toStdString();
        EXPECT_GE(part->width(), part->minimumSizeHint().width());
    }
    row->takeOverButton()->click();
    loop->runPending();
    EXPECT_EQ(current(p).keyCode, 18u);
    EXPECT_EQ(model->shortcuts().effectiveCombo(ShortcutAction::zone1), std::nullopt);
    EXPECT_EQ(pane->detail()->shortcutRow()->noteLabel()->text(), "Taken from “Zone 1”");
}

// The sheet over the pane: "Add" is off at "https://" and on once an address is typed;
// Return adds, Escape cancels; either way the sheet closes.
TEST_F(ProjectsPaneWidgetTests, TheWebPageSheetEnablesAddForAnAddressAndClosesOnReturnOrEscape) {
    Project p = stored("P");
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->show();
    w->detail()->addWebPageButton()->click();
    AddURLSheetDialog* sheet = w->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->addressField()->text(), "https://");
    EXPECT_EQ(sheet->addressField()->selectedText(), "");
    EXPECT_EQ(sheet->browserPicker()->currentText(), "Safari");
    EXPECT_TRUE(sheet->profilePicker()->isHidden());
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    EXPECT_TRUE(sheet->addButton()->isDefault());
    const QImage disabledAdd = sheet->addButton()->grab().toImage();
    pressKey(sheet->addressField(), Qt::Key_Return);  // a disabled default button does nothing
    EXPECT_TRUE(current(p).items.empty());
    EXPECT_EQ(w->sheet(), sheet);

    type(sheet->addressField(), QStringLiteral("example.com/docs "));
    EXPECT_EQ(sheet->addressField()->text(), "https://example.com/docs ");
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    // The button is drawn enabled now.
    const QImage enabledAdd = sheet->addButton()->grab().toImage();
    ASSERT_FALSE(enabledAdd.isNull());
    EXPECT_EQ(enabledAdd.size(), disabledAdd.size());
    EXPECT_NE(enabledAdd, disabledAdd);
    pressKey(sheet->addressField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(current(p).items.size(), 1u);
    EXPECT_EQ(current(p).items[0].url, "https://example.com/docs");
    EXPECT_EQ(current(p).items[0].placement, model->defaultPlacement(0));
    EXPECT_EQ(w->sheet(), nullptr);
    EXPECT_FALSE(w->pane().addingURL());

    w->detail()->addWebPageButton()->click();
    ASSERT_NE(w->sheet(), nullptr);
    type(w->sheet()->addressField(), QStringLiteral("example.org"));
    pressKey(w->sheet(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->sheet(), nullptr);
    EXPECT_FALSE(w->pane().addingURL());
    EXPECT_EQ(current(p).items.size(), 1u);
}

// A page shows its host, its whole address on hover; "Edit…" opens the address in the web
// page sheet, which refuses what it refuses when adding and, on "Save", changes the page in
// place: same item, same place. An app has no address to edit.
TEST_F(ProjectsPaneWidgetTests, APageShowsItsWholeAddressOnHoverAndCanBeEdited) {
    Project p = stored("P");
    const std::string address = "https://docs.example.org/handbook/chapter-7?section=placement#windows";
    const Placement place = model->defaultPlacement(1);
    p.items.push_back(ProjectItem::make(*uuids, ProjectItem::Kind::url, "com.apple.Safari", "Safari", std::nullopt,
                                        std::nullopt, address, std::nullopt, place));
    p.items.push_back(ProjectItem::make(*uuids, ProjectItem::Kind::app, "com.apple.Notes", "Notes", std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt, model->defaultPlacement(0)));
    model->projects().upsert(p);
    const UUID pageID = p.items[0].id;
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->resize(900, 700);
    w->show();
    w->pane().select(p.id);
    QCoreApplication::processEvents();
    ProjectDetailWidget* detail = w->detail();
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->rows().size(), 2u);
    ItemRowWidget* row = detail->rows()[0];
    EXPECT_EQ(row->nameLabel()->text(), "docs.example.org");
    EXPECT_FALSE(row->nameLabel()->isElided());
    EXPECT_EQ(test::shownToolTip(row->nameLabel()->toolTip()).toStdString(), address);
    EXPECT_EQ(detail->rows()[1]->editButton(), nullptr);
    EXPECT_TRUE(detail->rows()[1]->nameLabel()->toolTip().isEmpty());

    ASSERT_NE(row->editButton(), nullptr);
    row->editButton()->click();
    QPointer<AddURLSheetDialog> sheet = row->editSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle().toStdString(), AddURLSheet::kEditTitle);
    EXPECT_EQ(sheet->addButton()->text().toStdString(), AddURLSheet::kSave);
    EXPECT_EQ(sheet->addressField()->text().toStdString(), address);
    EXPECT_EQ(sheet->browserPicker()->currentText(), "Safari");
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    EXPECT_TRUE(sheet->reasonLabel()->isHidden());

    const struct {
        const char* typed;
        const char* reason;
    } refused[] = {
        {"https://docs.example.org:99999/", AddURLSheet::kBadPort},
        {"https://docs.example.org:0/", AddURLSheet::kBadPort},
        {"https://-bad-.com", AddURLSheet::kBadHost},
        {"https://exa mple.com", AddURLSheet::kBlanks},
        {"docs.example.org", AddURLSheet::kNoScheme},
        {"javascript:alert(1)", AddURLSheet::kOnlyWeb},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        sheet->addressField()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet->reasonLabel()->text().toStdString(), c.reason);
        EXPECT_FALSE(sheet->reasonLabel()->isHidden());
        EXPECT_FALSE(sheet->addButton()->isEnabled());
        pressKey(sheet->addressField(), Qt::Key_Return);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(current(p).items[0].url, address);
    }

    // A name in another script passes, as it does when adding.
    const std::string edited = "https://bücher.example:8443/neu";
    sheet->addressField()->setText(QString::fromStdString(edited));
    EXPECT_TRUE(sheet->reasonLabel()->isHidden());
    ASSERT_TRUE(sheet->addButton()->isEnabled());
    sheet->addButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet);
    const Project after = current(p);
    ASSERT_EQ(after.items.size(), 2u);
    EXPECT_EQ(after.items[0].id, pageID);
    EXPECT_EQ(after.items[0].url, edited);
    EXPECT_EQ(after.items[0].placement, place);
    EXPECT_EQ(after.items[0].bundleID, "com.apple.Safari");
    ASSERT_EQ(detail->rows().size(), 2u);
    row = detail->rows()[0];
    EXPECT_EQ(row->nameLabel()->text(), "bücher.example");
    EXPECT_EQ(test::shownToolTip(row->nameLabel()->toolTip()).toStdString(), edited);

    // Escape leaves the page as it was.
    row->editButton()->click();
    sheet = row->editSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->addressField()->setText(QStringLiteral("https://example.net"));
    pressKey(sheet, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(current(p).items[0].url, edited);
}

// A refused address says why under the form, in the sheet, above its buttons; nothing is
// said before anything is typed after the starting scheme.
TEST_F(ProjectsPaneWidgetTests, TheWebPageSheetSaysWhyAddIsOff) {
    stored("P");
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->show();
    w->detail()->addWebPageButton()->click();
    AddURLSheetDialog* sheet = w->sheet();
    ASSERT_NE(sheet, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->reasonLabel()->isHidden());
    // The buttons stay where they are as reasons come and go.
    const int buttonsTop = sheet->addButton()->geometry().top();
    const int sheetHeight = sheet->height();
    const struct {
        QString typed;
        QString reason;  // empty: none shown
    } cases[] = {
        {QStringLiteral("example.org"), QString::fromUtf8(AddURLSheet::kNoScheme)},
        {QStringLiteral("https://exa mple.com"), QString::fromUtf8(AddURLSheet::kBlanks)},
        {QStringLiteral("javascript:alert(1)"), QString::fromUtf8(AddURLSheet::kOnlyWeb)},
        {QStringLiteral("steam://rungameid/1"), QString::fromUtf8(AddURLSheet::kOnlyWeb)},
        {QStringLiteral("https:///path"), QString::fromUtf8(AddURLSheet::kNoHost)},
        {QStringLiteral("https://example.org"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        sheet->addressField()->selectAll();
        type(sheet->addressField(), c.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->addButton()->isEnabled(), c.reason.isEmpty());
        EXPECT_EQ(sheet->reasonLabel()->isVisible(), !c.reason.isEmpty());
        EXPECT_EQ(sheet->addButton()->geometry().top(), buttonsTop);
        EXPECT_EQ(sheet->height(), sheetHeight);
        if (c.reason.isEmpty()) continue;
        EXPECT_EQ(sheet->reasonLabel()->text(), c.reason);
        const QRect label = sheet->reasonLabel()->geometry();
        EXPECT_TRUE(sheet->rect().contains(label));
        EXPECT_LE(label.bottom(), sheet->addButton()->geometry().top());
        EXPECT_GE(label.width(), sheet->reasonLabel()->fontMetrics().horizontalAdvance(c.reason));
    }
}

// Each row acts on the project as stored when it acts, and what it shows of the model
// (the "Place" menu, the caption) follows the model while the pane is open.
TEST_F(ProjectsPaneWidgetTests, RowsActOnTheProjectAsItIsNowAndFollowGridsAndNicknames) {
    Project p = stored("P");
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->show();
    ProjectDetailWidget* detail = w->detail();
    ASSERT_NE(detail, nullptr);
    addAppEntry(detail, "Notes")->trigger();
    addAppEntry(detail, "Terminal")->trigger();
    ASSERT_EQ(detail->rows().size(), 2u);

    // Rename, then trash: the new name stays.
    QLineEdit* field = detail->nameField();
    field->setFocus();
    field->end(false);
    type(field, QStringLiteral("2"));
    ASSERT_EQ(current(p).name, "P2");
    detail->rows()[0]->trashButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(current(p).name, "P2");
    EXPECT_EQ(field->text(), "P2");
    EXPECT_EQ(w->nameOf(0)->text(), "P2");
    ASSERT_EQ(current(p).items.size(), 1u);
    ASSERT_EQ(detail->rows().size(), 1u);

    // A shortcut, then Place: the shortcut stays and keeps working.
    auto editor = detail->detail();  // kept alive through the change that replaces it
    editor->setShortcut(KeyCombo{35, 0x1800});
    QMenu* studio = placeSubmenu(detail->rows()[0], QStringLiteral("Studio 27"));
    ASSERT_TRUE(studio && !studio->actions().isEmpty());
    studio->actions()[0]->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(current(p).name, "P2");
    EXPECT_EQ(current(p).keyCode, 35u);
    EXPECT_EQ(current(p).modifiers, 0x1800u);
    EXPECT_TRUE(desktop->hotKeys->press(35, 0x1800));
    EXPECT_EQ(current(p).items[0].placement.monitorID, display("Studio 27").monitorID);

    // Studio 27 gets a two-by-two grid from the menu while the pane is open: "Place" offers
    // its four cells, and a cell chosen there carries that grid.
    GridSpec quarters = test::equalGrid(2, 2);
    quarters.id = "quarters";
    model->grids().saveCustom(quarters);
    MenuContent(*model).chooseGrid(true, quarters, display("Studio 27"));
    ASSERT_EQ(model->grids().grid(display("Studio 27")).id, "quarters");
    ASSERT_EQ(detail->rows().size(), 1u);
    studio = placeSubmenu(detail->rows()[0], QStringLiteral("Studio 27"));
    ASSERT_TRUE(studio);
    ASSERT_EQ(studio->actions().size(), 4);
    studio->actions()[3]->trigger();
    QCoreApplication::processEvents();
    const Placement placed = current(p).items[0].placement;
    ASSERT_TRUE(placed.grid);
    EXPECT_EQ(placed.grid->id, "quarters");
    EXPECT_EQ(placed.cells, quarters.zones()[3].cells);
    EXPECT_EQ(current(p).keyCode, 35u);

    // The monitor gets a nickname: the caption and the menu say it.
    alerts->script(0, "Desk");
    model->renameMonitor(display("Studio 27"));
    ASSERT_EQ(detail->rows().size(), 1u);
    EXPECT_TRUE(detail->rows()[0]->placementLabel()->text().endsWith(QStringLiteral(" on Desk")))
        << detail->rows()[0]->placementLabel()->text().toStdString();
    EXPECT_TRUE(placeSubmenu(detail->rows()[0], QStringLiteral("Desk")));
}

// The widest run of blank columns between the first and the last ink of a button's face,
// in its middle band: the room between its text and its menu arrow.
int widestGapInFace(QWidget* button) {
    const QImage image = button->grab().toImage();
    const int top = image.height() / 4, bottom = image.height() * 3 / 4;
    const QColor face = image.pixelColor(4, image.height() / 2);
    auto inked = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (test::contrastRatio(image.pixelColor(x, y), face) > 1.6) return true;
        return false;
    };
    int first = -1, last = -1;
    for (int x = 4; x < image.width() - 4; ++x)
        if (inked(x)) {
            if (first < 0) first = x;
            last = x;
        }
    int widest = 0, run = 0;
    for (int x = first; x <= last && first >= 0; ++x) {
        run = inked(x) ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

// "Place" and "Add App" keep their menu arrow clear of their text.
TEST_F(ProjectsPaneWidgetTests, MenuButtonsKeepTheirArrowClearOfTheText) {
    const Display studio = display("Studio 27");
    const GridSpec grid = model->grids().grid(studio);
    ProjectItem notes = ProjectItem::make(*uuids, ProjectItem::Kind::app, "com.apple.Notes", "Notes", std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt,
                                          Placement::inZone(grid, grid.zones()[0].cells, grid.zones()[0].name, studio.monitorID));
    model->projects().upsert(Project::make(*uuids, "P", {notes}));
    auto w = std::make_unique<ProjectsPaneWidget>(*model);
    w->resize(600, 500);
    w->show();
    w->list()->setCurrentRow(0);
    QCoreApplication::processEvents();
    ASSERT_NE(w->detail(), nullptr);
    ASSERT_EQ(w->detail()->rows().size(), 1u);
    for (QWidget* button : {static_cast<QWidget*>(w->detail()->rows()[0]->placeButton()),
                            static_cast<QWidget*>(w->detail()->addAppButton())}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_GE(widestGapInFace(button), 6);
    }
}

// A cut name shows whole in its tooltip, as written: markup in a name is no markup.
TEST_F(ProjectsPaneWidgetTests, ACutNameWithMarkupShowsLiterallyInItsTooltip) {
    for (const QString name : {QStringLiteral("<b>x</b> and a name longer than the label"),
                               QStringLiteral("<img src=\"x.png\"> a picture that is no picture")}) {
        SCOPED_TRACE(name.toStdString());
        ElidingLabel label(name);
        label.resize(60, label.sizeHint().height());
        label.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(label.isElided());
        EXPECT_EQ(test::shownToolTip(label.toolTip()).toStdString(), name.toStdString());
    }
}

// The pane inside the settings window at its default and its minimum size: long names and
// captions are cut with "…" and carry their whole text as tooltip; whatever does not fit
// sideways can be scrolled to.
TEST_F(ProjectsPaneWidgetTests, AtDefaultAndMinimumSizeLongTextsElideAndTheEditorScrolls) {
    const std::string longHost = "https://a-very-long-host-name-for-a-web-page.example.com/with/a/path";
    ProjectItem page = ProjectItem::make(*uuids, ProjectItem::Kind::url, "com.apple.Safari", "Safari", std::nullopt,
                                         std::nullopt, longHost, std::nullopt, model->defaultPlacement(0));
    const Display studio = display("Studio 27");
    const GridSpec grid = model->grids().grid(studio);
    ProjectItem notes = ProjectItem::make(*uuids, ProjectItem::Kind::app, "com.apple.Notes", "Notes", std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt,
                                          Placement::inZone(grid, grid.zones()[0].cells, grid.zones()[0].name, studio.monitorID));
    Project p = Project::make(*uuids, "A project whose name is longer than its list is wide", {page, notes});
    model->projects().upsert(p);
    stored("Empty");

    SettingsView view(*model, Pane::projects);
    SettingsWindowWidget window(view);
    for (Size size : {SettingsWindow::kContentSize, SettingsWindow::kMinimumSize}) {
        SCOPED_TRACE(std::to_string(int(size.width)) + "×" + std::to_string(int(size.height)));
        window.resize(int(size.width), int(size.height));
        window.show();
        QCoreApplication::processEvents();
        auto* pane = window.findChild<ProjectsPaneWidget*>();
        ASSERT_NE(pane, nullptr);
        pane->list()->setCurrentRow(0);
        QCoreApplication::processEvents();
        ProjectDetailWidget* detail = pane->detail();
        ASSERT_NE(detail, nullptr);
        QScrollArea* area = pane->detailArea();

        // Cut with "…", the whole text as tooltip (a page's whole address), and inside what
        // shows it.
        auto elided = [](ElidingLabel* label, QWidget* within, QString whole = {}) {
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isElided()) << label->text().toStdString();
            EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("…"))) << label->shownText().toStdString();
            EXPECT_EQ(test::shownToolTip(label->toolTip()), whole.isEmpty() ? label->text() : whole);
            EXPECT_LE(label->mapTo(within, QPoint(label->width(), 0)).x(), within->width());
        };
        elided(pane->nameOf(0), pane->list()->viewport());
        EXPECT_FALSE(pane->nameOf(1)->isElided());
        EXPECT_TRUE(pane->nameOf(1)->toolTip().isEmpty());
        EXPECT_EQ(pane->list()->horizontalScrollBar()->maximum(), 0);
        ASSERT_EQ(detail->rows().size(), 2u);
        EXPECT_EQ(detail->rows()[0]->nameLabel()->text(), QString::fromStdString("a-very-long-host-name-for-a-web-page.example.com"));
        for (ItemRowWidget* row : detail->rows()) {
            EXPECT_LE(row->mapTo(detail, QPoint(row->width(), 0)).x(), detail->width());
            // The name keeps room to be read: the row's controls go onto a line of their
            // own before it is cut to a few letters.
            EXPECT_GE(row->nameLabel()->width(), 100) << row->nameLabel()->shownText().toStdString();
            for (QWidget* part : {static_cast<QWidget*>(row->placeButton()), static_cast<QWidget*>(row->trashButton()),
                                  static_cast<QWidget*>(row->editButton())}) {
                if (!part) continue;  // only a page has "Edit…"
                EXPECT_TRUE(part->isVisibleTo(row));
                EXPECT_LE(part->mapTo(row, QPoint(part->width(), 0)).x(), row->width());
                EXPECT_GE(part->width(), part->minimumSizeHint().width());
            }
        }
        elided(detail->rows()[0]->nameLabel(), detail->rows()[0], QString::fromStdString(longHost));

        // Every field and button lies inside the editor, at least as wide as it needs, and
        // the scroll area reaches the editor's right edge.
        for (QWidget* part : {static_cast<QWidget*>(detail->nameField()), static_cast<QWidget*>(detail->openNowButton()),
                              static_cast<QWidget*>(detail->addAppButton()), static_cast<QWidget*>(detail->addDocumentButton()),
                              static_cast<QWidget*>(detail->addWebPageButton())}) {
            SCOPED_TRACE(part->objectName().toStdString());
            EXPECT_LE(part->mapTo(detail, QPoint(part->width(), 0)).x(), detail->width());
            EXPECT_GE(part->width(), part->minimumSizeHint().width());
        }
        EXPECT_GE(area->horizontalScrollBar()->maximum(), detail->width() - area->viewport()->width());
        EXPECT_GE(area->verticalScrollBar()->maximum(), detail->height() - area->viewport()->height());

        // The empty project's explanation wraps within the editor, every line of it shown.
        pane->list()->setCurrentRow(1);
        QCoreApplication::processEvents();
        QLabel* noItems = pane->detail()->noItemsLabel();
        EXPECT_FALSE(noItems->isHidden());
        EXPECT_LE(noItems->mapTo(pane->detail(), QPoint(noItems->width(), 0)).x(), pane->detail()->width());
        EXPECT_GE(noItems->height(), noItems->heightForWidth(noItems->width()));
        EXPECT_GE(area->horizontalScrollBar()->maximum(), pane->detail()->width() - area->viewport()->width());
    }
}

} // namespace
} // namespace qb
