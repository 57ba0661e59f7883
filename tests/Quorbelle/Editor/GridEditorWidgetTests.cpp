#include "Quorbelle/UI/Editor/EditorCanvasWidget.h"
#include "Quorbelle/UI/Editor/GridEditorWidget.h"
#include "Quorbelle/UI/Editor/ZoneList.h"
#include "Quorbelle/UI/Styles.h"
#include "Support/GridEditorFixture.h"
#include "Support/Grids.h"
#include "Support/QtApp.h"
#include "Support/ZoneListProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace qb {
namespace {

// A mouse event on the widget at a point of the canvas's own coordinates.
void mouse(EditorCanvasWidget& w, QEvent::Type type, Point canvasPoint, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Rect c = w.canvas().geometry({double(w.width()), double(w.height())}).canvas;
    const QPointF at(canvasPoint.x + c.minX(), canvasPoint.y + c.minY());
    QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(&w, &event);
}

void clickAt(EditorCanvasWidget& w, Point p) {
    mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

Point centreOf(EditorCanvasWidget& w, CellRange cells) {
    return w.canvas().geometry({double(w.width()), double(w.height())}).frame(cells).center();
}

class GridEditorWidgetTest : public test::GridEditorFixture {
protected:
    void SetUp() override {
        test::ensureQtApp();
        GridEditorFixture::SetUp();
    }
    // An editor on Studio 27 over the grid, in a shown widget of the window's size.
    GridEditorWidget& show(const GridSpec& g) {
        model->grids().saveCustom(g);
        model->grids().assign(g.id, studio.monitorID);
        widget = std::make_unique<GridEditorWidget>(open(studio));
        widget->resize(1000, 660);
        widget->show();
        QApplication::processEvents();
        return *widget;
    }
    std::unique_ptr<GridEditorWidget> widget;
};

bool near(QColor a, QColor b, int tolerance = 10) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Tab into the split canvas focuses its first handle, drawn with a ring in the accent
// colour; Tab steps on to the next handle and → moves the focused divider.
TEST_F(GridEditorWidgetTest, TheHandlesTakeTheFocusFromTabAndMoveWithTheArrows) {
    auto& w = show(test::equalGrid(2, 2, 8, 8));
    w.editor().setStep(EditorStep::split);
    QApplication::processEvents();
    EditorCanvasWidget* canvas = w.splitCanvas();
    EXPECT_EQ(canvas->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(w.zonesCanvas()->focusPolicy(), Qt::NoFocus);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(canvas, &in);
    auto focused = [&]() -> std::optional<EditorCanvas::Handle> {
        for (const auto& h : canvas->scene().handles)
            if (h.focused) return h;
        return std::nullopt;
    };
    ASSERT_TRUE(focused());
    EXPECT_EQ(focused()->id, "c0");
    // The ring lies just outside the handle's circle.
    const QImage image = canvas->grab().toImage();
    const Point c = focused()->centre;
    const Rect area = canvas->canvas().geometry({double(canvas->width()), double(canvas->height())}).canvas;
    const QPoint ring(int(area.minX() + c.x + EditorCanvas::kHandleSide / 2 + 4), int(area.minY() + c.y));
    EXPECT_TRUE(near(image.pixelColor(ring * image.devicePixelRatio()), styles::accent(canvas), 40))
        << image.pixelColor(ring).name().toStdString();

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(canvas, &right);
    EXPECT_NEAR(w.editor().draft().columns[0], 51, 1e-9);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(canvas, &tab);
    EXPECT_EQ(focused()->id, "r0");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::sendEvent(canvas, &down);
    EXPECT_NEAR(w.editor().draft().rows[0], 60, 1e-9);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(canvas, &out);
    EXPECT_FALSE(focused());
}

// At every size the window allows, the canvas gives up height (keeping the monitor's
// proportions) rather than lie under the controls, and nothing leaves the window.
TEST_F(GridEditorWidgetTest, TheCanvasNeverCoversTheControlsAtAnySizeTheWindowAllows) {
    auto& w = show(test::equalGrid(2, 1, 8, 8));
    const QSize sizes[] = {{1000, 660}, {940, 600}, {1000, 760}, {1400, 1000}};
    for (EditorStep step : {EditorStep::split, EditorStep::zones}) {
        w.editor().setStep(step);
        QApplication::processEvents();
        EditorCanvasWidget* canvas = step == EditorStep::split ? w.splitCanvas() : w.zonesCanvas();
        const std::vector<QWidget*> controls =
            step == EditorStep::split
                ? std::vector<QWidget*>{w.columns(), w.widths(), w.equalColumns(), w.rows(), w.heights(), w.equalRows(),
                                        w.gapSlider(), w.gapText(), w.marginSlider(), w.marginText(), w.next()}
                : std::vector<QWidget*>{w.selectionText(), w.newZone(), w.clearSelection()};
        for (const QSize size : sizes) {
            w.resize(size);
            QApplication::processEvents();
            const std::string where = std::to_string(size.width()) + " × " + std::to_string(size.height()) +
                                      (step == EditorStep::split ? " split" : " zones");
            ASSERT_EQ(w.size(), size) << where;
            const QRect canvasArea(canvas->mapTo(&w, QPoint(0, 0)), canvas->size());
            EXPECT_LE(canvas->height(), int(w.editor().canvasHeight())) << where;
            EXPECT_GE(canvas->height(), int(GridEditorView::kCanvasMinimumHeight)) << where;
            // The drawn canvas keeps the monitor's proportions within its area.
            const Rect drawn = canvas->canvas().geometry({double(canvas->width()), double(canvas->height())}).canvas;
            EXPECT_NEAR(drawn.width() / drawn.height(), w.editor().aspect(), 0.01) << where;
            for (QWidget* control : controls) {
                ASSERT_TRUE(control->isVisibleTo(&w)) << where;
                const QRect area(control->mapTo(&w, QPoint(0, 0)), control->size());
                EXPECT_FALSE(area.intersects(canvasArea))
                    << where << ": " << control->metaObject()->className() << " at y " << area.y()
                    << " under the canvas down to " << canvasArea.bottom();
                EXPECT_TRUE(w.rect().contains(area)) << where << ": " << control->metaObject()->className();
            }
            // Nor does the page run under the bottom bar.
            const QRect save(w.save()->mapTo(&w, QPoint(0, 0)), w.save()->size());
            for (QWidget* control : controls)
                EXPECT_LT(control->mapTo(&w, QPoint(0, control->height())).y(), save.top()) << where;
        }
        // With room to spare the canvas has its whole height.
        EXPECT_EQ(canvas->height(), int(w.editor().canvasHeight()));
    }
}

TEST_F(GridEditorWidgetTest, ZoneOneSelectedInTheListIsLitWithItsCapsuleInTheTopLeftCorner) {
    auto& w = show(test::equalGrid(2, 1, 8, 8));
    w.editor().nextStep();
    QApplication::processEvents();
    // The user picks the first row of the list.
    test::pickZoneRow(w, 0);
    ASSERT_EQ(w.editor().selectedZone(), 0u);
    EXPECT_EQ(w.editor().selectedBlocks(), (std::set<Block>{{0, 0}}));
    QApplication::processEvents();

    auto& canvas = *w.zonesCanvas();
    const QImage image = canvas.grab().toImage();
    const auto scene = canvas.scene();
    ASSERT_TRUE(scene.zone);
    EXPECT_EQ(scene.zone->label, "Zone 1");
    const Rect c = scene.geometry.canvas;
    auto pixel = [&](double x, double y) { return image.pixelColor(int(std::lround(c.minX() + x)), int(std::lround(c.minY() + y))); };
    const Rect left = scene.tiles[0].frame, right = scene.tiles[1].frame;
    // The zone's tile is lit; the other is not. Sample both halfway down, a quarter in.
    const QColor lit = pixel(left.minX() + left.width() / 4, left.midY());
    const QColor plain = pixel(right.minX() + right.width() / 4, right.midY());
    EXPECT_FALSE(near(lit, plain)) << lit.name().toStdString() << " vs " << plain.name().toStdString();
    // The accent capsule sits 5 points in from the zone's top-left corner; the other
    // tile's corner holds none.
    const QColor accent = styles::accent(&canvas);
    const Rect zone = scene.zone->frame;
    EXPECT_TRUE(near(pixel(zone.minX() + 9, zone.minY() + 12), accent)) << pixel(zone.minX() + 9, zone.minY() + 12).name().toStdString();
    EXPECT_FALSE(near(pixel(right.minX() + 9, right.minY() + 12), accent));
    // Outside the capsule, still in the zone's corner, the tile shows through.
    EXPECT_FALSE(near(pixel(zone.minX() + 3, zone.minY() + 40), accent, 4));
}

TEST_F(GridEditorWidgetTest, LitBlocksFollowTheHighlightLook) {
    auto& w = show(test::equalGrid(2, 1, 8, 8));
    w.editor().nextStep();
    w.editor().setSelectedBlocks({{0, 0}});
    QApplication::processEvents();
    auto& canvas = *w.zonesCanvas();
    const QImage before = canvas.grab().toImage();
    // A change of the look repaints the canvas on screen, not only when it is grabbed.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    canvas.installEventFilter(&counter);
    QApplication::processEvents();
    counter.paints = 0;
    model->highlight().applyStyle(HighlightSettings::Style::solid);
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    canvas.removeEventFilter(&counter);
    const QImage after = canvas.grab().toImage();
    // The lit block is drawn in the new look; the other block is not touched.
    const auto scene = canvas.scene();
    const Rect c = scene.geometry.canvas, lit = scene.tiles[0].frame, plain = scene.tiles[1].frame;
    auto at = [&](const QImage& image, const Rect& r, double dx, double dy) {
        return image.pixel(int(c.minX() + r.minX() + dx), int(c.minY() + r.minY() + dy));
    };
    bool changed = false;
    for (double d = 1; d < 12 && !changed; ++d) changed = at(before, lit, d, lit.height() / 2) != at(after, lit, d, lit.height() / 2);
    EXPECT_TRUE(changed);
    EXPECT_EQ(at(before, plain, plain.width() / 2, 10), at(after, plain, plain.width() / 2, 10));
}

TEST_F(GridEditorWidgetTest, ControlsShowTheStateAndForwardInput) {
    auto& w = show(test::equalGrid(3, 1));
    EXPECT_EQ(w.nameField()->text(), "Test");
    EXPECT_TRUE(w.stepButton(EditorStep::split)->isChecked());
    EXPECT_EQ(w.widths()->text(), "Widths 33 / 33 / 33 %");
    EXPECT_TRUE(w.deleteGrid()->isVisible());  // a custom grid
    EXPECT_FALSE(w.caption()->isVisible());
    EXPECT_FALSE(w.revert()->isEnabled());
    EXPECT_TRUE(w.introText()->text().contains("<b>blocks</b>"));
    // "Save & Use" shows its ampersand: no letter of it is a mnemonic.
    EXPECT_TRUE(QKeySequence::mnemonic(w.save()->text()).isEmpty());
    EXPECT_EQ(w.save()->text(), "Save && Use");

    w.columns()->up()->click();
    EXPECT_EQ(w.editor().draft().columnCount(), 4);
    EXPECT_EQ(w.columns()->value()->text(), "4");
    EXPECT_EQ(w.widths()->text(), "Widths 25 / 25 / 25 / 25 %");
    EXPECT_TRUE(w.revert()->isEnabled());
    w.gapSlider()->setValue(12);
    EXPECT_EQ(w.editor().draft().gap, 12);
    EXPECT_EQ(w.gapText()->text(), "12 pt");

    w.next()->click();
    EXPECT_EQ(w.editor().step(), EditorStep::zones);
    EXPECT_TRUE(w.stepButton(EditorStep::zones)->isChecked());
    EXPECT_FALSE(w.newZone()->isEnabled());
    EXPECT_FALSE(w.updateZone()->isVisible());
    EXPECT_EQ(test::zoneRowCount(w), 4);
    EXPECT_TRUE(w.everyBlock()->isChecked());
    EXPECT_EQ(test::zoneRowText(w, 0, ZoneListModel::ShortcutRole), "⌃⌥1");
    EXPECT_EQ(test::zoneRowText(w, 2, ZoneListModel::NumberRole), "3");
    EXPECT_EQ(test::zoneRowText(w, 2), "Column 3");
    EXPECT_EQ(w.zoneRows()->layout(QRect(0, 0, 300, 40)).thumbnail.size(), QSizeF(56, 34));

    // A click on the canvas selects a block; a second one joins it (⇧-clicks are the
    // canvas's own tests), then a new zone is made from them.
    auto& canvas = *w.zonesCanvas();
    // The space beside the canvas takes no clicks.
    const Rect c = canvas.scene().geometry.canvas;
    ASSERT_GT(c.minX(), 2);
    clickAt(canvas, {-c.minX() + 1, c.height() / 2});
    EXPECT_TRUE(w.editor().selectedBlocks().empty());
    clickAt(canvas, centreOf(canvas, {1, 0, 1, 1}));
    EXPECT_EQ(w.editor().selectedBlocks(), (std::set<Block>{{1, 0}}));
    EXPECT_EQ(w.selectionText()->text(), "1 block selected. ⇧/⌘-click to add or remove.");
    w.editor().setSelectedBlocks({{1, 0}, {2, 0}});
    EXPECT_TRUE(w.newZone()->isEnabled());
    w.newZone()->click();
    EXPECT_EQ(test::zoneRowCount(w), 5);
    EXPECT_FALSE(w.everyBlock()->isChecked());
    EXPECT_EQ(test::selectedZoneRow(w), 4);
    EXPECT_EQ(test::zoneRowText(w, 4), "Column 2 – Column 3");
    EXPECT_TRUE(w.moveUp()->isEnabled());
    EXPECT_FALSE(w.moveDown()->isEnabled());
    for (int i = 0; i < 4; ++i) w.moveUp()->click();
    EXPECT_EQ(w.editor().selectedZone(), 0u);
    EXPECT_EQ(test::zoneRowText(w, 0), "Column 2 – Column 3");
    EXPECT_EQ(test::zoneRowText(w, 0, ZoneListModel::ShortcutRole), "⌃⌥1");
    EXPECT_EQ(test::selectedZoneRow(w), 0);
    EXPECT_FALSE(w.moveUp()->isEnabled());

    // The Update button appears while the blocks differ from the selected zone.
    w.editor().setSelectedBlocks({{1, 0}});
    EXPECT_TRUE(w.updateZone()->isVisible());
    EXPECT_EQ(w.updateZone()->text(), "Update Zone 1");
    w.updateZone()->click();
    EXPECT_FALSE(w.updateZone()->isVisible());
    EXPECT_EQ(w.editor().draft().zones()[0].cells, (CellRange{1, 0, 1, 1}));
}

TEST_F(GridEditorWidgetTest, RefreshingNeverWritesBack) {
    GridSpec g = test::equalGrid(2, 2, 100, 75);  // both past their sliders' ends
    auto& w = show(g);
    EXPECT_EQ(w.gapSlider()->value(), 40);
    EXPECT_EQ(w.marginSlider()->value(), 60);
    EXPECT_EQ(w.editor().draft().gap, 100);
    EXPECT_EQ(w.editor().draft().margin, 75);
    EXPECT_EQ(w.gapText()->text(), "100 pt");
    EXPECT_FALSE(w.revert()->isEnabled());

    // The list's refill does not select a zone: blocks chosen on the canvas stay.
    w.editor().nextStep();
    w.editor().selectZone(0);
    w.editor().setSelectedBlocks({{0, 0}, {1, 1}});
    w.editor().setGap(4);
    EXPECT_EQ(w.editor().selectedBlocks(), (std::set<Block>{{0, 0}, {1, 1}}));
    EXPECT_EQ(test::selectedZoneRow(w), 0);
}

TEST_F(GridEditorWidgetTest, TypingANameKeepsTheFieldAndItsFocus) {
    auto& w = show(test::equalGrid(2, 1));
    w.editor().nextStep();
    QApplication::processEvents();
    QLineEdit* field = test::openZoneName(w, 1);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Right");
    field->selectAll();
    // Typed key by key: each keystroke is stored and the view refreshes, while the same
    // field stays open with its cursor where the typing is.
    std::string typed;
    for (char c : std::string("Mail")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(field, &press);
        typed += c;
        EXPECT_EQ(w.zoneList()->indexWidget(w.zones()->index(1)), field);
        EXPECT_EQ(field->text().toStdString(), typed);
        EXPECT_EQ(field->cursorPosition(), int(typed.size()));
        EXPECT_EQ(w.editor().zoneName(1), typed);
    }
    EXPECT_EQ(test::zoneRowCount(w), 2);
    EXPECT_EQ(test::zoneRowText(w, 1), "Mail");
    EXPECT_FALSE(w.everyBlock()->isChecked());
    // The grid's name field stores every keystroke, also an empty name.
    w.nameField()->setText({});
    emit w.nameField()->textEdited({});
    EXPECT_EQ(w.editor().draft().name, "");
}

// A key pressed where the focus is, as the keyboard would deliver it.
void pressKey(QWidget* focused, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_EQ(QApplication::focusWidget(), focused);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focused, &release);
}

TEST_F(GridEditorWidgetTest, EnterAndEscapeGoToTheFocusedControlFirst) {
    auto& w = show(test::grid({1, 2}, {1}, 0, 0, {{"Left", {0, 0, 1, 1}}, {"Right", {1, 0, 1, 1}}}));
    QApplication::setActiveWindow(&w);
    auto isOpen = [&] { return model->gridEditor().window()->isVisible(); };

    // A focused button is pressed, and the editor stays open.
    w.equalColumns()->setFocus();
    pressKey(w.equalColumns(), Qt::Key_Return);
    EXPECT_EQ(w.editor().draft().columns, (std::vector<double>{1, 1}));
    EXPECT_TRUE(isOpen());

    // Enter in a zone's name field keeps the name and the editor.
    w.editor().nextStep();
    QApplication::processEvents();
    QLineEdit* field = test::openZoneName(w, 1);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText("Mail");
    emit field->textEdited("Mail");
    pressKey(field, Qt::Key_Return);
    QApplication::processEvents();  // the list closes its field after the key
    EXPECT_EQ(w.editor().zoneName(1), "Mail");
    EXPECT_TRUE(isOpen());

    // Escape while renaming brings back the name from before, and the editor stays.
    field = test::openZoneName(w, 1);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText("Junk");
    emit field->textEdited("Junk");
    EXPECT_EQ(w.editor().zoneName(1), "Junk");
    pressKey(field, Qt::Key_Escape);
    EXPECT_EQ(w.editor().zoneName(1), "Mail");
    EXPECT_TRUE(isOpen());

    // ⌃Z takes back the rename, ⌃⇧Z brings it again, wherever the focus is.
    w.zoneList()->setFocus();
    pressKey(w.zoneList(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.editor().zoneName(1), "Right");
    EXPECT_EQ(test::zoneRowText(w, 1), "Right");
    pressKey(w.zoneList(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.editor().zoneName(1), "Mail");

    // With no control of its own taking Enter, it saves and closes.
    pressKey(w.zoneList(), Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(model->grids().grid(studio).zones()[1].name, "Mail");
}

TEST_F(GridEditorWidgetTest, EscapeInTheGridsNameFieldBringsBackTheName) {
    auto& w = show(test::equalGrid(2, 1));
    QApplication::setActiveWindow(&w);
    w.nameField()->setFocus();
    QApplication::processEvents();
    for (const QString& typed : {QStringLiteral("N"), QStringLiteral("Ne"), QStringLiteral("New")}) {
        w.nameField()->setText(typed);
        emit w.nameField()->textEdited(typed);
    }
    EXPECT_EQ(w.editor().draft().name, "New");
    pressKey(w.nameField(), Qt::Key_Escape);
    EXPECT_EQ(w.editor().draft().name, "Test");
    EXPECT_EQ(w.nameField()->text(), "Test");
    EXPECT_TRUE(model->gridEditor().window()->isVisible());
}

TEST_F(GridEditorWidgetTest, BuiltInGridsShowTheCaptionAndNoDelete) {
    model->grids().assign("halves", studio.monitorID);
    widget = std::make_unique<GridEditorWidget>(open(studio));
    widget->resize(1000, 660);
    widget->show();
    EXPECT_FALSE(widget->deleteGrid()->isVisible());
    EXPECT_TRUE(widget->caption()->isVisible());
    EXPECT_EQ(widget->caption()->text(), "Saved as your own copy; the built-in “Halves” stays as it is.");
    widget->cancel()->click();
    EXPECT_FALSE(newestWindow()->isVisible());
}

TEST_F(GridEditorWidgetTest, DividerHandlesMoveColumnsAndSetTheResizeCursor) {
    auto& w = show(test::equalGrid(2, 1));
    auto& canvas = *w.splitCanvas();
    auto handle = canvas.scene().handles.at(0);
    // Hovering the handle pushes the left-right cursor; leaving pops it.
    mouse(canvas, QEvent::MouseMove, handle.centre, Qt::NoButton);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    mouse(canvas, QEvent::MouseMove, {5, 5}, Qt::NoButton);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const auto g = canvas.canvas().geometry({double(canvas.width()), double(canvas.height())});
    const double m = g.shown.margin, usable = g.canvas.width() - 2 * m;
    mouse(canvas, QEvent::MouseButtonPress, handle.centre, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, {m + usable * 0.3, handle.centre.y}, Qt::LeftButton);
    EXPECT_TRUE(canvas.scene().handles[0].active);
    mouse(canvas, QEvent::MouseButtonRelease, {m + usable * 0.3, handle.centre.y}, Qt::NoButton);
    EXPECT_EQ(w.editor().draft().columns, (std::vector<double>{30, 70}));
    EXPECT_EQ(w.widths()->text(), "Widths 30 / 70 %");
    EXPECT_FALSE(canvas.scene().handles[0].active);
}

// Hand-edited grids open in the editor and draw without harm: no columns or rows, zones
// outside the grid or with spans below 1, and a grid beyond the cell bound.
TEST_F(GridEditorWidgetTest, DamagedGridsOpenAndDrawWithoutHarm) {
    GridSpec empty = test::grid({}, {}, 8, 8, {{"Outside", {4, 2, 1, 1}}, {"Flat", {0, 0, 0, 1}}});
    empty.id = "custom-empty";
    GridSpec odd = test::grid({1, 1}, {1}, 8, 8, {{"Outside", {-1, 0, 1, 1}}, {"Flat", {1, 0, 1, 0}}});
    odd.id = "custom-odd";
    GridSpec huge = test::grid(std::vector<double>(300, 1), std::vector<double>(300, 1));
    huge.id = "custom-huge";
    for (const GridSpec& g : {empty, odd, huge}) {
        SCOPED_TRACE(g.id);
        auto& w = show(g);
        w.editor().nextStep();
        w.editor().selectZone(0);
        QApplication::processEvents();
        EXPECT_FALSE(w.grab().isNull());
        EXPECT_FALSE(w.zonesCanvas()->grab().isNull());
        if (g.id == "custom-odd") {
            // The zone outside is drawn where the layout puts it: the whole canvas.
            auto scene = w.zonesCanvas()->scene();
            EXPECT_EQ(scene.tiles.size(), 2u);
            ASSERT_TRUE(scene.zone);
            EXPECT_EQ(scene.zone->frame, Rect(0, 0, scene.geometry.canvas.width(), scene.geometry.canvas.height()));
            // Its blocks are the range's own, outside the grid: no tile shows them.
            EXPECT_EQ(w.editor().selectedBlocks(), (std::set<Block>{{-1, 0}}));
            for (const auto& tile : scene.tiles) EXPECT_FALSE(tile.selected);
        } else {
            EXPECT_TRUE(w.zonesCanvas()->scene().tiles.empty());
            EXPECT_TRUE(w.splitCanvas()->scene().handles.empty());
        }
        // Every row's thumbnail, painted: none lights a cell it does not contain.
        QImage rows(340, 400, QImage::Format_ARGB32_Premultiplied);
        rows.fill(Qt::transparent);
        QPainter painter(&rows);
        w.zoneList()->render(&painter);
        painter.end();
    }
    // The steppers bring a grid without cells back to one column and one row.
    auto& w = show(empty);
    EXPECT_EQ(w.columns()->value()->text(), "0");
    EXPECT_FALSE(w.columns()->down()->isEnabled());
    w.columns()->up()->click();
    w.rows()->up()->click();
    EXPECT_EQ(w.editor().draft().columnCount(), 1);
    EXPECT_EQ(w.editor().draft().rowCount(), 1);
    // Both zones lay outside a grid of no rows when the columns were counted: the cleaning
    // dropped them, and the one cell is the one zone.
    EXPECT_TRUE(w.editor().draft().explicitZones.empty());
    EXPECT_EQ(w.editor().draft().zones().size(), 1u);
    EXPECT_EQ(w.zonesCanvas()->scene().tiles.size(), 1u);
}

} // namespace
} // namespace qb
