#include "Quorbelle/UI/Editor/GridEditorWidget.h"

#include "Platform/Qt/QtAppWindows.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Editor/EditorCanvasWidget.h"
#include "Quorbelle/UI/Editor/ZoneList.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <cmath>

namespace qb {

namespace {

using styles::TextStyle;

QLabel* label(const QString& text, QWidget* parent, TextStyle style = TextStyle::body, bool secondary = false) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(styles::font(style));
    if (secondary) styles::setTextColour(l, styles::secondary(parent));
    return l;
}

// Sets a label's plain text only when it differs.
void setText(QLabel* l, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (l->text() != t) l->setText(t);
}

// The rounded, faintly filled box behind the step's explanation.
class IntroBox : public QFrame {
public:
    using QFrame::QFrame;

    static QColor fillOf(const QWidget* widget) {
        QColor fill = styles::quaternary(widget);
        fill.setAlphaF(fill.alphaF() * 0.5);
        return fill;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fillOf(this));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

QPushButton* button(const QString& text, QWidget* parent, const char* symbol = nullptr) {
    auto* b = new QPushButton(text, parent);
    if (symbol) b->setIcon(symbols::icon(symbol, styles::primary(parent)));
    b->setAutoDefault(false);
    return b;
}

QToolButton* symbolButton(const char* symbol, const QString& help, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(symbols::icon(symbol, styles::primary(parent)));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(help);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// ---- Count stepper --------------------------------------------------------------------

CountStepper::CountStepper(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    value_ = label({}, this);
    value_->setMinimumWidth(16);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value_);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (auto* b : {up_, down_}) {
        b->setFixedSize(18, 12);
        b->setAutoRaise(true);
        arrows->addWidget(b);
    }
    layout->addLayout(arrows);
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

void CountStepper::present(const GridEditorView::Stepper& stepper) {
    setText(value_, std::to_string(stepper.value));
    up_->setEnabled(stepper.canIncrement());
    down_->setEnabled(stepper.canDecrement());
}

// ---- Editor ---------------------------------------------------------------------------

GridEditorWidget::GridEditorWidget(GridEditorView& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setMinimumSize(QSize(int(GridEditorWindow::kMinimumContentSize.width), int(GridEditorWindow::kMinimumContentSize.height))
                       .boundedTo(screenRoom()));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* editing = new QWidget(this);
    auto* section = new QVBoxLayout(editing);
    section->setContentsMargins(20, 20, 20, 20);
    section->setSpacing(14);
    section->addWidget(buildHeader());
    section->addWidget(buildIntro());
    stepPages_ = new QStackedWidget(editing);
    stepPages_->addWidget(buildSplitStep());
    stepPages_->addWidget(buildZonesStep());
    section->addWidget(stepPages_, 1);
    root->addWidget(editing, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    root->addWidget(divider);
    root->addWidget(buildBottomBar());

    editorToken_ = editor_.changed.subscribe([this] { refresh(); });
    // Shortcut texts follow the user's shortcuts.
    modelToken_ = editor_.model().changed.subscribe([this] { refresh(); });
    refresh();
}

QWidget* GridEditorWidget::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    name_ = new QLineEdit(header);
    name_->setPlaceholderText(QStringLiteral("Grid name"));
    name_->setFont(styles::font(TextStyle::title3));
    name_->setMaximumWidth(320);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { editor_.setName(text.toStdString()); });
    layout->addWidget(name_, 1);
    layout->addStretch(1);

    auto* picker = new QWidget(header);
    picker->setFixedWidth(340);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    steps_ = new QButtonGroup(picker);
    steps_->setExclusive(true);
    for (EditorStep step : allEditorSteps()) {
        auto* segment = new QPushButton(QString::fromStdString(editorStepTitle(step)), picker);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        steps_->addButton(segment, int(step));
        segments->addWidget(segment, 1);
    }
    connect(steps_, &QButtonGroup::idClicked, this, [this](int id) { editor_.setStep(EditorStep(id)); });
    layout->addWidget(picker);
    return header;
}

QWidget* GridEditorWidget::buildIntro() {
    auto* box = new IntroBox(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    introSymbol_ = new QLabel(box);
    introSymbol_->setFixedWidth(28);
    introSymbol_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(introSymbol_, 0, Qt::AlignTop);
    introText_ = new QLabel(box);
    introText_->setTextFormat(Qt::RichText);
    introText_->setWordWrap(true);
    introText_->setFont(styles::font(TextStyle::callout));
    // Readable on the box's fill, not only on the window around it.
    QPalette p = introText_->palette();
    p.setColor(QPalette::WindowText,
               styles::readableOn(styles::secondary(this), styles::over(IntroBox::fillOf(this), p.color(QPalette::Window))));
    introText_->setPalette(p);
    layout->addWidget(introText_, 1);
    return box;
}

void GridEditorWidget::fitCanvas(EditorCanvasWidget* canvas) {
    canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    canvas->setMinimumHeight(int(GridEditorView::kCanvasMinimumHeight));
    canvas->setPreferredHeight(int(editor_.canvasHeight()));
}

QWidget* GridEditorWidget::buildSplitStep() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    splitCanvas_ = new EditorCanvasWidget(
        EditorCanvas::Mode::split,
        {[this] { return editor_.draft(); }, [this](GridSpec g) { editor_.setDraft(std::move(g)); },
         // Nothing can be selected in this step.
         [] { return std::set<Block>{}; }, [](std::set<Block>) {}},
        editor_.aspect(), editor_.screenWidth(), editor_.model().highlight(), editor_.model().services().uiPreferences,
        page);
    fitCanvas(splitCanvas_);
    // The canvas takes the height first, up to its own; the stretch at the end what is left.
    layout->addWidget(splitCanvas_, 1000);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    form->setAlignment(Qt::AlignLeft);
    columns_ = new CountStepper(page);
    rows_ = new CountStepper(page);
    widths_ = label({}, page, TextStyle::body, true);
    heights_ = label({}, page, TextStyle::body, true);
    equalColumns_ = button(QStringLiteral("Make Equal"), page);
    equalRows_ = button(QStringLiteral("Make Equal"), page);
    gap_ = new QSlider(Qt::Horizontal, page);
    gap_->setRange(0, int(GridEditorView::kMaxGap));
    margin_ = new QSlider(Qt::Horizontal, page);
    margin_->setRange(0, int(GridEditorView::kMaxMargin));
    for (auto* slider : {gap_, margin_}) {
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->setFixedWidth(200);
    }
    gapText_ = label({}, page, TextStyle::body, true);
    marginText_ = label({}, page, TextStyle::body, true);
    form->addWidget(label(QStringLiteral("Columns"), page), 0, 0);
    form->addWidget(columns_, 0, 1);
    form->addWidget(widths_, 0, 2);
    form->addWidget(equalColumns_, 0, 3);
    form->addWidget(label(QStringLiteral("Rows"), page), 1, 0);
    form->addWidget(rows_, 1, 1);
    form->addWidget(heights_, 1, 2);
    form->addWidget(equalRows_, 1, 3);
    form->addWidget(label(QStringLiteral("Gap between windows"), page), 2, 0);
    form->addWidget(gap_, 2, 1);
    form->addWidget(gapText_, 2, 2);
    form->addWidget(label(QStringLiteral("Margin at screen edges"), page), 3, 0);
    form->addWidget(margin_, 3, 1);
    form->addWidget(marginText_, 3, 2);
    // The columns keep their own widths; the room left over stays empty on the right.
    form->setColumnStretch(4, 1);
    layout->addLayout(form);

    auto* nextRow = new QHBoxLayout;
    nextRow->addStretch(1);
    next_ = button(QStringLiteral("Next: Snap Zones"), page, "arrow.right");
    nextRow->addWidget(next_);
    layout->addLayout(nextRow);
    layout->addStretch(1);

    connect(columns_, &CountStepper::stepped, this,
            [this](int d) { editor_.setColumnCount(editor_.columnStepper().stepped(d)); });
    connect(rows_, &CountStepper::stepped, this, [this](int d) { editor_.setRowCount(editor_.rowStepper().stepped(d)); });
    connect(equalColumns_, &QPushButton::clicked, this, [this] { editor_.makeColumnsEqual(); });
    connect(equalRows_, &QPushButton::clicked, this, [this] { editor_.makeRowsEqual(); });
    connect(gap_, &QSlider::valueChanged, this, [this](int v) { editor_.setGap(v); });
    connect(margin_, &QSlider::valueChanged, this, [this](int v) { editor_.setMargin(v); });
    connect(next_, &QPushButton::clicked, this, [this] { editor_.nextStep(); });
    connect(splitCanvas_, &EditorCanvasWidget::edited, this, [this] { refresh(); });
    return page;
}

QWidget* GridEditorWidget::buildZonesStep() {
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->setAlignment(Qt::AlignTop);

    auto* canvasColumn = new QVBoxLayout;
    canvasColumn->setSpacing(10);
    zonesCanvas_ = new EditorCanvasWidget(
        EditorCanvas::Mode::zones,
        {[this] { return editor_.draft(); }, [this](GridSpec g) { editor_.setDraft(std::move(g)); },
         [this] { return editor_.selectedBlocks(); }, [this](std::set<Block> b) { editor_.setSelectedBlocks(std::move(b)); }},
        editor_.aspect(), editor_.screenWidth(), editor_.model().highlight(), editor_.model().services().uiPreferences,
        page);
    fitCanvas(zonesCanvas_);
    canvasColumn->addWidget(zonesCanvas_, 1000);
    selection_ = label({}, page, TextStyle::callout, true);
    selection_->setWordWrap(true);
    canvasColumn->addWidget(selection_);
    auto* actions = new QHBoxLayout;
    newZone_ = button(QStringLiteral("New Zone from Selection"), page, "plus.rectangle.on.rectangle");
    updateZone_ = button({}, page, "arrow.triangle.2.circlepath");
    clear_ = button(QStringLiteral("Clear Selection"), page);
    actions->addWidget(newZone_);
    actions->addWidget(updateZone_);
    actions->addStretch(1);
    actions->addWidget(clear_);
    canvasColumn->addLayout(actions);
    canvasColumn->addStretch(1);
    layout->addLayout(canvasColumn, 1);

    auto* listColumn = new QWidget(page);
    listColumn->setFixedWidth(340);
    auto* list = new QVBoxLayout(listColumn);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Zones"), listColumn, TextStyle::headline));
    header->addStretch(1);
    everyBlock_ = new QCheckBox(QStringLiteral("Every block is a zone"), listColumn);
    everyBlock_->setFont(styles::font(TextStyle::callout));
    header->addWidget(everyBlock_);
    list->addLayout(header);
    list_ = new QListView(listColumn);
    list_->setMinimumHeight(230);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    // A click selects a zone; a second click, a double click or typing edits its name.
    list_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    zones_ = new ZoneListModel(editor_, list_);
    zoneRows_ = new ZoneRowDelegate(editor_, list_);
    list_->setModel(zones_);
    list_->setItemDelegate(zoneRows_);
    // A zone's name field, open until its delegate closes it, is one edit.
    connect(zoneRows_, &QAbstractItemDelegate::closeEditor, this, [this] { editor_.endTextEdit(); });
    list->addWidget(list_, 1);
    auto* bar = new QHBoxLayout;
    up_ = symbolButton("arrow.up", QStringLiteral("Move up: lower number"), listColumn);
    down_ = symbolButton("arrow.down", QStringLiteral("Move down: higher number"), listColumn);
    delete_ = symbolButton("trash", QStringLiteral("Delete zone"), listColumn);
    bar->addWidget(up_);
    bar->addWidget(down_);
    bar->addWidget(delete_);
    bar->addStretch(1);
    bar->addWidget(label(QStringLiteral("Order = number = shortcut"), listColumn, TextStyle::caption, true));
    list->addLayout(bar);
    layout->addWidget(listColumn, 0, Qt::AlignTop);

    connect(newZone_, &QPushButton::clicked, this, [this] { editor_.newZone(); });
    connect(updateZone_, &QPushButton::clicked, this, [this] {
        if (auto b = editor_.updateButton()) editor_.updateZone(b->index, b->range);
    });
    connect(clear_, &QPushButton::clicked, this, [this] { editor_.clearSelection(); });
    connect(everyBlock_, &QCheckBox::toggled, this, [this](bool on) { editor_.setEveryBlockIsZone(on); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (refreshing_) return;
        const auto selected = list_->selectionModel()->selectedRows();
        if (selected.isEmpty()) editor_.selectZone(std::nullopt);
        else editor_.selectZone(size_t(selected.front().row()));
    });
    connect(up_, &QToolButton::clicked, this, [this] { editor_.moveZoneUp(); });
    connect(down_, &QToolButton::clicked, this, [this] { editor_.moveZoneDown(); });
    connect(delete_, &QToolButton::clicked, this, [this] { editor_.deleteZone(); });
    connect(zonesCanvas_, &EditorCanvasWidget::edited, this, [this] { refresh(); });
    return page;
}

QWidget* GridEditorWidget::buildBottomBar() {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 12, 20, 12);
    deleteGrid_ = button(QStringLiteral("Delete Grid"), bar);
    styles::setTextColour(deleteGrid_, QColor(215, 58, 50), QPalette::ButtonText);
    revert_ = button(QStringLiteral("Revert"), bar);
    caption_ = label({}, bar, TextStyle::caption, true);
    cancel_ = button(QStringLiteral("Cancel"), bar);
    // "&&" shows one "&": a single one would mark a mnemonic.
    save_ = button(QStringLiteral("Save && Use"), bar);
    save_->setDefault(true);
    layout->addWidget(deleteGrid_);
    layout->addWidget(revert_);
    layout->addStretch(1);
    layout->addWidget(caption_);
    layout->addWidget(cancel_);
    layout->addWidget(save_);
    connect(deleteGrid_, &QPushButton::clicked, this, [this] { editor_.deleteGrid(); });
    connect(revert_, &QPushButton::clicked, this, [this] { editor_.revert(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { editor_.cancel(); });
    connect(save_, &QPushButton::clicked, this, [this] { editor_.save(); });
    // The window's keys are seen before the focused control's own handling (see eventFilter).
    qApp->installEventFilter(this);
    return bar;
}

namespace {

std::optional<EditorKey> editorKey(const QKeyEvent& key) {
    const auto mods = key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier) return EditorKey::enter;
        break;
    case Qt::Key_Escape:
        if (mods == Qt::NoModifier) return EditorKey::escape;
        break;
    case Qt::Key_Z:
        if (mods == Qt::ControlModifier) return EditorKey::undo;
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) return EditorKey::redo;
        break;
    default: break;
    }
    return std::nullopt;
}

} // namespace

