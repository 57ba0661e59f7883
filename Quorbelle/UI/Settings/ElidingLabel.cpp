#include "Quorbelle/UI/Settings/ElidingLabel.h"

#include "Quorbelle/UI/Styles.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

namespace qb {

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateToolTip();
}

QString ElidingLabel::shownText() const {
    const QRect area = contentsRect();
    return fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
}

int ElidingLabel::fullWidth() const {
    const QMargins m = contentsMargins();
    return fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin();
}

QSize ElidingLabel::minimumSizeHint() const {
    // As narrow as an ellipsis: the column decides the width, not the text.
    QSize hint = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    hint.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right());
    return hint;
}

void ElidingLabel::setFullText(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    updateToolTip();
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shownText(),
                          foregroundRole());
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidingLabel::setHoverText(const QString& text) {
    hoverText_ = text;
    updateToolTip();
}

void ElidingLabel::updateToolTip() {
    if (!hoverText_.isEmpty()) setToolTip(styles::plainToolTip(hoverText_));
    else setToolTip(isElided() ? styles::plainToolTip(text()) : QString());
}

} // namespace qb
