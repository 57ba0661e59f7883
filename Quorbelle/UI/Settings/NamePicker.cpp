#include "Quorbelle/UI/Settings/NamePicker.h"

#include "Quorbelle/UI/Styles.h"

#include <QHelpEvent>
#include <QLayout>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace qb {

NamePicker::NamePicker(QWidget* parent) : WheelGuarded<QComboBox>(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { updateToolTip(); });
}

QSize NamePicker::sizeHint() const {
    QSize hint = QComboBox::sizeHint();
    hint.setWidth(std::min(hint.width(), kMaximumHintWidth));
    return hint;
}

QSize NamePicker::minimumSizeHint() const {
    QSize hint = QComboBox::minimumSizeHint();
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
