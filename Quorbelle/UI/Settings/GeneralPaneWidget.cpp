#include "Quorbelle/UI/Settings/GeneralPaneWidget.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/HighlightSectionWidget.h"
#include "Quorbelle/UI/Settings/PaneCaption.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Settings/TrackSlider.h"
#include "Quorbelle/UI/Settings/WheelGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace qb {

namespace {

QGroupBox* section(QWidget* content, QVBoxLayout* form, const char* header) {
    auto* box = new QGroupBox(styles::plain(header), content);
    form->addWidget(box);
    return box;
}

QCheckBox* toggle(QWidget* parent, const char* label) { return new QCheckBox(styles::plain(label), parent); }

template <class Value>
QComboBox* picker(QWidget* parent, const std::vector<GeneralPane::Option<Value>>& options) {
    auto* combo = new WheelGuarded<QComboBox>(parent);
    for (const auto& o : options) combo->addItem(styles::plain(o.label));
    return combo;
}

template <class Value>
int indexOf(const std::vector<GeneralPane::Option<Value>>& options, Value value) {
    auto it = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.value == value; });
    return it == options.end() ? -1 : int(it - options.begin());
}

void setChecked(QCheckBox* box, bool on) {
    QSignalBlocker blocker(box);
    box->setChecked(on);
}

void setIndex(QComboBox* combo, int index) {
    QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

} // namespace

GeneralPaneWidget::GeneralPaneWidget(AppModel& model, QWidget* parent) : QWidget(parent), pane_(model) {
    QVBoxLayout* form = makePaneForm(this, GeneralPane::kTitle);
    QWidget* content = form->parentWidget();

    {
        auto* box = section(content, form, GeneralPane::kRestoreHeader);
        auto* rows = new QVBoxLayout(box);
        autoRestore_ = toggle(box, GeneralPane::kAutoRestore);
        restoreStatus_ = makePaneCaption("", box, styles::TextStyle::body);
        restoreStatus_->setObjectName(QStringLiteral("restoreStatus"));
        rows->addWidget(autoRestore_);
        rows->addWidget(restoreStatus_);
        connect(autoRestore_, &QCheckBox::toggled, this, [this](bool on) { pane_.setAutoRestore(on); });
    }
    {
        auto* box = section(content, form, GeneralPane::kWorkHeader);
        auto* rows = new QVBoxLayout(box);
        setUp_ = new QPushButton(styles::plain(GeneralPane::kSetUpForMyWork), box);
        setUp_->setAutoDefault(false);
        rows->addWidget(setUp_, 0, Qt::AlignLeft);
        rows->addWidget(makePaneCaption(pane_.state().workCaption, box));
        connect(setUp_, &QPushButton::clicked, this, [this] { pane_.setUpForMyWork(); });
    }
    highlight_ = new HighlightSectionWidget(model.highlight(), model.services().alerts, model.services().uiPreferences,
                                            content);
    form->addWidget(highlight_);
    {
        auto* box = section(content, form, GeneralPane::kSpacesHeader);
        auto* rows = new QVBoxLayout(box);
        spacesEnabled_ = toggle(box, GeneralPane::kSpacesEnabled);
        rows->addWidget(spacesEnabled_);
        rows->addWidget(makePaneCaption(pane_.state().spacesCaption, box));
        connect(spacesEnabled_, &QCheckBox::toggled, this, [this](bool on) { pane_.setSpacesEnabled(on); });
    }
    {
        auto* box = section(content, form, GeneralPane::kMotionHeader);
        auto* rows = new QVBoxLayout(box);
        animateMoves_ = toggle(box, GeneralPane::kAnimateMoves);
        showToasts_ = toggle(box, GeneralPane::kShowToasts);
        motionCaption_ = makePaneCaption("", box);
        motionCaption_->setObjectName(QStringLiteral("motionCaption"));
        rows->addWidget(animateMoves_);
        rows->addWidget(showToasts_);
        rows->addWidget(motionCaption_);
        connect(animateMoves_, &QCheckBox::toggled, this, [this](bool on) { pane_.setAnimateMoves(on); });
        connect(showToasts_, &QCheckBox::toggled, this, [this](bool on) { pane_.setShowToasts(on); });
    }
    {
        auto* box = section(content, form, model.words().keysIn(GeneralPane::kFocusHeader).c_str());
        auto* rows = new QVBoxLayout(box);
        auto* dim = new QHBoxLayout;
        dim->addWidget(new QLabel(styles::plain(GeneralPane::kDimOthers), box));
        auto* focusDim = new TrackSlider(Qt::Horizontal, box);
        focusDim->setSteps(int(GeneralPane::kFocusDimMin * GeneralPane::kFocusDimScale + 0.5),
                           int(GeneralPane::kFocusDimMax * GeneralPane::kFocusDimScale + 0.5));
        focusDim_ = focusDim;
        focusDimText_ = new QLabel(box);
        focusDimText_->setObjectName(QStringLiteral("focusDimText"));
        focusDimText_->setFixedWidth(int(GeneralPane::kPercentWidth));
        focusDimText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dim->addWidget(focusDim_, 1);
        dim->addWidget(focusDimText_);
        rows->addLayout(dim);
        focusCentre_ = toggle(box, GeneralPane::kFocusCentre);
        rows->addWidget(focusCentre_);
        rows->addWidget(makePaneCaption(GeneralPane::kFocusCaption, box));
        connect(focusDim_, &QSlider::valueChanged, this, [this](int value) { pane_.setFocusDimSlider(value); });
        connect(focusCentre_, &QCheckBox::toggled, this, [this](bool on) { pane_.setFocusCentre(on); });
    }
    {
        auto* box = section(content, form, GeneralPane::kDragHeader);
        auto* rows = new QVBoxLayout(box);
        dragSnapEnabled_ = toggle(box, GeneralPane::kDragSnapEnabled);
        rows->addWidget(dragSnapEnabled_);
        auto* keyRow = new QFormLayout;
        dragKey_ = picker(box, GeneralPane::dragKeyOptions(model.words()));
        keyRow->addRow(styles::plain(GeneralPane::kKeyToHold), dragKey_);
        rows->addLayout(keyRow);
        dragCaption_ = makePaneCaption("", box);
        dragCaption_->setObjectName(QStringLiteral("dragCaption"));
        rows->addWidget(dragCaption_);
        connect(dragSnapEnabled_, &QCheckBox::toggled, this, [this](bool on) { pane_.setDragSnapEnabled(on); });
        connect(dragKey_, &QComboBox::activated, this, [this](int index) {
            const auto& options = GeneralPane::dragKeyOptions();
            if (index >= 0 && size_t(index) < options.size()) pane_.setDragKey(options[size_t(index)].value);
        });
    }
    {
        auto* box = section(content, form, GeneralPane::kRadialHeader);
        auto* rows = new QVBoxLayout(box);
        auto* triggerRow = new QFormLayout;
        radialTrigger_ = picker(box, GeneralPane::radialTriggerOptions(model.words()));
        triggerRow->addRow(styles::plain(GeneralPane::kHoldToOpen), radialTrigger_);
        rows->addLayout(triggerRow);
        rows->addWidget(makePaneCaption(model.words().keysIn(GeneralPane::kRadialCaption), box));
        connect(radialTrigger_, &QComboBox::activated, this, [this](int index) {
            const auto options = GeneralPane::radialTriggerOptions(pane_.model().words());
            if (index >= 0 && size_t(index) < options.size()) pane_.setRadialTrigger(options[size_t(index)].value);
        });
    }
    {
        auto* box = section(content, form, GeneralPane::kPermissionHeader);
        auto* rows = new QFormLayout(box);
        accessValue_ = new QLabel(box);
        accessValue_->setObjectName(QStringLiteral("accessValue"));
        rows->addRow(styles::plain(GeneralPane::kAccessibility), accessValue_);
        grantAccess_ = new QPushButton(styles::plain(GeneralPane::kGrantAccess), box);
        grantAccess_->setAutoDefault(false);
        // At its own width under the status, not across the whole box.
        auto* grantRow = new QHBoxLayout;
        grantRow->addWidget(grantAccess_);
        grantRow->addStretch(1);
        rows->addRow(grantRow);
        connect(grantAccess_, &QPushButton::clicked, this, [this] { pane_.grantAccess(); });
        box->setVisible(pane_.state().showsPermission);
    }
    form->addStretch(1);
    token_ = model.changed.subscribe([this] { refresh(); });
    refresh();
}

