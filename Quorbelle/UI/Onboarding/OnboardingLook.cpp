#include "Quorbelle/UI/Onboarding/OnboardingLook.h"

#include "Quorbelle/UI/Styles.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace qb::onboardinglook {

QFont font(double pointSize, QFont::Weight weight) {
    QFont f = QApplication::font();
    // The windows are laid out in points of 1 pixel each, so the text is sized the same way
    // whatever the screen's dots per inch.
    f.setPixelSize(int(std::lround(pointSize)));
    f.setWeight(weight);
    return f;
}

QColor primary() { return styles::primary(nullptr); }
QColor secondary() { return styles::secondary(nullptr); }
QColor tertiary() { return styles::secondary(nullptr, 0.6); }
QColor quaternary() { return styles::quaternary(nullptr); }
QColor accent() { return styles::accent(nullptr); }

QLabel* label(const std::string& text, const QFont& font, const QColor& colour, bool wraps, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    styles::setTextColour(l, colour);
    l->setWordWrap(wraps);
    setText(l, text);
    return l;
}

void setText(QLabel* label, const std::string& text) {
    QString q = QString::fromStdString(text);
    if (label->text() != q) label->setText(q);
}

NumberBadge::NumberBadge(int number, QColor fill, QColor text, QFont font, QWidget* parent)
    : QWidget(parent), number_(number), fill_(fill), text_(text), font_(font) {
    setFixedSize(20, 20);
}

void NumberBadge::setNumber(int number) {
    if (number == number_) return;
    number_ = number;
    update();
}

void NumberBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawEllipse(QRectF(rect()));
    p.setPen(text_);
    p.setFont(font_);
    p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

} // namespace qb::onboardinglook
