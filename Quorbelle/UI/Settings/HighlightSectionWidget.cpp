#include "Quorbelle/UI/Settings/HighlightSectionWidget.h"

#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "Quorbelle/UI/Settings/PaneCaption.h"
#include "Quorbelle/UI/Settings/WheelGuard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qb {

namespace {

using Preview = HighlightSection::Preview;

// A labelled row of checkable buttons of which exactly one is on, as one segmented control;
// a click hands the button's value to `choose`.
template <class Value, class Choose>
QHBoxLayout* segmented(QWidget* parent, const char* label, const std::vector<PickerOption<Value>>& options,
                       std::vector<QPushButton*>& buttons, Choose choose) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(label), parent));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (const auto& option : options) {
        auto* b = new QPushButton(styles::plain(option.label), parent);
        b->setCheckable(true);
        b->setAutoDefault(false);
        group->addButton(b);
        segments->addWidget(b, 1);
        buttons.push_back(b);
        QObject::connect(b, &QPushButton::clicked, parent, [choose, value = option.value] { choose(value); });
    }
    row->addLayout(segments, 1);
    return row;
}

void setButtonChecked(QAbstractButton* b, bool on) {
    QSignalBlocker blocker(b);
    b->setChecked(on);
}

// Turns on the segment whose option holds the value; none when no option does (a stored
// line width the row does not offer), which an exclusive group would not allow.
template <class Value>
void checkSegment(const std::vector<QPushButton*>& buttons, const std::vector<PickerOption<Value>>& options,
                  const Value& value) {
    QButtonGroup* group = buttons.empty() ? nullptr : buttons.front()->group();
    if (group) group->setExclusive(false);
    for (size_t i = 0; i < buttons.size(); ++i) setButtonChecked(buttons[i], options[i].value == value);
    if (group) group->setExclusive(true);
}

QIcon swatch(const Color& c) {
    QPixmap pixmap(36, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(toQt(c));
    p.drawRoundedRect(QRectF(0.5, 0.5, 35, 17), 4, 4);
    return QIcon(pixmap);
}

} // namespace

