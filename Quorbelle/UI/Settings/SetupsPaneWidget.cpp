#include "Quorbelle/UI/Settings/SetupsPaneWidget.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/PaneCaption.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Settings/ElidingLabel.h"
#include "Quorbelle/UI/Settings/NameField.h"
#include "Quorbelle/UI/Settings/NamePicker.h"
#include "Quorbelle/UI/Settings/WheelGuard.h"
#include "Quorbelle/UI/Styles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qb {

namespace {

} // namespace

SetupsPaneWidget::SetupsPaneWidget(AppModel& model, QWidget* parent) : QWidget(parent), pane_(model) {
    form_ = makePaneForm(this, SetupsPane::kTitle);
    QWidget* content = form_->parentWidget();
    auto* intro = new QGroupBox(content);
    auto* introLayout = new QVBoxLayout(intro);
    QLabel* introText = makePaneCaption({}, intro, styles::TextStyle::body);
    introText->setText(QString::fromUtf8(SetupsPane::kIntro));
    introLayout->addWidget(introText);
    form_->addWidget(intro);
    firstSection_ = form_->count();
    form_->addStretch(1);
    token_ = model.changed.subscribe([this] { refresh(); });
    refresh();
}

const SetupsPaneWidget::SectionWidgets* SetupsPaneWidget::sectionOf(const std::string& key) const {
    auto it = sections_.find(key);
    return it == sections_.end() ? nullptr : &it->second;
}

void SetupsPaneWidget::refresh(bool changed) {
    const auto sections = pane_.sections();
    std::vector<std::string> keys;
    for (const auto& s : sections) keys.push_back(s.key);
    // Sections of setups no longer known go; their widgets may be the sender of the signal
    // that led here, so they are deleted later.
    for (auto it = sections_.begin(); it != sections_.end();) {
        if (std::find(keys.begin(), keys.end(), it->first) == keys.end()) {
            form_->removeWidget(it->second.section);
            it->second.section->hide();
            it->second.section->deleteLater();
            it = sections_.erase(it);
        } else {
            ++it;
        }
    }
    size_t built = 0;
    std::vector<std::string> made;
    for (const auto& s : sections)
        if (!sections_.count(s.key) && built < kSectionsPerTurn) {
            sections_.emplace(s.key, makeSection(s.key));
            made.push_back(s.key);
            ++built;
        }
    if (sections_.size() < sections.size() && !moreQueued_) {
        moreQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            moreQueued_ = false;
            refresh(false);
        });
    }
    std::vector<std::string> shown;
    for (const auto& key : keys)
        if (sections_.count(key)) shown.push_back(key);
    if (shown != order_) {
        // Only a section out of its place moves: one taken out and put back is measured and
        // laid out anew, which for a hundred is what a batch of a long list would cost. Moving
        // a widget within the layout keeps it, and whatever in it has the focus.
        int at = firstSection_;
        for (const auto& key : shown) {
            QWidget* section = sections_[key].section;
            QLayoutItem* there = form_->itemAt(at);
            if (!there || there->widget() != section) {
                if (form_->indexOf(section) >= 0) form_->removeWidget(section);
                form_->insertWidget(at, section);
            }
            ++at;
        }
        order_ = shown;
    }
    // A batch of a long list fills in only its new sections: the others show the model as
    // it is, or a change since would have refreshed them all.
    for (const auto& s : sections)
        if (auto it = sections_.find(s.key);
            it != sections_.end() && (changed || std::find(made.begin(), made.end(), s.key) != made.end()))
            showSection(it->second, s);
}

