#include "Quorbelle/UI/Styles.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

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
    palette.setColor(role, readableOn(colour, palette.color(groundOf(role))));
    widget->setPalette(palette);
}

double luminance(const QColor& colour) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& ink, const QColor& ground) {
    const double a = ink.alphaF();
    auto mix = [a](double top, double below) { return float(top * a + below * (1 - a)); };
    return QColor::fromRgbF(mix(ink.redF(), ground.redF()), mix(ink.greenF(), ground.greenF()),
                            mix(ink.blueF(), ground.blueF()));
}

QColor readableOn(const QColor& ink, const QColor& ground) {
    const QColor solidGround = over(ground, Qt::white);
    const QColor start = over(ink, solidGround);
    // Of black and white, the one that reads better on the ground; mixed in by small steps so
    // the hue stays as near the ink's as the ratio allows.
    const QColor towards = contrastRatio(Qt::black, solidGround) >= contrastRatio(Qt::white, solidGround)
                               ? QColor(Qt::black)
                               : QColor(Qt::white);
    // Panels shade the window's ground a little (a group box's fill is a few per cent
    // darker): the text must read on that shade too.
    const QColor shaded = over(QColor(towards.red(), towards.green(), towards.blue(), 10), solidGround);
    auto reads = [&](const QColor& c) {
        return contrastRatio(c, solidGround) >= kReadableContrast && contrastRatio(c, shaded) >= kReadableContrast;
    };
    QColor c = start;
    for (int step = 1; step <= 50 && !reads(c); ++step) {
        const double t = step / 50.0;
        c = QColor::fromRgbF(float(start.redF() + (towards.redF() - start.redF()) * t),
                             float(start.greenF() + (towards.greenF() - start.greenF()) * t),
                             float(start.blueF() + (towards.blueF() - start.blueF()) * t));
    }
    return c;
}

QPalette::ColorRole groundOf(QPalette::ColorRole textRole) {
    switch (textRole) {
    case QPalette::ButtonText: return QPalette::Button;
    case QPalette::Text: return QPalette::Base;
    case QPalette::HighlightedText: return QPalette::Highlight;
    case QPalette::ToolTipText: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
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