HighlightPreviewView::HighlightPreviewView(HighlightSettings& h, std::shared_ptr<UIPreferences> preferences,
                                           QWidget* parent)
    : QWidget(parent), h_(h), preferences_(std::move(preferences)) {
    setObjectName(QStringLiteral("highlightPreview"));
    setFixedHeight(int(Preview::kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    token_ = h_.v.subscribe([this](const HighlightSettings::Values&) { update(); });
}

void HighlightPreviewView::paintEvent(QPaintEvent*) {
    const bool reduceTransparency = preferences_ && preferences_->reduceTransparency();
    const auto& v = h_.v.get();
    const double scale = devicePixelRatioF();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuietEdge quiet{Preview::kEdgeCornerRadius, false, Preview::kQuietOpacity};
    const GlassEdgeHighlight lit{Preview::kEdgeCornerRadius, Preview::kGlow, Preview::kFill};
    const EdgeDrawing quietDrawing = quiet.drawing(v.linePixels, scale);
    const EdgeDrawing litDrawing = lit.drawing(v, h_.color(), reduceTransparency, scale);
    for (const auto& panel : HighlightSection::previewLayout(width())) {
        const QRectF frame = toQt(panel.frame);
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(frame, Preview::kPanelCornerRadius, Preview::kPanelCornerRadius);
        p.setClipPath(clip);
        QLinearGradient g = panel.light ? QLinearGradient(frame.topLeft(), frame.bottomLeft())
                                        : QLinearGradient(frame.topLeft(), frame.bottomRight());
        g.setColorAt(0, toQt(panel.light ? Preview::kLightFrom : Preview::kDarkFrom));
        g.setColorAt(1, toQt(panel.light ? Preview::kLightTo : Preview::kDarkTo));
        p.fillRect(frame, g);
        glass::paintEdge(p, toQt(panel.quietLeading), Preview::kEdgeCornerRadius, quietDrawing);
        glass::paintEdge(p, toQt(panel.lit), Preview::kEdgeCornerRadius, litDrawing);
        glass::paintEdge(p, toQt(panel.quietTrailing), Preview::kEdgeCornerRadius, quietDrawing);
        p.restore();
    }
}

HighlightSectionWidget::HighlightSectionWidget(HighlightSettings& h, std::shared_ptr<Alerts> alerts,
                                               std::shared_ptr<UIPreferences> preferences, QWidget* parent)
    : QGroupBox(QString::fromUtf8(HighlightSection::kHeader), parent), section_(h, std::move(alerts)) {
    setObjectName(QStringLiteral("highlightSection"));
    auto* column = new QVBoxLayout(this);

    auto* previewRow = new QVBoxLayout;
    previewRow->setContentsMargins(0, int(Preview::kPadding), 0, int(Preview::kPadding));
    preview_ = new HighlightPreviewView(h, std::move(preferences), this);
    previewRow->addWidget(preview_);
    column->addLayout(previewRow);

    column->addLayout(segmented(this, HighlightSection::kStyle, HighlightSection::styleOptions(), styleButtons_,
                                [this](HighlightSection::Style style) { section_.chooseStyle(style); }));

    for (const auto& s : HighlightSection::sliders()) {
        auto* row = new QWidget(this);
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* line = new QHBoxLayout;
        auto* label = new QLabel(styles::plain(s.label), row);
        label->setFixedWidth(int(HighlightSection::kSliderLabelWidth));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* slider = new WheelGuarded<QSlider>(Qt::Horizontal, row);
        slider->setRange(int(std::lround(s.minimum * HighlightSection::kSliderScale)),
                         int(std::lround(s.maximum * HighlightSection::kSliderScale)));
        line->addWidget(label);
        line->addWidget(slider, 1);
        stack->addLayout(line);
        stack->addWidget(makePaneCaption(s.caption, row));
        column->addWidget(row);
        sliders_.push_back(slider);
        sliderRows_.push_back(row);
        connect(slider, &QSlider::valueChanged, this, [this, s](int value) {
            section_.setSlider(s, double(value) / HighlightSection::kSliderScale);
        });
    }
    bloom_ = new QCheckBox(QString::fromUtf8(HighlightSection::kBloom), this);
    column->addWidget(bloom_);
    connect(bloom_, &QCheckBox::toggled, this, [this](bool on) { section_.setBloom(on); });

    column->addLayout(segmented(this, HighlightSection::kLine, HighlightSection::lineOptions(), lineButtons_,
                                [this](int64_t pixels) { section_.setLinePixels(pixels); }));

    useAccent_ = new QCheckBox(QString::fromUtf8(HighlightSection::kUseAccent), this);
    column->addWidget(useAccent_);
    connect(useAccent_, &QCheckBox::toggled, this, [this](bool on) { section_.setUseAccent(on); });

    colourRow_ = new QWidget(this);
    auto* colourLayout = new QHBoxLayout(colourRow_);
    colourLayout->setContentsMargins(0, 0, 0, 0);
    colourLayout->addWidget(new QLabel(QString::fromUtf8(HighlightSection::kColour), colourRow_));
    colourWell_ = new QToolButton(colourRow_);
    colourWell_->setObjectName(QStringLiteral("colourWell"));
    colourWell_->setIconSize(QSize(36, 18));
    colourLayout->addWidget(colourWell_);
    colourLayout->addStretch(1);
    column->addWidget(colourRow_);
    connect(colourWell_, &QToolButton::clicked, this, [this] { section_.pickColour(); });

    reset_ = new QPushButton(QString::fromUtf8(HighlightSection::kReset), this);
    reset_->setAutoDefault(false);
    column->addWidget(reset_, 0, Qt::AlignLeft);
    connect(reset_, &QPushButton::clicked, this, [this] { section_.reset(); });

    column->addWidget(makePaneCaption(HighlightSection::kFooter, this));

    token_ = h.v.subscribe([this](const HighlightSettings::Values&) { refresh(); });
    refresh();
}

void HighlightSectionWidget::refresh() {
    const auto& v = section_.values();
    checkSegment(styleButtons_, HighlightSection::styleOptions(), v.style);
    const bool strengths = section_.showsStrengths();
    for (size_t i = 0; i < sliders_.size(); ++i) {
        const auto& s = HighlightSection::sliders()[i];
        QSignalBlocker blocker(sliders_[i]);
        sliders_[i]->setValue(int(std::lround(v.*s.field * HighlightSection::kSliderScale)));
        sliderRows_[i]->setVisible(strengths);
    }
    setButtonChecked(bloom_, v.bloom);
    bloom_->setVisible(strengths);
    checkSegment(lineButtons_, HighlightSection::lineOptions(), v.linePixels);
    setButtonChecked(useAccent_, v.useAccent);
    colourRow_->setVisible(section_.showsColourWell());
    colourWell_->setIcon(swatch(section_.colour()));
}

} // namespace qb