SetupsPaneWidget::SectionWidgets SetupsPaneWidget::makeSection(const std::string& key) {
    SectionWidgets w;
    QWidget* content = form_->parentWidget();
    w.section = new QWidget(content);
    w.section->setObjectName(QStringLiteral("setupSection"));
    auto* column = new QVBoxLayout(w.section);
    column->setContentsMargins(0, 8, 0, 0);

    auto* headerRow = new QHBoxLayout;
    w.header = new ElidingLabel(QString(), w.section);
    w.header->setFont(styles::font(styles::TextStyle::headline));
    w.badge = new QLabel(QString::fromUtf8(SetupsPane::kConnectedBadge), w.section);
    w.badge->setTextFormat(Qt::PlainText);
    QFont badgeFont = styles::font(styles::TextStyle::caption, true);
    badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.9);
    w.badge->setFont(badgeFont);
    // A white caption on a green capsule, the green dark enough for the white to read.
    const int radius = (QFontMetrics(badgeFont).height() + 2) / 2;
    w.badge->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: %1; "
                                          "border-radius: %2px; padding: 1px 6px; }")
                               .arg(styles::readableOn(QColor(52, 199, 89), Qt::white).name())
                               .arg(radius));
    // The name yields its width to the badge.
    w.badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    headerRow->addWidget(w.header);
    headerRow->addWidget(w.badge);
    headerRow->addStretch(1);
    column->addLayout(headerRow);

    auto* box = new QGroupBox(w.section);
    auto* rows = new QFormLayout(box);
    w.name = new NameField(box);
    w.name->setObjectName(QStringLiteral("setupName"));
    rows->addRow(QString::fromUtf8(SetupsPane::kNameLabel), w.name);
    w.policy = new WheelGuarded<QComboBox>(box);
    for (const auto& option : SetupsPane::policyOptions())
        w.policy->addItem(styles::plain(option.title), static_cast<int>(option.policy));
    rows->addRow(QString::fromUtf8(SetupsPane::kPolicyLabel), w.policy);
    w.note = new QLabel(QString::fromUtf8(SetupsPane::kNoLayoutNote), box);
    w.note->setFont(styles::font(styles::TextStyle::caption));
    styles::setTextColour(w.note, styles::orange());
    rows->addRow(w.note);
    w.project = new NamePicker(box);
    rows->addRow(QString::fromUtf8(SetupsPane::kProjectLabel), w.project);
    w.savedLayout = makePaneCaption({}, box, styles::TextStyle::body);
    w.savedLayout->setWordWrap(false);
    rows->addRow(QString::fromUtf8(SetupsPane::kSavedLayoutLabel), w.savedLayout);
    auto* buttons = new QHBoxLayout;
    w.save = new QPushButton(QString::fromUtf8(SetupsPane::kSaveLayout), box);
    w.apply = new QPushButton(QString::fromUtf8(SetupsPane::kApplyNow), box);
    w.reset = new QPushButton(QString::fromUtf8(SetupsPane::kReset), box);
    styles::setTextColour(w.reset, styles::destructive(), QPalette::ButtonText);
    buttons->addWidget(w.save);
    buttons->addWidget(w.apply);
    buttons->addStretch(1);
    buttons->addWidget(w.reset);
    rows->addRow(buttons);
    column->addWidget(box);

    w.footer = makePaneCaption({}, w.section);
    column->addWidget(w.footer);

    connect(w.name, &QLineEdit::textEdited, this,
            [this, key](const QString& typed) { pane_.rename(key, typed.toStdString()); });
    QComboBox* policy = w.policy;
    connect(policy, &QComboBox::activated, this, [this, key, policy](int index) {
        pane_.setPolicy(key, static_cast<ConnectPolicy>(policy->itemData(index).toInt()));
    });
    QComboBox* project = w.project;
    connect(project, &QComboBox::activated, this, [this, key, project](int index) {
        // The options are read again: the one chosen stands for its project by identifier.
        const QVariant id = project->itemData(index);
        pane_.setProject(key, id.isValid() ? UUID::parse(id.toString().toStdString()) : std::nullopt);
    });
    connect(w.save, &QPushButton::clicked, this, [this] { pane_.saveCurrentLayout(); });
    connect(w.apply, &QPushButton::clicked, this, [this] { pane_.applyNow(); });
    connect(w.reset, &QPushButton::clicked, this, [this, key] { pane_.reset(key); });
    return w;
}

void SetupsPaneWidget::showSection(SectionWidgets& w, const SetupsPane::Section& s) {
    w.header->setFullText(styles::plain(s.header));
    w.badge->setVisible(s.connected);
    w.footer->setVisible(s.footer.has_value());
    setIfChanged(w.footer, s.footer.value_or(""));
    {
        // The field keeps a text that means the stored name: setting it again would move the
        // cursor, and spaces typed before a name would vanish as they are typed.
        QSignalBlocker blocker(w.name);
        if (SetupsPane::nameOf(w.name->text().toStdString()).value_or("") != s.name) w.name->setName(styles::plain(s.name));
        w.name->setPlaceholderText(styles::plain(s.namePlaceholder));
    }
    {
        QSignalBlocker blocker(w.policy);
        w.policy->setCurrentIndex(w.policy->findData(static_cast<int>(s.policy)));
    }
    w.note->setVisible(s.showsNoLayoutNote);
    {
        QSignalBlocker blocker(w.project);
        // Compared with what the picker was filled with, not read back from it: a hundred
        // setups' pickers of a hundred projects each are a change's whole cost otherwise.
        const bool same = w.projectOptions == s.projectOptions;
        if (!same) {
            w.project->clear();
            for (const auto& option : s.projectOptions)
                w.project->addItem(styles::plain(option.title),
                                   option.projectID ? QVariant(styles::plain(option.projectID->text)) : QVariant());
            w.projectOptions = s.projectOptions;
        }
        // A project that no longer exists selects nothing.
        w.project->setCurrentIndex(s.projectSelection ? static_cast<int>(*s.projectSelection) : -1);
        if (!same) w.project->namesChanged();
    }
    setIfChanged(w.savedLayout, s.savedLayout);
    w.save->setEnabled(s.saveEnabled);
    w.save->setToolTip(styles::plain(s.saveHelp));
    w.apply->setEnabled(s.applyEnabled);
    w.reset->setVisible(s.showsReset);
}

} // namespace qb
