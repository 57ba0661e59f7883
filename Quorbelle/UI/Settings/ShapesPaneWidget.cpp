#include "Quorbelle/UI/Settings/ShapesPaneWidget.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/AppIconView.h"
#include "Quorbelle/UI/Settings/PaneCaption.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Settings/WheelGuard.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/SymbolView.h"
#include "Quorbelle/UI/Symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qb {

namespace {

void makeSecondary(QLabel* label, styles::TextStyle style) {
    label->setWordWrap(true);
    label->setFont(styles::font(style));
    styles::setTextColour(label, styles::secondary(label));
}

QLabel* plainLabel(QWidget* parent, const std::string& value = {}) {
    auto* label = new QLabel(styles::plain(value), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A group of the form with an optional header and footer; answers the group's column.
QVBoxLayout* addGroup(QVBoxLayout* form, const char* header, const char* footer = nullptr) {
    QWidget* content = form->parentWidget();
    auto* box = new QGroupBox(header ? QString::fromUtf8(header) : QString(), content);
    auto* column = new QVBoxLayout(box);
    form->addWidget(box);
    if (footer) {
        auto* note = new QLabel(QString::fromUtf8(footer), content);
        note->setTextFormat(Qt::PlainText);
        makeSecondary(note, styles::TextStyle::caption);
        form->addWidget(note);
    }
    return column;
}

// A title with its symbol before it.
QWidget* symbolLabel(QWidget* parent, const std::string& symbol, const std::string& title, bool secondary) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* label = plainLabel(row, title);
    if (secondary) {
        makeSecondary(label, styles::TextStyle::body);
        label->setWordWrap(false);
    }
    const QColor colour = secondary ? styles::secondary(label) : styles::primary(label);
    layout->addWidget(new SymbolView(symbol, 16, colour, row));
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

// A fresh container for a list of rows in place of the old one, which is deleted later: one
// of its controls may be the sender of the signal that led here.
QVBoxLayout* replaceRows(QWidget*& rows) {
    if (rows) {
        rows->hide();
        rows->deleteLater();
    }
    rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// A row of the list, starting with the application's icon at the side's size.
QHBoxLayout* addIconRow(QVBoxLayout* column, const std::shared_ptr<ApplicationLocator>& applications,
                        const std::string& bundleID, int side, QWidget*& line) {
    line = new QWidget(column->parentWidget());
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new AppIconView(applications, bundleID, line);
    icon->setFixedSize(side, side);
    layout->addWidget(icon);
    column->addWidget(line);
    return layout;
}

} // namespace

ShapesPaneWidget::ShapesPaneWidget(AppModel& model, QWidget* parent) : QWidget(parent), pane_(model) {
    QVBoxLayout* form = makePaneForm(this, ShapesPane::kTitle);

    // Placing at launch.
    QVBoxLayout* launch = addGroup(form, nullptr);
    placeOnLaunch_ = new QCheckBox(QString::fromUtf8(ShapesPane::kPlaceOnLaunch));
    launch->addWidget(placeOnLaunch_);
    placeFootnote_ = new QLabel(styles::boldSpans(pane_.placeFootnote()));
    placeFootnote_->setTextFormat(Qt::RichText);
    makeSecondary(placeFootnote_, styles::TextStyle::caption);
    launch->addWidget(placeFootnote_);
    connect(placeOnLaunch_, &QCheckBox::toggled, this, [this](bool on) { pane_.setPlaceOnLaunch(on); });

    // Last sizes.
    QVBoxLayout* sizes = addGroup(form, ShapesPane::kLastSizesHeader);
    rememberSizes_ = new QCheckBox(QString::fromUtf8(ShapesPane::kRememberSizes));
    sizes->addWidget(rememberSizes_);
    sizesText_ = plainLabel(nullptr);
    makeSecondary(sizesText_, styles::TextStyle::caption);
    sizes->addWidget(sizesText_);
    reopenWhereLast_ = new QCheckBox(QString::fromUtf8(ShapesPane::kReopenWhereLast));
    sizes->addWidget(reopenWhereLast_);
    forgetSizes_ = new QPushButton(QString::fromUtf8(ShapesPane::kForgetSizes));
    sizes->addWidget(forgetSizes_, 0, Qt::AlignLeft);
    connect(rememberSizes_, &QCheckBox::toggled, this, [this](bool on) { pane_.setRememberSizes(on); });
    connect(reopenWhereLast_, &QCheckBox::toggled, this, [this](bool on) { pane_.setReopenWhereLast(on); });
    connect(forgetSizes_, &QPushButton::clicked, this, [this] { pane_.forgetSizes(); });

    // Widths.
    QVBoxLayout* widths = addGroup(form, ShapesPane::kWidthsHeader, ShapesPane::kWidthsFooter);
    for (const auto& row : pane_.widthRows()) {
        auto* line = new QWidget;
        auto* stack = new QVBoxLayout(line);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto* controls = new QHBoxLayout;
        QWidget* title = symbolLabel(line, row.symbol, row.title, false);
        title->setFixedWidth(120);
        controls->addWidget(title);
        WidthWidgets w{row.shape};
        w.slider = new WheelGuarded<QSlider>(Qt::Horizontal, line);
        w.slider->setRange(int(row.minimum * kSliderScale), int(row.maximum * kSliderScale));
        w.slider->setSingleStep(kSliderScale);
        w.slider->setPageStep(10 * kSliderScale);
        w.slider->setObjectName(QString::fromUtf8(AppShapes::rawValue(row.shape)));
        controls->addWidget(w.slider, 1);
        w.value = plainLabel(line);
        w.value->setFixedWidth(60);
        w.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        controls->addWidget(w.value);
        stack->addLayout(controls);
        w.caption = plainLabel(line);
        makeSecondary(w.caption, styles::TextStyle::caption);
        stack->addWidget(w.caption);
        widths->addWidget(line);
        const AppShape shape = row.shape;
        connect(w.slider, &QSlider::valueChanged, this,
                [this, shape](int position) { pane_.setWidth(shape, double(position) / kSliderScale); });
        widths_.push_back(w);
    }
    widths->addWidget(symbolLabel(nullptr, ShapesPane::kCanvasSymbol, ShapesPane::kCanvasLabel, true));

    // Corrections.
    correctionsLayout_ = addGroup(form, ShapesPane::kCorrectionsHeader);
    noCorrections_ = plainLabel(nullptr, pane_.noCorrections());
    makeSecondary(noCorrections_, styles::TextStyle::body);
    correctionsLayout_->addWidget(noCorrections_);
    resetCorrections_ = new QPushButton(QString::fromUtf8(ShapesPane::kResetCorrections));
    resetCorrections_->setToolTip(QString::fromUtf8(ShapesPane::kResetCorrectionsHelp));
    styles::setTextColour(resetCorrections_, styles::destructive(), QPalette::ButtonText);
    correctionsLayout_->addWidget(resetCorrections_, 0, Qt::AlignLeft);
    connect(resetCorrections_, &QPushButton::clicked, this, [this] { pane_.resetCorrections(); });

    // Open apps.
    appsLayout_ = addGroup(form, ShapesPane::kOpenAppsHeader);

    form->addStretch(1);
    token_ = model.changed.subscribe([this] { refresh(); });
    refresh();
}

void ShapesPaneWidget::refresh() {
    {
        QSignalBlocker blocker(placeOnLaunch_);
        placeOnLaunch_->setChecked(pane_.placeOnLaunch());
    }
    {
        QSignalBlocker a(rememberSizes_), b(reopenWhereLast_);
        rememberSizes_->setChecked(pane_.rememberSizes());
        reopenWhereLast_->setChecked(pane_.reopenWhereLast());
    }
    setIfChanged(sizesText_, pane_.sizesText());
    forgetSizes_->setEnabled(pane_.canForgetSizes());
    for (auto& w : widths_) {
        const auto row = pane_.widthRow(w.shape);
        const int position = int(std::lround(row.value * kSliderScale));
        // The slider keeps a position between whole millimetres while it is dragged there.
        if (std::lround(double(w.slider->value()) / kSliderScale) != std::lround(row.value)) {
            QSignalBlocker blocker(w.slider);
            w.slider->setValue(position);
        }
        setIfChanged(w.value, row.valueText);
        setIfChanged(w.caption, row.caption);
    }
    const auto corrections = pane_.correctionRows();
    if (corrections != shownCorrections_) rebuildCorrections(corrections);
    noCorrections_->setVisible(corrections.empty());
    resetCorrections_->setVisible(!corrections.empty());
    const auto apps = pane_.shapeRows();
    bool sameApps = apps.size() == shownApps_.size();
    for (size_t i = 0; sameApps && i < apps.size(); ++i)
        sameApps = apps[i].app.pid == shownApps_[i].app.pid && apps[i].bundleID == shownApps_[i].bundleID &&
                   apps[i].name == shownApps_[i].name;
    if (!sameApps) rebuildApps(apps);
    for (size_t i = 0; i < apps.size(); ++i) {
        const auto& w = appWidgets_[i];
        w.builtIn->setVisible(apps[i].builtIn);
        QSignalBlocker blocker(w.picker);
        const auto items = ShapesPane::pickerItems();
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].shape == apps[i].shape) w.picker->setCurrentIndex(int(k));
    }
    shownApps_ = apps;
}

void ShapesPaneWidget::rebuildCorrections(const std::vector<ShapesPane::CorrectionRow>& rows) {
    correctionWidgets_.clear();
    QVBoxLayout* column = replaceRows(correctionRows_);
    auto applications = pane_.model().services().applications;
    for (const auto& row : rows) {
        QWidget* line = nullptr;
        QHBoxLayout* layout = addIconRow(column, applications, row.entry.bundleID, 20, line);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        CorrectionWidgets w;
        w.title = plainLabel(line, row.title);
        w.subtitle = plainLabel(line, row.subtitle);
        makeSecondary(w.subtitle, styles::TextStyle::caption);
        texts->addWidget(w.title);
        texts->addWidget(w.subtitle);
        // The texts take the row's width: a wrapping caption squeezed to its hint breaks
        // early with room to spare.
        layout->addLayout(texts, 1);
        w.forget = new QToolButton(line);
        w.forget->setAutoRaise(true);
        w.forget->setIcon(symbols::icon(ShapesPane::kForgetCorrectionSymbol, styles::secondary(line)));
        w.forget->setToolTip(QString::fromUtf8(ShapesPane::kForgetCorrectionHelp));
        layout->addWidget(w.forget);
        const CorrectionStore::Entry entry = row.entry;
        connect(w.forget, &QToolButton::clicked, this, [this, entry] { pane_.forgetCorrection(entry); });
        correctionWidgets_.push_back(w);
    }
    // After the empty text, before "Reset to Template".
    correctionsLayout_->insertWidget(1, correctionRows_);
    shownCorrections_ = rows;
}

void ShapesPaneWidget::rebuildApps(const std::vector<ShapesPane::ShapeRow>& rows) {
    appWidgets_.clear();
    QVBoxLayout* column = replaceRows(appRows_);
    auto applications = pane_.model().services().applications;
    for (const auto& row : rows) {
        QWidget* line = nullptr;
        QHBoxLayout* layout = addIconRow(column, applications, row.bundleID, 22, line);
        AppWidgets w;
        w.name = plainLabel(line, row.name);
        layout->addWidget(w.name);
        w.builtIn = plainLabel(line, ShapesPane::kBuiltInTag);
        makeSecondary(w.builtIn, styles::TextStyle::caption);
        w.builtIn->setWordWrap(false);
        layout->addWidget(w.builtIn);
        layout->addStretch(1);
        w.picker = new WheelGuarded<QComboBox>(line);
        w.picker->setFixedWidth(130);
        for (const auto& item : ShapesPane::pickerItems()) w.picker->addItem(styles::plain(item.title));
        layout->addWidget(w.picker);
        const ShapesPane::ShapeRow shown = row;
        connect(w.picker, &QComboBox::activated, this, [this, shown](int index) {
            const auto items = ShapesPane::pickerItems();
            if (index >= 0 && size_t(index) < items.size()) pane_.setShape(shown, items[size_t(index)].shape);
        });
        appWidgets_.push_back(w);
    }
    appsLayout_->addWidget(appRows_);
}

} // namespace qb