void GeneralPaneWidget::refresh() {
    const auto s = pane_.state();
    setChecked(autoRestore_, s.autoRestore);
    restoreStatus_->setText(styles::plain(s.restoreStatus));
    setChecked(spacesEnabled_, s.spacesEnabled);
    setChecked(animateMoves_, s.animateMoves);
    setChecked(showToasts_, s.showToasts);
    motionCaption_->setText(styles::plain(s.motionCaption));
    // The slider the user drags is not moved under the pointer by its own change.
    if (focusDim_->value() != s.focusDimSlider) {
        QSignalBlocker blocker(focusDim_);
        focusDim_->setValue(s.focusDimSlider);
    }
    focusDimText_->setText(styles::plain(s.focusDimText));
    setChecked(focusCentre_, s.focusCentre);
    setChecked(dragSnapEnabled_, s.dragSnapEnabled);
    setIndex(dragKey_, indexOf(GeneralPane::dragKeyOptions(), s.dragKey));
    dragKey_->setEnabled(s.dragKeyEnabled);
    dragCaption_->setText(styles::plain(s.dragCaption));
    setIndex(radialTrigger_, indexOf(GeneralPane::radialTriggerOptions(pane_.model().words()), s.radialTrigger));
    accessValue_->setText(styles::plain(s.accessValue));
    grantAccess_->setVisible(s.showsGrantAccess);
}

} // namespace qb
