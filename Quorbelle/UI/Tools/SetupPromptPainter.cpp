#include "Quorbelle/UI/Tools/SetupPromptPainter.h"

#include "Quorbelle/Tools/SetupPromptView.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qb {

namespace {

QRectF toQt(const Rect& r) { return QRectF(r.x(), r.y(), r.width(), r.height()); }

QColor toQt(const Color& c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)); }

QFont promptFont(double pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setBold(bold);
    return font;
}

// One line of plain text (never read as markup), shortened to fit.
void drawText(QPainter& p, const QRectF& r, const std::string& text, Qt::Alignment align) {
    QFontMetricsF metrics(p.font());
    QString line = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, r.width());
    p.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, line);
}

} // namespace

void paintSetupPrompt(QPainter& p, const SetupPromptView& view, const PanelEnvironment& env, QSizeF) {
    using L = SetupPromptLayout;
    const L layout = view.layout();
    const QColor accent = toQt(env.accent);
    const QColor text(29, 29, 31), secondary(60, 60, 67, 165);
    p.setRenderHint(QPainter::Antialiasing, true);

    // The capsule: a thin light material with a faint edge; a plain fill where the user
    // asked for less transparency.
    QRectF capsule = toQt(layout.capsule).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    p.setPen(QPen(QColor(0, 0, 0, 51), 1));
    p.setBrush(env.reduceTransparency ? QColor(236, 236, 240) : QColor(246, 246, 248, 222));
    p.drawRoundedRect(capsule, radius, radius);

    symbols::draw(p, L::kSymbol, toQt(layout.symbol), accent);

    p.setPen(text);
    p.setFont(promptFont(L::kTitleSize, true));
    drawText(p, toQt(layout.title), view.state().title.get(), Qt::AlignLeft);
    p.setPen(secondary);
    p.setFont(promptFont(L::kSubtitleSize, false));
    drawText(p, toQt(layout.subtitle), L::kSubtitle, Qt::AlignLeft);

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
}

} // namespace qb
