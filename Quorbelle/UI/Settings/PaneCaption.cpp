#include "Quorbelle/UI/Settings/PaneCaption.h"

#include <QLabel>

namespace qb {

QLabel* makePaneCaption(const std::string& text, QWidget* parent, styles::TextStyle style) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(styles::font(style));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, styles::secondary(label));
    label->setPalette(palette);
    return label;
}

} // namespace qb
