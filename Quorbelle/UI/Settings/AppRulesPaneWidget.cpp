#include "Quorbelle/UI/Settings/AppRulesPaneWidget.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/AddRuleSheetDialog.h"
#include "Quorbelle/UI/Settings/AppIconView.h"
#include "Quorbelle/UI/Settings/MiniZoneView.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/SwitchButton.h"
#include "Quorbelle/UI/Symbols.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace qb {

namespace {


QLabel* plainLabel(QWidget* parent, styles::TextStyle style) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // names of applications and monitors
    label->setFont(styles::font(style));
    return label;
}

} // namespace

RuleRowView::RuleRowView(const RuleRow& row, AppModel& model, QWidget* parent) : QWidget(parent), row_(row) {
    setObjectName(QStringLiteral("ruleRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(int(RuleRow::kSpacing));

    icon_ = new AppIconView(model.services().applications, row.rule().bundleID, this);
    icon_->setFixedSize(int(RuleRow::kIconSide), int(RuleRow::kIconSide));
    layout->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Long application and monitor names are cut with "…", whole on hover, so that the
    // row's controls keep their place.
    name_ = new ElidingLabel(QString(), this);
    name_->setFont(styles::font(styles::TextStyle::body));
    QFont medium = name_->font();
    medium.setWeight(QFont::Medium);
    name_->setFont(medium);
    texts->addWidget(name_);
    auto* where = new QHBoxLayout;
    where->setSpacing(6);
    destination_ = new ElidingLabel(QString(), this);
    destination_->setFont(styles::font(styles::TextStyle::callout));
    styles::setTextColour(destination_, styles::secondary(destination_));
    notConnected_ = plainLabel(this, styles::TextStyle::caption);
    styles::setTextColour(notConnected_, styles::orange());
    notConnected_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    where->addWidget(destination_, 0, Qt::AlignVCenter);
    where->addWidget(notConnected_, 0, Qt::AlignVCenter);
    where->addStretch(1);
    texts->addLayout(where);
    layout->addLayout(texts, 1);

    miniZone_ = new MiniZoneView(row.miniZone(), this);
    miniZone_->setFixedSize(int(RuleRow::kMiniZoneSize.width), int(RuleRow::kMiniZoneSize.height));
    layout->addWidget(miniZone_, 0, Qt::AlignVCenter);

    atLaunch_ = new QCheckBox(QString::fromUtf8(RuleRow::kAtLaunch), this);
    atLaunch_->setToolTip(QString::fromUtf8(RuleRow::kAtLaunchHelp));
    layout->addWidget(atLaunch_, 0, Qt::AlignVCenter);

    // A switch, not a second check box, with its name shown before it.
    switchLabel_ = plainLabel(this, styles::TextStyle::body);
    switchLabel_->setObjectName(QStringLiteral("ruleSwitchLabel"));
    switchLabel_->setText(QString::fromUtf8(RuleRow::kSwitchLabel));
    switch_ = new SwitchButton(QString::fromUtf8(RuleRow::kSwitchHelp), this);
    switch_->setObjectName(QStringLiteral("ruleSwitch"));
    switch_->setToolTip(QString::fromUtf8(RuleRow::kSwitchHelp));
    switchLabel_->setBuddy(switch_);
    auto* named = new QHBoxLayout;
    named->setSpacing(6);
    named->addWidget(switchLabel_, 0, Qt::AlignVCenter);
    named->addWidget(switch_, 0, Qt::AlignVCenter);
    layout->addLayout(named);

    delete_ = new QToolButton(this);
    delete_->setAutoRaise(true);
    delete_->setIcon(symbols::icon(RuleRow::kDeleteSymbol, styles::destructive()));
    delete_->setToolTip(QString::fromUtf8(RuleRow::kDeleteHelp));
    layout->addWidget(delete_, 0, Qt::AlignVCenter);

    setGraphicsEffect(new QGraphicsOpacityEffect(this));

    // Each control acts on the rule value the row shows; the model's notification then
    // brings the stored rule back into the row.
    connect(atLaunch_, &QCheckBox::toggled, this, [this](bool on) { row_.setOnLaunch(on); });
    connect(switch_, &QCheckBox::toggled, this, [this](bool on) { row_.setEnabled(on); });
    setRow(row, true);
}

void RuleRowView::deleteWith(AppRulesPane& pane) {
    connect(delete_, &QToolButton::clicked, this, [this, &pane] { pane.deleteRule(row_); });
}

void RuleRowView::setRow(const RuleRow& row) { setRow(row, false); }

void RuleRowView::setRow(const RuleRow& row, bool first) {
    // A change of one rule refreshes every row: the others, unchanged, keep what they show.
    const bool connected = !row.notConnected();
    std::string destination = row.destination();
    if (!first && row.rule() == row_.rule() && connected == connected_ && destination == shownDestination_) return;
    connected_ = connected;
    shownDestination_ = std::move(destination);
    row_ = row;
    name_->setFullText(styles::plain(row.appName()));
    destination_->setFullText(styles::plain(shownDestination_));
    const auto notConnected = row.notConnected();
    notConnected_->setText(styles::plain(notConnected.value_or("")));
    notConnected_->setVisible(bool(notConnected));
    icon_->setBundleID(row.rule().bundleID);
    miniZone_->setZone(row.miniZone());
    {
        QSignalBlocker a(atLaunch_), b(switch_);
        atLaunch_->setChecked(row.atLaunch());
        switch_->setChecked(row.isEnabled());
    }
    auto* effect = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    effect->setOpacity(row.opacity());
    effect->setEnabled(row.opacity() < 1.0);
}

double RuleRowView::opacity() const {
    auto* effect = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    return effect->isEnabled() ? effect->opacity() : 1.0;
}

AppRulesPaneWidget::AppRulesPaneWidget(AppModel& model, QWidget* parent) : QWidget(parent), pane_(model) {
    QVBoxLayout* form = makePaneForm(this, AppRulesPane::kTitle);
    QWidget* content = form->parentWidget();

    rulesBox_ = new QGroupBox(QString::fromUtf8(AppRulesPane::kHeader), content);
    rowsLayout_ = new QVBoxLayout(rulesBox_);
    empty_ = new QLabel(rulesBox_);
    empty_->setObjectName(QStringLiteral("noRules"));
    empty_->setTextFormat(Qt::RichText);
    empty_->setWordWrap(true);
    empty_->setText(styles::boldSpans(AppRulesPane::kEmpty));
    styles::setTextColour(empty_, styles::secondary(empty_));
    rowsLayout_->addWidget(empty_);
    form->addWidget(rulesBox_);

    undoNotice_ = new QWidget(content);
    undoNotice_->setObjectName(QStringLiteral("ruleUndoNotice"));
    auto* undoLayout = new QHBoxLayout(undoNotice_);
    undoLayout->setContentsMargins(0, 0, 0, 0);
    undoText_ = new ElidingLabel(QString(), undoNotice_);
    undo_ = new QPushButton(QString::fromUtf8(AppRulesPane::kUndo), undoNotice_);
    undo_->setToolTip(QString::fromUtf8(AppRulesPane::kUndoHelp));
    undoLayout->addWidget(undoText_, 1);
    undoLayout->addWidget(undo_);
    // Above the rules, where it shows without scrolling a long list.
    form->insertWidget(form->indexOf(rulesBox_), undoNotice_);
    connect(undo_, &QPushButton::clicked, this, [this] { pane_.undoDelete(); });

    footer_ = new QLabel(QString::fromStdString(pane_.footer()), content);
    footer_->setWordWrap(true);
    footer_->setFont(styles::font(styles::TextStyle::caption));
    styles::setTextColour(footer_, styles::secondary(footer_));
    form->addWidget(footer_);

    auto* addBox = new QGroupBox(content);
    auto* addLayout = new QVBoxLayout(addBox);
    add_ = new QPushButton(QString::fromUtf8(AppRulesPane::kAddRule), addBox);
    addLayout->addWidget(add_, 0, Qt::AlignLeft);
    form->addWidget(addBox);
    form->addStretch(1);

    connect(add_, &QPushButton::clicked, this, [this] { openSheet(); });
    token_ = model.changed.subscribe([this] { refresh(); });
    refresh();
}

AppRulesPaneWidget::~AppRulesPaneWidget() {
    token_ = {};
    delete sheet_.data();
}

void AppRulesPaneWidget::keyPressEvent(QKeyEvent* event) {
    // ⌃Z from anywhere in the pane that does not take it itself.
    if (event->matches(QKeySequence::Undo) && pane_.undoNotice()) {
        pane_.undoDelete();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppRulesPaneWidget::openSheet() {
    if (sheet_) {  // one sheet at a time: the open one comes to the front
        sheet_->raise();
        sheet_->activateWindow();
        return;
    }
    pane_.beginAdding();
    sheet_ = new AddRuleSheetDialog(pane_.model(), window());
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet_, &QDialog::finished, this, [this] { pane_.doneAdding(); });
    sheet_->open();
}

void AppRulesPaneWidget::refresh() {
    const auto rows = pane_.rows();
    empty_->setVisible(bool(pane_.emptyText()));
    const auto notice = pane_.undoNotice();
    undoText_->setFullText(styles::plain(notice.value_or("")));
    undoNotice_->setVisible(bool(notice));

    // Each rule keeps its row widget: a change of one rule touches one row, and the list
    // neither flickers nor loses its scroll position.
    std::map<std::string, RuleRowView*> kept;
    for (RuleRowView* view : rows_) kept[view->row().rule().id.text] = view;
    std::vector<RuleRowView*> next;
    next.reserve(rows.size());
    for (const RuleRow& row : rows) {
        auto it = kept.find(row.rule().id.text);
        if (it != kept.end()) {
            it->second->setRow(row);
            next.push_back(it->second);
            kept.erase(it);
        } else {
            auto* view = new RuleRowView(row, pane_.model(), rulesBox_);
            view->deleteWith(pane_);
            next.push_back(view);
        }
    }
    // A row may be the sender of the change (its delete button): it goes once its signal
    // has returned.
    for (auto& [id, view] : kept) {
        rowsLayout_->removeWidget(view);
        view->hide();
        view->deleteLater();
    }
    if (next != rows_) {
        // Moving a widget within the layout keeps it, and whatever in it has the focus.
        for (RuleRowView* view : next) rowsLayout_->removeWidget(view);
        int at = rowsLayout_->indexOf(empty_) + 1;
        for (RuleRowView* view : next) rowsLayout_->insertWidget(at++, view);
        rows_ = std::move(next);
    }
}

} // namespace qb
