#include "Quorbelle/UI/Tools/SetupPromptPainter.h"

#include "Quorbelle/Tools/SetupPromptView.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qb {

namespace {

QFont promptFont(double pixelSize, bool bold) {
    return glass::font(QStringLiteral("DejaVu Sans"), pixelSize, bold ? QFont::Bold : QFont::Normal);
}

// One line of plain text (never read as markup), shortened to fit.
void drawText(QPainter& p, const QRectF& r, const std::string& text, Qt::Alignment align) {
    QFontMetricsF metrics(p.font());
    QString line = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, r.width());
    p.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, line);
}

// The lines of a text the layout broke, one under the other in the rectangle.
void drawLines(QPainter& p, const QRectF& r, const std::vector<std::string>& lines, double lineHeight) {
    for (size_t i = 0; i < lines.size(); ++i)
        drawText(p, QRectF(r.x(), r.y() + lineHeight * double(i), r.width(), lineHeight), lines[i], Qt::AlignLeft);
}

} // namespace

double setupPromptTextWidth(const std::string& text, double size, bool bold) {
    return QFontMetricsF(promptFont(size, bold)).horizontalAdvance(QString::fromStdString(text));
}

void paintSetupPrompt(QPainter& p, const SetupPromptView& view, const PanelEnvironment& env, QSizeF) {
    using L = SetupPromptLayout;
    const L layout = view.layout();
    const QColor accent = toQt(env.accent);
    const QColor text(29, 29, 31), secondary(60, 60, 67, 165);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Laid out in points, drawn at the prompt's scale.
    const double scale = view.state().scale.get();
    p.save();
    if (scale > 0 && scale != 1) p.scale(scale, scale);

    // The capsule: a light fill with a faint edge, solid like a toast's backing, so that no
    // window edge behind the prompt runs through its texts; a greyer fill where the user
    // asked for less transparency.
    QRectF capsule = toQt(layout.capsule).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    p.setPen(QPen(QColor(0, 0, 0, 51), 1));
    p.setBrush(env.reduceTransparency ? QColor(236, 236, 240) : QColor(246, 246, 248));
    p.drawRoundedRect(capsule, radius, radius);

    symbols::draw(p, L::kSymbol, toQt(layout.symbol), accent);

    p.setPen(text);
    p.setFont(promptFont(L::kTitleSize, true));
    drawLines(p, toQt(layout.title), layout.titleLines, L::titleLineHeight());
    p.setPen(secondary);
    p.setFont(promptFont(L::kSubtitleSize, false));
    drawLines(p, toQt(layout.subtitle), layout.subtitleLines, L::subtitleLineHeight());

    p.setFont(promptFont(L::kButtonTextSize, false));
    for (const auto& b : layout.buttons) {
        const QRectF r = toQt(b.frame).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool pressed = view.pressed() == b.answer;
        if (b.prominent) {
            p.setPen(Qt::NoPen);
            p.setBrush(pressed ? accent.darker(125) : accent);
        } else {
            p.setPen(QPen(QColor(0, 0, 0, 40), 1));
            p.setBrush(pressed ? QColor(214, 214, 220) : QColor(255, 255, 255, 235));
        }
        p.drawRoundedRect(r, 6, 6);
        p.setPen(b.prominent ? QColor(Qt::white) : text);
        drawText(p, r.adjusted(L::kButtonPadding / 2, 0, -L::kButtonPadding / 2, 0), b.title, Qt::AlignHCenter);
    }
    p.restore();
}

} // namespace qb
