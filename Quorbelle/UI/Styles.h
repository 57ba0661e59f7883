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
// Gives the widget's text (a label's, or a button's with `ButtonText`) another colour, made
// readable on the ground the text is drawn over (`readableOn`): the system orange and the
// fainter foreground levels are too light for text on a light window.
void setTextColour(QWidget* widget, const QColor& colour, QPalette::ColorRole role = QPalette::WindowText);

// Legibility of text as the accessibility guidelines measure it: relative luminance, the
// contrast ratio of two colours, and the least ratio for body text.
double luminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);
inline constexpr double kReadableContrast = 4.5;
// The opaque colour seen where `ink` (perhaps translucent) lies over the opaque `ground`.
QColor over(const QColor& ink, const QColor& ground);
// `ink` over `ground`, moved towards black (on a light ground) or white (on a dark one) just
// far enough to read at `kReadableContrast`, also where a panel shades the ground slightly;
// unchanged, made opaque, where it already does.
QColor readableOn(const QColor& ink, const QColor& ground);
// The role a text of the given role is drawn over: `Window` for `WindowText`, `Button` for
// `ButtonText`, `Base` for `Text`.
QPalette::ColorRole groundOf(QPalette::ColorRole textRole);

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
