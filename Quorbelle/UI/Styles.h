#pragma once
// The shared look of the program's windows: the accent colour and the levels of the
// foreground, the text styles, and the one way texts with "**bold**" spans are shown.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <string>

class QWidget;

namespace qb::styles {

// The system accent colour: the palette's highlight.
QColor accent(const QWidget* widget);
// The foreground at the primary, secondary, tertiary and quaternary levels.
QColor primary(const QWidget* widget);
QColor secondary(const QWidget* widget, double opacity = 1);
QColor quaternary(const QWidget* widget);
// The system orange of notes and warnings, and the red of destructive actions.
QColor orange();
QColor destructive();
// Gives the widget's text (a label's, or a button's with `ButtonText`) another colour.
void setTextColour(QWidget* widget, const QColor& colour, QPalette::ColorRole role = QPalette::WindowText);

enum class TextStyle { title2, title3, headline, body, callout, caption };
// The application font (DejaVu Sans here) has digits of one width, so counts and
// percentages that change in place need no font of their own.
QFont font(TextStyle style, bool bold = false);

// Rich text for a plain text whose spans between double asterisks are bold; everything
// else is escaped first, so markup in the text shows as written.
QString boldSpans(const std::string& text);

// A text the user typed (a name), shown as plain text.
inline QString plain(const std::string& text) { return QString::fromStdString(text); }

// A tooltip that shows the text as written. Qt guesses rich text in a tooltip from a tag
// at its start, so a name like "<b>x</b>" would be drawn bold: the text goes escaped into
// rich text of its own, keeping its spaces and line breaks. Empty stays empty (no tooltip).
QString plainToolTip(const QString& text);
inline QString plainToolTip(const std::string& text) { return plainToolTip(QString::fromStdString(text)); }

} // namespace qb::styles