bool GridEditorWidget::eventFilter(QObject* watched, QEvent* event) {
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || (target != this && !isAncestorOf(target))) return QWidget::eventFilter(watched, event);
    if (target == name_ && event->type() == QEvent::FocusIn) editor_.beginTextEdit();
    if (target == name_ && event->type() == QEvent::FocusOut) editor_.endTextEdit();
    // A key travels on to the parents when its receiver leaves it: only the first receiver counts.
    if (event->type() != QEvent::KeyPress || target != QApplication::focusWidget())
        return QWidget::eventFilter(watched, event);
    const auto key = editorKey(*static_cast<QKeyEvent*>(event));
    if (!key) return false;
    EditorFocus focus = EditorFocus::none;
    if (qobject_cast<QLineEdit*>(target)) focus = EditorFocus::textField;
    else if (qobject_cast<QAbstractButton*>(target)) focus = EditorFocus::button;
    // The editor may close the window and this widget with it: nothing of it is used after.
    switch (editor_.keyPressed(*key, focus)) {
    case EditorKeyOutcome::toControl: return false;
    case EditorKeyOutcome::pressControl: static_cast<QAbstractButton*>(target)->click(); return true;
    default: return true;
    }
}

QAbstractButton* GridEditorWidget::stepButton(EditorStep step) const { return steps_->button(int(step)); }

