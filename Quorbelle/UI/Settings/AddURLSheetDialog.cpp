#include "Quorbelle/UI/Settings/AddURLSheetDialog.h"

#include "Quorbelle/UI/Styles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qb {

AddURLSheetDialog::AddURLSheetDialog(AppModel& model, AddURLSheet::Done done, Placement placement, QWidget* parent,
                                     std::optional<ProjectItem> editing)
    : QDialog(parent),
      sheet_(model,
             [this, done = std::move(done)](std::optional<ProjectItem> item) {
                 finished_ = true;
                 done(std::move(item));
             },
             std::move(placement), std::move(editing)) {
    setObjectName(QStringLiteral("addURLSheet"));
    setWindowTitle(QString::fromUtf8(sheet_.title()));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(int(AddURLSheet::kWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* title = new QLabel(QString::fromUtf8(sheet_.title()), this);
    title->setFont(styles::font(styles::TextStyle::title2, true));
    column->addWidget(title);

    auto* group = new QGroupBox(this);
    auto* form = new QFormLayout(group);
    address_ = new QLineEdit(group);
    address_->setObjectName(QStringLiteral("address"));
    browser_ = new QComboBox(group);
    browser_->setObjectName(QStringLiteral("browser"));
    profile_ = new QComboBox(group);
    profile_->setObjectName(QStringLiteral("profile"));
    profileLabel_ = new QLabel(QString::fromUtf8(AddURLSheet::kProfileLabel), group);
    form->addRow(QString::fromUtf8(AddURLSheet::kAddressLabel), address_);
    form->addRow(QString::fromUtf8(AddURLSheet::kBrowserLabel), browser_);
    form->addRow(profileLabel_, profile_);
    column->addWidget(group);
    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("reason"));
    reason_->setTextFormat(Qt::PlainText);
    reason_->setWordWrap(true);
    reason_->setFont(styles::font(styles::TextStyle::callout));
    styles::setTextColour(reason_, styles::secondary(this));
    // Room for two lines of reason, kept while none shows, so the buttons never jump.
    reason_->setMinimumHeight(2 * reason_->fontMetrics().lineSpacing());
    QSizePolicy keepRoom = reason_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    reason_->setSizePolicy(keepRoom);
    column->addWidget(reason_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QString::fromUtf8(AddURLSheet::kCancel), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAutoDefault(false);
    add_ = new QPushButton(QString::fromUtf8(sheet_.confirmText()), this);
    add_->setObjectName(QStringLiteral("add"));
    add_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(add_);
    column->addLayout(buttons);

    sheet_.prefill();
    {
        QSignalBlocker blocker(address_);
        address_->setText(styles::plain(sheet_.url()));
    }
    fillBrowsers();
    fillProfiles();
    refresh();

    connect(address_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        sheet_.setURL(typed.toStdString());
        refresh();
    });
    connect(browser_, &QComboBox::activated, this, [this](int index) {
        sheet_.setBrowser(browser_->itemData(index).toString().toStdString());
        fillProfiles();
        refresh();
    });
    connect(profile_, &QComboBox::activated, this, [this](int index) {
        sheet_.setProfile(profile_->itemData(index).toString().toStdString());
    });
    connect(cancel_, &QPushButton::clicked, this, &AddURLSheetDialog::reject);
    connect(add_, &QPushButton::clicked, this, [this] {
        if (sheet_.canAdd()) sheet_.add();
    });
}

// Showing a dialog focuses its field as if by Tab, which selects the whole text: the
// address is typed after the scheme it starts with, not over it.
void AddURLSheetDialog::open() {
    address_->setFocus(Qt::OtherFocusReason);
    QDialog::open();
    address_->deselect();
    address_->end(false);
}

void AddURLSheetDialog::reject() {
    if (!finished_) sheet_.cancel();
    QDialog::reject();
}

void AddURLSheetDialog::fillBrowsers() {
    QSignalBlocker blocker(browser_);
    browser_->clear();
    for (const auto& b : sheet_.browsers()) {
        browser_->addItem(styles::plain(b.name), styles::plain(b.id));
        if (b.id == sheet_.browser()) browser_->setCurrentIndex(browser_->count() - 1);
    }
}

void AddURLSheetDialog::fillProfiles() {
    QSignalBlocker blocker(profile_);
    profile_->clear();
    const auto options = sheet_.profileOptions();
    for (const auto& o : options) {
        profile_->addItem(styles::plain(o.label), styles::plain(o.value));
        if (o.value == sheet_.profile()) profile_->setCurrentIndex(profile_->count() - 1);
    }
    profile_->setVisible(!options.empty());
    profileLabel_->setVisible(!options.empty());
}

void AddURLSheetDialog::refresh() {
    add_->setEnabled(sheet_.canAdd());
    const std::string reason = sheet_.reason();
    reason_->setText(styles::plain(reason));
    reason_->setVisible(!reason.empty());
}

} // namespace qb
