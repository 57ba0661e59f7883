#include "Quorbelle/UI/Settings/PaneCaption.h"

#include <QLabel>

namespace qb {

QLabel* makePaneCaption(const std::string& text, QWidget* parent, styles::TextStyle style) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(styles::font(style));
    styles::setTextColour(label, styles::secondary(label));
    return label;
}

void setIfChanged(QLabel* label, const std::string& value) {
    const QString text = styles::plain(value);
    if (label->text() != text) label->setText(text);
}

} // namespace qb
