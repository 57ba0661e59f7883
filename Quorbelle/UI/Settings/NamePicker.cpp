#include "Quorbelle/UI/Settings/NamePicker.h"

#include "Quorbelle/UI/Styles.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QLayout>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <QtMath>

#include <algorithm>

namespace qb {

namespace {

// The width of a name in the font: the pickers of one pane list the same names, and
// shaping them once for all of them is what lets a pane of a hundred show at once.
int nameWidth(const QFontMetrics& metrics, const QString& fontKey, const QString& name) {
    static QHash<QString, QHash<QString, int>> byFont;  // main thread only, as widgets are
    QHash<QString, int>& widths = byFont[fontKey];
    if (auto it = widths.constFind(name); it != widths.constEnd()) return *it;
    if (widths.size() >= 4096) widths.clear();
    const int width = metrics.boundingRect(name).width();
    widths.insert(name, width);
    return width;
}

} // namespace

NamePicker::NamePicker(QWidget* parent) : WheelGuarded<QComboBox>(parent) {
    // The hint follows the names (sizeHint measures them itself): no size policy of the
    // combo box's, which would build its popup list at once for every picker.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { updateToolTip(); });
    // The model stays the picker's own for its life.
    QAbstractItemModel* names = model();
    connect(names, &QAbstractItemModel::rowsInserted, this, [this] { forgetHint(); });
    connect(names, &QAbstractItemModel::rowsRemoved, this, [this] { forgetHint(); });
    connect(names, &QAbstractItemModel::dataChanged, this, [this] { forgetHint(); });
    connect(names, &QAbstractItemModel::modelReset, this, [this] { forgetHint(); });
}

void NamePicker::forgetHint() {
    hint_ = QSize();
    updateGeometry();
}

void NamePicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) forgetHint();
    QComboBox::changeEvent(event);
}

QSize NamePicker::sizeHint() const {
    if (hint_.isValid()) return hint_;
    // Measured as the combo box measures its contents, up to the widest the hint may be.
    const QFontMetrics fm = fontMetrics();
    const QString fontKey = font().key();
    const int iconWidth = iconSize().width() + 4;
    int widest = count() == 0 ? 7 * fm.horizontalAdvance(QLatin1Char('x')) : 0;
    bool hasIcon = false;
    for (int i = 0; i < count() && widest < kMaximumHintWidth; ++i) {
        const bool icon = !itemIcon(i).isNull();
        hasIcon = hasIcon || icon;
        widest = std::max(widest, nameWidth(fm, fontKey, itemText(i)) + (icon ? iconWidth : 0));
    }
    QSize content(widest, std::max(qCeil(QFontMetricsF(fm).height()), 14) + 2);
    if (hasIcon) content.setHeight(std::max(content.height(), iconSize().height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    hint_ = style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this);
    hint_.setWidth(std::min(hint_.width(), kMaximumHintWidth));
    return hint_;
}

QSize NamePicker::minimumSizeHint() const {
    // The combo box would measure every name again for the same width.
    QSize hint = sizeHint();
    hint.setWidth(std::min(hint.width(), kMinimumWidth));
    return hint;
}

QRect NamePicker::textField() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString NamePicker::shownText() const {
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, textField().width());
}

void NamePicker::namesChanged() {
    for (int i = 0; i < count(); ++i) setItemData(i, styles::plainToolTip(itemText(i).trimmed()), Qt::ToolTipRole);
    updateGeometry();
    updateToolTip();
}

void NamePicker::updateToolTip() {
    setToolTip(shownText() != currentText() ? styles::plainToolTip(currentText().trimmed()) : QString());
}

void NamePicker::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void NamePicker::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    updateToolTip();
}

NameBox::NameBox(const QString& title, QWidget* parent) : QGroupBox(title, parent), full_(title) {}

void NameBox::setFullTitle(const QString& title) {
    if (title == full_) return;
    full_ = title;
    fitTitle();
}

QSize NameBox::minimumSizeHint() const {
    // What the rows need, not what the title would: the title is cut to fit.
    QSize hint = QGroupBox::minimumSizeHint();
    if (layout()) {
        const QMargins m = contentsMargins();
        hint.setWidth(layout()->minimumSize().width() + m.left() + m.right());
    }
    return hint;
}

bool NameBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        if (!label.contains(static_cast<QHelpEvent*>(event)->pos())) {
            event->ignore();
            return true;
        }
    }
    return QGroupBox::event(event);
}

void NameBox::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    fitTitle();
}

void NameBox::fitTitle() {
    // The title's frame and its indent on both sides stay clear.
    const int room = std::max(0, width() - 4 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this));
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, room);
    if (shown != title()) setTitle(shown);
    setToolTip(shown != full_ ? styles::plainToolTip(full_) : QString());
}

} // namespace qb
