#include "Quorbelle/UI/Settings/RecorderView.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/WrapLayout.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QToolButton>

namespace qb {

QFont RecorderView::recorderFont() {
    // One monospaced face that has every key symbol (⌃⌥⇧⌘, arrows, ⌫ ⌦) at the body's size:
    // the system's fixed font lacks some and draws its arrows small.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(QFontInfo(styles::font(styles::TextStyle::body)).pixelSize());
    return font;
}

RecorderView::RecorderView(AppModel& model, Source source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), label_(new QPushButton(this)), remove_(new QToolButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    column->addLayout(row);
    label_->setObjectName(QStringLiteral("recorderLabel"));
    label_->setFont(recorderFont());
    label_->setMinimumWidth(int(RecorderCore::kMinimumLabelWidth));
    remove_->setObjectName(QStringLiteral("recorderRemove"));
    remove_->setAutoRaise(true);
    remove_->setIcon(symbols::icon(RecorderCore::kRemoveSymbol, styles::secondary(this, 0.6)));
    remove_->setToolTip(QString::fromUtf8(RecorderCore::kRemoveHelp));
    row->addWidget(label_);
    row->addWidget(remove_);
    row->addStretch(1);

    // Under the label: who holds the combination, and the choice.
    conflict_ = new QWidget(this);
    conflict_->setObjectName(QStringLiteral("recorderConflict"));
    // The text over its buttons, which go one under the other in a narrow column.
    auto* conflictRow = new QVBoxLayout(conflict_);
    conflictRow->setContentsMargins(0, 0, 0, 0);
    conflictRow->setSpacing(4);
    auto* choices = new WrapLayout(nullptr, 6, 4);
    conflictText_ = new QLabel(conflict_);
    conflictText_->setTextFormat(Qt::PlainText);  // a project's name is the user's
    conflictText_->setWordWrap(true);
    takeOver_ = new QPushButton(QString::fromUtf8(RecorderCore::kTakeOver), conflict_);
    takeOver_->setObjectName(QStringLiteral("recorderTakeOver"));
    keepOld_ = new QPushButton(QString::fromUtf8(RecorderCore::kKeepOld), conflict_);
    keepOld_->setObjectName(QStringLiteral("recorderKeepOld"));
    conflictRow->addWidget(conflictText_);
    choices->addWidget(takeOver_);
    choices->addWidget(keepOld_);
    conflictRow->addLayout(choices);
    column->addWidget(conflict_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("recorderNote"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setFont(styles::font(styles::TextStyle::caption));
    column->addWidget(note_);
    connect(takeOver_, &QPushButton::clicked, this, [this] { source_.core->takeOver(); });
    connect(keepOld_, &QPushButton::clicked, this, [this] { source_.core->keepOld(); });

    connect(label_, &QPushButton::clicked, this, [this] {
        source_.core->toggle();
        if (source_.core->recording()) label_->setFocus();
    });
    connect(remove_, &QToolButton::clicked, this, [this] { source_.remove(); });
    coreToken_ = source_.core->changed.subscribe([this] { refresh(); });
    modelToken_ = model.changed.subscribe([this] { refresh(); });
    refresh();
}

RecorderView::~RecorderView() { source_.core->stop(); }

void RecorderView::refresh() {
    label_->setText(QString::fromStdString(source_.label()));
    // Tinted with the accent while recording, no tint of its own otherwise.
    QPalette palette = this->palette();
    if (source_.core->recording()) {
        palette.setColor(QPalette::Button, styles::accent(this));
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    label_->setPalette(palette);
    label_->setAutoFillBackground(source_.core->recording());
    remove_->setVisible(source_.showsRemove());
    const RecorderCore& core = *source_.core;
    conflictText_->setText(QString::fromStdString(core.pendingText()));
    takeOver_->setText(QString::fromStdString(core.takeOverText()));
    conflict_->setVisible(core.pending().has_value());
    note_->setText(QString::fromStdString(core.note()));
    note_->setVisible(!core.note().empty());
}

void RecorderView::hideEvent(QHideEvent* event) {
    source_.core->stop();
    QWidget::hideEvent(event);
}

void RecorderView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && source_.core->pending()) {
        source_.core->keepOld();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qb
