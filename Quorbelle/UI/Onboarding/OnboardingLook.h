#pragma once
// What the two onboarding windows share of their look beyond the program's styles: text
// sized in the windows' own points (they have a fixed size), the foreground levels, plain
// text labels and the small numbered circle.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <string>

namespace qb::onboardinglook {

// Point sizes of the platform's named text styles.
inline constexpr double kTitle = 22, kTitle2 = 17, kHeadline = 13, kBody = 13, kCallout = 12, kFootnote = 10,
                        kCaption = 10;

QFont font(double pointSize, QFont::Weight weight = QFont::Normal);
QColor primary();
QColor secondary();
QColor tertiary();
QColor quaternary();
QColor accent();

// A label of plain text (names and texts never run as markup).
QLabel* label(const std::string& text, const QFont& font, const QColor& colour, bool wraps, QWidget* parent = nullptr);
void setText(QLabel* label, const std::string& text);

// A number on a filled circle, 20 × 20 points.
class NumberBadge : public QWidget {
public:
    NumberBadge(int number, QColor fill, QColor text, QFont font, QWidget* parent = nullptr);
    void setNumber(int number);
    int number() const { return number_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    QColor fill_, text_;
    QFont font_;
};

} // namespace qb::onboardinglook
