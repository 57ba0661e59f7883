#include "Quorbelle/UI/Feedback/ToastPainter.h"

#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {
QFont textFont() { return glass::font(ToastState::kTextPoints, QFont::Medium); }
double symbolSide() { return ToastState::kSymbolPoints * 1.15; }

// One line within the room. What comes before the first " · " (the subject, often a name)
// is shortened first, so that the facts after it stay whole where they can.
QString fittedLine(const QString& text, const QFontMetricsF& metrics, double room) {
    if (metrics.horizontalAdvance(text) <= room) return text;
    const int split = text.indexOf(QStringLiteral(" · "));
    if (split <= 0) return metrics.elidedText(text, Qt::ElideRight, room);
    const QString tail = text.mid(split);
    const QString head = metrics.elidedText(text.left(split), Qt::ElideRight,
                                            std::max(room / 4, room - metrics.horizontalAdvance(tail) - 1));
    return head + metrics.elidedText(tail, Qt::ElideRight, room - metrics.horizontalAdvance(head) - 1);
}
} // namespace

ToastLayout toastLayout(const ToastState& state, QSizeF panel) {
    const QFontMetricsF metrics(textFont());
    const double side = symbolSide();
    const double chrome = 2 * ToastState::kPaddingX + side + ToastState::kSpacing;
    const double room = std::max(0.0, panel.width() - chrome);
    ToastLayout l;
    const QString text = QString::fromStdString(state.text());
    double textWidth = 0, textHeight = metrics.height();
    // A result naming what failed keeps one line while the facts after its subject fit whole
    // beside a shortened subject; else the subject is shortened to half a line and the rest
    // wraps whole below it.
    QString wrapped = text;
    bool wraps = state.isNotice();
    if (state.wraps() && !wraps) {
        const int split = text.indexOf(QStringLiteral(" · "));
        const QString tail = split > 0 ? text.mid(split) : text;
        wraps = metrics.horizontalAdvance(tail) > (split > 0 ? room * 3 / 4 : room);
        if (wraps && split > 0) wrapped = metrics.elidedText(text.left(split), Qt::ElideRight, room / 2) + tail;
    }
    if (wraps) {
        // Wrapped at spaces within the room and the panel's height: nothing is cut.
        const double most = std::max(metrics.height(), panel.height() - 2 * ToastState::kPaddingY);
        const QRectF box = metrics.boundingRect(QRectF(0, 0, room, most), Qt::TextWordWrap, wrapped);
        l.line = wrapped;
        l.wraps = true;
        textWidth = std::min(room, std::ceil(box.width()));
        textHeight = std::min(most, std::ceil(box.height()));
    } else {
        l.line = fittedLine(text, metrics, room);
        textWidth = std::min(room, metrics.horizontalAdvance(l.line));
    }
    const double height = std::max(side, textHeight) + 2 * ToastState::kPaddingY;
    const double width = chrome + textWidth;
    l.capsule = QRectF((panel.width() - width) / 2, (panel.height() - height) / 2, width, height);
    const double midY = l.capsule.center().y();
    l.symbol = QRectF(l.capsule.x() + ToastState::kPaddingX, midY - side / 2, side, side);
    l.text = QRectF(l.symbol.right() + ToastState::kSpacing, midY - textHeight / 2, textWidth, textHeight);
    return l;
}

void paintToast(QPainter& p, const ToastState& state, const PanelEnvironment& environment, QSizeF size) {
    // The capsule is laid out in points and drawn at the toast's scale.
    const double scale = state.scale() > 0 ? state.scale() : 1;
    PanelEnvironment env = environment;
    env.displayScale *= scale;
    const ToastLayout l = toastLayout(state, size / scale);
    p.save();
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    glass::paintGlass(p, glass::edgeShape(l.capsule, l.capsule.height() / 2), LiquidGlass{}, env.reduceTransparency);
    symbols::draw(p, state.symbol(), l.symbol, glass::toQColor(env.accent));
    p.setFont(textFont());
    p.setPen(Qt::white);
    p.drawText(l.text, Qt::AlignVCenter | Qt::AlignLeft | (l.wraps ? Qt::TextWordWrap : Qt::TextSingleLine), l.line);
    p.restore();
}

} // namespace qb
