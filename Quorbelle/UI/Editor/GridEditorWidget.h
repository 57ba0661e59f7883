#pragma once
// The grid editor window's content: the header with the grid's name and the step picker,
// the explanation box, the two steps (split: canvas, counts, gap and margin; zones:
// canvas, selection actions and the zone list) and the bottom bar. Every control shows
// the editor's state and forwards input to it; the whole view is refreshed in place after
// every change, under signal blockers, so a refresh never writes back and a field being
// typed into keeps its focus.
#include "Platform/Subscription.h"
#include "Quorbelle/Editor/GridEditorView.h"
#include "Quorbelle/Editor/GridEditorWindow.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace qb {

class EditorCanvasWidget;
class ZoneListModel;
class ZoneRowDelegate;

// A count with its two arrows beside it.
class CountStepper : public QWidget {
    Q_OBJECT
public:
    explicit CountStepper(QWidget* parent = nullptr);
    void present(const GridEditorView::Stepper& stepper);
    QToolButton* up() const { return up_; }
    QToolButton* down() const { return down_; }
    QLabel* value() const { return value_; }

signals:
    void stepped(int delta);

private:
    QLabel* value_;
    QToolButton* up_;
    QToolButton* down_;
};

class GridEditorWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridEditorWidget(GridEditorView& editor, QWidget* parent = nullptr);
    // A name field still open closes as the children go, after this widget's own part is gone:
    // its delegate no longer tells this widget.
    ~GridEditorWidget() override;

    GridEditorView& editor() const { return editor_; }
    // Shows the editor's state now.
    void refresh();

    // The parts tests look at and press.
    QLineEdit* nameField() const { return name_; }
    QAbstractButton* stepButton(EditorStep step) const;
    QLabel* introText() const { return introText_; }
    EditorCanvasWidget* splitCanvas() const { return splitCanvas_; }
    EditorCanvasWidget* zonesCanvas() const { return zonesCanvas_; }
    CountStepper* columns() const { return columns_; }
    CountStepper* rows() const { return rows_; }
    QLabel* widths() const { return widths_; }
    QLabel* heights() const { return heights_; }
    QPushButton* equalColumns() const { return equalColumns_; }
    QPushButton* equalRows() const { return equalRows_; }
    QSlider* gapSlider() const { return gap_; }
    QSlider* marginSlider() const { return margin_; }
    QLabel* gapText() const { return gapText_; }
    QLabel* marginText() const { return marginText_; }
    QPushButton* next() const { return next_; }
    QLabel* selectionText() const { return selection_; }
    QPushButton* newZone() const { return newZone_; }
    QPushButton* updateZone() const { return updateZone_; }
    QPushButton* clearSelection() const { return clear_; }
    QCheckBox* everyBlock() const { return everyBlock_; }
    QListView* zoneList() const { return list_; }
    ZoneListModel* zones() const { return zones_; }
    ZoneRowDelegate* zoneRows() const { return zoneRows_; }
    QToolButton* moveUp() const { return up_; }
    QToolButton* moveDown() const { return down_; }
    QToolButton* deleteZone() const { return delete_; }
    QPushButton* deleteGrid() const { return deleteGrid_; }
    QPushButton* revert() const { return revert_; }
    QLabel* caption() const { return caption_; }
    QPushButton* cancel() const { return cancel_; }
    QPushButton* save() const { return save_; }

protected:
    // Enter, Escape, ⌃Z and ⌃⇧Z pressed anywhere in the window go to the editor, with what
    // has the focus; a field being edited sees the key after that.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildIntro();
    // The canvas shrinks, keeping its proportions, before anything under it would be covered.
    void fitCanvas(EditorCanvasWidget* canvas);
    QWidget* buildSplitStep();
    QWidget* buildZonesStep();
    QWidget* buildBottomBar();
    void refreshZoneList();

    GridEditorView& editor_;
    SubscriptionToken editorToken_, modelToken_;

    QLineEdit* name_ = nullptr;
    QButtonGroup* steps_ = nullptr;
    QLabel* introSymbol_ = nullptr;
    QLabel* introText_ = nullptr;
    QStackedWidget* stepPages_ = nullptr;

    EditorCanvasWidget* splitCanvas_ = nullptr;
    CountStepper* columns_ = nullptr;
    CountStepper* rows_ = nullptr;
    QLabel* widths_ = nullptr;
    QLabel* heights_ = nullptr;
    QPushButton* equalColumns_ = nullptr;
    QPushButton* equalRows_ = nullptr;
    QSlider* gap_ = nullptr;
    QSlider* margin_ = nullptr;
    QLabel* gapText_ = nullptr;
    QLabel* marginText_ = nullptr;
    QPushButton* next_ = nullptr;

    EditorCanvasWidget* zonesCanvas_ = nullptr;
    QLabel* selection_ = nullptr;
    QPushButton* newZone_ = nullptr;
    QPushButton* updateZone_ = nullptr;
    QPushButton* clear_ = nullptr;
    QCheckBox* everyBlock_ = nullptr;
    QListView* list_ = nullptr;
    ZoneListModel* zones_ = nullptr;
    ZoneRowDelegate* zoneRows_ = nullptr;
    // Set while the view shows the editor's state: the list's selection then is no input.
    bool refreshing_ = false;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* delete_ = nullptr;

    QPushButton* deleteGrid_ = nullptr;
    QPushButton* revert_ = nullptr;
    QLabel* caption_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace qb