GridEditorWidget::~GridEditorWidget() {
    if (zoneRows_) zoneRows_->disconnect(this);
}

void GridEditorWidget::refresh() {
    const GridSpec& draft = editor_.draft();

    // Header.
    const QString name = QString::fromStdString(draft.name);
    if (name_->text() != name) {
        QSignalBlocker blocker(name_);
        name_->setText(name);
    }
    {
        QSignalBlocker blocker(steps_);
        stepButton(editor_.step())->setChecked(true);
    }
    const auto intro = editor_.stepIntro();
    introSymbol_->setPixmap(symbols::pixmap(intro.symbol, 24, styles::accent(this), devicePixelRatioF()));
    const QString introHtml = QStringLiteral("<span style=\"font-weight:600\">") + styles::boldSpans(intro.headline) +
                              QStringLiteral("</span><br>") + styles::boldSpans(intro.explanation);
    if (introText_->text() != introHtml) introText_->setText(introHtml);
    stepPages_->setCurrentIndex(editor_.step() == EditorStep::split ? 0 : 1);

    // Split step.
    columns_->present(editor_.columnStepper());
    rows_->present(editor_.rowStepper());
    setText(widths_, editor_.widthsText());
    setText(heights_, editor_.heightsText());
    equalColumns_->setEnabled(editor_.canMakeColumnsEqual());
    equalRows_->setEnabled(editor_.canMakeRowsEqual());
    {
        // A hand-edited value past the slider's end is shown at the end, not written back.
        QSignalBlocker g(gap_), m(margin_);
        gap_->setValue(int(std::clamp(std::trunc(draft.gap), 0.0, GridEditorView::kMaxGap)));
        margin_->setValue(int(std::clamp(std::trunc(draft.margin), 0.0, GridEditorView::kMaxMargin)));
    }
    setText(gapText_, editor_.gapText());
    setText(marginText_, editor_.marginText());
    splitCanvas_->update();

    // Zones step.
    zonesCanvas_->canvas().setSelectedZone(editor_.selectedZone());
    zonesCanvas_->update();
    setText(selection_, editor_.selectionText());
    newZone_->setEnabled(editor_.canMakeNewZone());
    if (auto update = editor_.updateButton()) {
        updateZone_->setText(QString::fromStdString(update->title));
        updateZone_->setVisible(true);
    } else {
        updateZone_->setVisible(false);
    }
    clear_->setEnabled(editor_.canClearSelection());
    {
        QSignalBlocker blocker(everyBlock_);
        everyBlock_->setChecked(editor_.everyBlockIsZone());
    }
    refreshZoneList();
    up_->setEnabled(editor_.canMoveZoneUp());
    down_->setEnabled(editor_.canMoveZoneDown());
    delete_->setEnabled(editor_.canDeleteZone());

    // Bottom bar.
    deleteGrid_->setVisible(editor_.offersDelete());
    revert_->setEnabled(editor_.canRevert());
    const auto caption = editor_.builtInCaption();
    caption_->setVisible(caption.has_value());
    setText(caption_, caption.value_or(""));
}

void GridEditorWidget::refreshZoneList() {
    // Refilling never runs the list's selection action.
    refreshing_ = true;
    zones_->refresh();
    const auto selected = editor_.selectedZone();
    auto* selection = list_->selectionModel();
    if (selected && *selected < size_t(zones_->rowCount())) {
        const QModelIndex row = zones_->index(int(*selected));
        if (!selection->isRowSelected(row.row(), {}) || selection->currentIndex() != row)
            selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    } else if (selection->hasSelection()) {
        selection->clearSelection();
    }
    refreshing_ = false;
}

} // namespace qb
