#include "Quorbelle/UI/Styles.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace qb::styles {

namespace {
QPalette paletteOf(const QWidget* widget) { return widget ? widget->palette() : QApplication::palette(); }

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}
} // namespace

QColor accent(const QWidget* widget) { return paletteOf(widget).color(QPalette::Highlight); }
QColor primary(const QWidget* widget) { return paletteOf(widget).color(QPalette::WindowText); }
QColor secondary(const QWidget* widget, double opacity) { return withOpacity(primary(widget), 0.55 * opacity); }
QColor quaternary(const QWidget* widget) { return withOpacity(primary(widget), 0.1); }
QColor orange() { return QColor(255, 149, 0); }
QColor destructive() { return QColor(255, 59, 48); }

void setTextColour(QWidget* widget, const QColor& colour, QPalette::ColorRole role) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QFont font(TextStyle style, bool bold) {
    QFont f = QApplication::font();
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    switch (style) {
    case TextStyle::title2: f.setPointSizeF(base * 1.6); break;
    case TextStyle::title3: f.setPointSizeF(base * 1.4); break;
    case TextStyle::headline: f.setBold(true); break;
    case TextStyle::body: break;
    case TextStyle::callout: f.setPointSizeF(base * 0.92); break;
    case TextStyle::caption: f.setPointSizeF(base * 0.82); break;
    }
    if (bold) f.setBold(true);
    return f;
}

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString boldSpans(const std::string& text) {
    const QString source = QString::fromStdString(text);
    QString out;
    bool bold = false;
    qsizetype start = 0;
    while (true) {
        qsizetype mark = source.indexOf(QStringLiteral("**"), start);
        // An unpaired marker is shown as written.
        if (mark < 0 || (!bold && source.indexOf(QStringLiteral("**"), mark + 2) < 0)) {
            out += source.mid(start).toHtmlEscaped();
            break;
        }
        out += source.mid(start, mark - start).toHtmlEscaped();
        out += bold ? QStringLiteral("</b>") : QStringLiteral("<b>");
        bold = !bold;
        start = mark + 2;
    }
    return out;
}

} // namespace qb::styles
