#include "Quorbelle/UI/Settings/AddRuleSheetDialog.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/MiniZoneView.h"
#include "Quorbelle/UI/Styles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qb {

namespace {

QVariant tagOf(int index) { return QVariant(index); }
QVariant tagOf(const std::string& id) { return QVariant(QString::fromStdString(id)); }

// Refills only when the items differ, so that a refresh leaves an unchanged list alone; the
// item whose tag is chosen is selected, none when no item has it.
template <typename Tag>
void fill(QComboBox* picker, const std::vector<AddRuleSheet::Item<Tag>>& items, const Tag& chosen) {
    QSignalBlocker blocker(picker);
    bool same = picker->count() == int(items.size());
    for (int i = 0; same && i < picker->count(); ++i) {
        const auto& item = items[size_t(i)];
        same = picker->itemText(i) == styles::plain(item.text) && picker->itemData(i) == tagOf(item.tag);
    }
    if (!same) {
        picker->clear();
        for (const auto& item : items) picker->addItem(styles::plain(item.text), tagOf(item.tag));
    }
    picker->setCurrentIndex(picker->findData(tagOf(chosen)));
}

} // namespace

AddRuleSheetDialog::AddRuleSheetDialog(AppModel& model, QWidget* parent)
    : QDialog(parent), sheet_(model, [this] { QDialog::done(QDialog::Accepted); }) {
    setObjectName(QStringLiteral("addRuleSheet"));
    setWindowTitle(QString::fromUtf8(AddRuleSheet::kTitle));
    setWindowModality(Qt::WindowModal);
    // A fixed width; the height follows the content as rows come and go.
    auto* outer = new QVBoxLayout(this);
    const int pad = int(AddRuleSheet::kPadding);
    outer->setContentsMargins(pad, pad, pad, pad);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* content = new QWidget(this);
    content->setFixedWidth(int(AddRuleSheet::kWidth - 2 * AddRuleSheet::kPadding));
    outer->addWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(AddRuleSheet::kSpacing));

    auto* title = new QLabel(QString::fromUtf8(AddRuleSheet::kTitle), content);
    title->setFont(styles::font(styles::TextStyle::title2, true));
    layout->addWidget(title);

    // The pickers sit in a grouped box, as in the program's other sheets.
    group_ = new QGroupBox(content);
    group_->setObjectName(QStringLiteral("addRuleGroup"));
    form_ = new QFormLayout(group_);
    apps_ = new QComboBox(content);
    apps_->setObjectName(QStringLiteral("appPicker"));
    monitors_ = new QComboBox(content);
    monitors_->setObjectName(QStringLiteral("monitorPicker"));
    zones_ = new QComboBox(content);
    zones_->setObjectName(QStringLiteral("zonePicker"));
    preview_ = new MiniZoneView({}, content);
    preview_->setObjectName(QStringLiteral("zonePreview"));
    preview_->setFixedHeight(int(AddRuleSheet::kPreviewHeight));
    preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    caption_ = new QLabel(content);
    caption_->setTextFormat(Qt::PlainText);  // the grid's name is the user's
    caption_->setWordWrap(true);
    caption_->setFont(styles::font(styles::TextStyle::caption));
    styles::setTextColour(caption_, styles::secondary(caption_));
    form_->addRow(QString::fromUtf8(AddRuleSheet::kAppLabel), apps_);
    form_->addRow(QString::fromUtf8(AddRuleSheet::kMonitorLabel), monitors_);
    form_->addRow(QString::fromUtf8(AddRuleSheet::kZoneLabel), zones_);
    form_->addRow(preview_);
    form_->addRow(caption_);
    layout->addWidget(group_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QString::fromUtf8(AddRuleSheet::kCancel), content);
    cancel_->setAutoDefault(false);
    add_ = new QPushButton(QString::fromUtf8(AddRuleSheet::kAdd), content);
    add_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(add_);
    layout->addLayout(buttons);

    connect(apps_, &QComboBox::activated, this, [this](int index) {
        sheet_.chooseApp(int32_t(apps_->itemData(index).toInt()));
        refresh();
    });
    connect(monitors_, &QComboBox::activated, this, [this](int index) {
        sheet_.chooseMonitor(monitors_->itemData(index).toString().toStdString());
        refresh();
    });
    connect(zones_, &QComboBox::activated, this, [this](int index) {
        sheet_.chooseZone(zones_->itemData(index).toInt());
        refresh();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { sheet_.cancel(); });
    connect(add_, &QPushButton::clicked, this, [this] { sheet_.add(); });

    sheet_.prefill();
    token_ = model.changed.subscribe([this] { refresh(); });
    refresh();
}

bool AddRuleSheetDialog::showsZoneRow() const { return form_->isRowVisible(zones_); }
bool AddRuleSheetDialog::showsPreview() const { return form_->isRowVisible(preview_); }

void AddRuleSheetDialog::reject() { sheet_.cancel(); }

void AddRuleSheetDialog::refresh() {
    const AddRuleSheet::Body body = sheet_.body();
    fill(apps_, body.apps, sheet_.appPID());
    fill(monitors_, body.monitors, sheet_.monitorID());
    form_->setRowVisible(zones_, bool(body.grid));
    form_->setRowVisible(caption_, bool(body.grid));
    form_->setRowVisible(preview_, bool(body.preview));
    fill(zones_, body.zones, sheet_.zone());
    if (body.preview) preview_->setZone(*body.preview);
    caption_->setText(styles::plain(body.caption));
    add_->setEnabled(body.addEnabled);
}

} // namespace qb
