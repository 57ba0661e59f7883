#include "Quorbelle/UI/Settings/ShortcutsPaneWidget.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Settings/RecorderView.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace qb {

ShortcutsPaneWidget::ShortcutsPaneWidget(AppModel& model, QWidget* parent) : QWidget(parent), pane_(model) {
    QVBoxLayout* form = makePaneForm(this, ShortcutsPane::kTitle);
    QWidget* content = form->parentWidget();

    warningBox_ = new QGroupBox(content);
    auto* warningLayout = new QHBoxLayout(warningBox_);
    auto* symbol = warningSymbol_ = new QLabel(warningBox_);
    const int symbolSize = QFontMetrics(font()).height();
    symbol->setPixmap(symbols::icon(ShortcutsPane::kWarningSymbol, styles::orange()).pixmap(symbolSize, symbolSize));
    symbol->setAlignment(Qt::AlignTop);
    warningLayout->addWidget(symbol);
    warning_ = new QLabel(warningBox_);
    warning_->setWordWrap(true);
    warning_->setTextFormat(Qt::PlainText);
    styles::setTextColour(warning_, styles::readableOn(styles::orange(), warningBox_->palette().color(QPalette::Window)));
    warningLayout->addWidget(warning_, 1);
    form->addWidget(warningBox_);

    std::vector<QLabel*> titles;
    for (const std::string& group : ShortcutsPane::groupTitles()) {
        auto* box = new QGroupBox(QString::fromStdString(group), content);
        auto* rows = new QFormLayout(box);
        for (ShortcutAction action : ShortcutsPane::actionsInGroup(group)) {
            recorders_.push_back(std::make_unique<ShortcutRecorder>(action, model));
            ShortcutRecorder* r = recorders_.back().get();
            auto* row = new RecorderView(model,
                                         {&r->core(), [r] { return r->labelText(); },
                                          [r] { return r->showsRemove(); }, [r] { r->remove(); }},
                                         box);
            rows_.push_back(row);
            recorderTokens_.push_back(r->core().changed.subscribe([this] { alignLabels(); }));
            auto* title = new QLabel(QString::fromStdString(shortcutaction::title(action)), box);
            titles.push_back(title);
            rows->addRow(title, row);
        }
        form->addWidget(box);
    }

    // Each section lays out its own form: one title width for all of them puts every
    // recorder at the same x.
    int widest = 0;
    for (QLabel* title : titles) widest = std::max(widest, title->sizeHint().width());
    for (QLabel* title : titles) title->setMinimumWidth(widest);

    auto* resetBox = new QGroupBox(content);
    auto* resetLayout = new QVBoxLayout(resetBox);
    reset_ = new QPushButton(QString::fromUtf8(ShortcutsPane::kReset), resetBox);
    connect(reset_, &QPushButton::clicked, this, [this] { pane_.resetAll(); });
    resetLayout->addWidget(reset_, 0, Qt::AlignLeft);
    auto* footer = new QLabel(QString::fromStdString(pane_.footer()), content);
    footer->setWordWrap(true);
    footer->setFont(styles::font(styles::TextStyle::caption));
    form->addWidget(resetBox);
    form->addWidget(footer);
    form->addStretch(1);
    token_ = model.changed.subscribe([this] { refresh(); });
    refresh();
}

// The rows go first (each stops its recorder), then the recorders.
ShortcutsPaneWidget::~ShortcutsPaneWidget() {
    recorderTokens_.clear();
    for (auto* row : rows_) delete row;
    rows_.clear();
}

RecorderView* ShortcutsPaneWidget::rowOf(ShortcutAction action) const {
    for (size_t i = 0; i < recorders_.size(); ++i)
        if (recorders_[i]->action() == action) return rows_[i];
    return nullptr;
}

ShortcutRecorder& ShortcutsPaneWidget::recorderOf(ShortcutAction action) const {
    auto it = std::find_if(recorders_.begin(), recorders_.end(), [&](auto& r) { return r->action() == action; });
    return **it;
}

void ShortcutsPaneWidget::refresh() {
    const auto text = pane_.conflictRow();
    QSignalBlocker blocker(warning_);
    warning_->setText(QString::fromStdString(text.value_or("")));
    warningBox_->setVisible(bool(text));
    alignLabels();
}

void ShortcutsPaneWidget::alignLabels() {
    int widest = int(RecorderCore::kMinimumLabelWidth);
    for (RecorderView* row : rows_) widest = std::max(widest, row->labelButton()->sizeHint().width());
    for (RecorderView* row : rows_) row->labelButton()->setMinimumWidth(widest);
}

} // namespace qb
