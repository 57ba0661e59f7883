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
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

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
    connect(delete_, &QToolButton::clicked, this, [this] { row_.deleteRule(); });
    setRow(row);
}

void RuleRowView::setRow(const RuleRow& row) {
    row_ = row;
    name_->setFullText(styles::plain(row.appName()));
    destination_->setFullText(styles::plain(row.destination()));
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
    bool sameRules = rows.size() == rows_.size();
    for (size_t i = 0; sameRules && i < rows.size(); ++i) sameRules = rows[i].rule().id == rows_[i]->row().rule().id;
    if (sameRules) {
        for (size_t i = 0; i < rows.size(); ++i) rows_[i]->setRow(rows[i]);
        return;
    }
    // A row may be the sender of the change (its delete button): it goes once its signal
    // has returned.
    for (RuleRowView* view : rows_) {
        rowsLayout_->removeWidget(view);
        view->hide();
        view->deleteLater();
    }
    rows_.clear();
    for (const RuleRow& row : rows) {
        auto* view = new RuleRowView(row, pane_.model(), rulesBox_);
        rowsLayout_->addWidget(view);
        rows_.push_back(view);
    }
}

} // namespace qb
