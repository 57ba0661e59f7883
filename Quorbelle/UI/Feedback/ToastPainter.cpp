#include "Quorbelle/UI/Feedback/ToastPainter.h"

#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace qb {

namespace {
QFont textFont() { return glass::font(ToastState::kTextPoints, QFont::Medium); }
double symbolSide() { return ToastState::kSymbolPoints * 1.15; }
} // namespace

ToastLayout toastLayout(const ToastState& state, QSizeF panel) {
    const QFontMetricsF metrics(textFont());
    const double side = symbolSide();
    const double chrome = 2 * ToastState::kPaddingX + side + ToastState::kSpacing;
    const double room = std::max(0.0, panel.width() - chrome);
    ToastLayout l;
    l.line = metrics.elidedText(QString::fromStdString(state.text()), Qt::ElideRight, room);
    const double textWidth = std::min(room, metrics.horizontalAdvance(l.line));
    const double height = std::max(side, metrics.height()) + 2 * ToastState::kPaddingY;
    const double width = chrome + textWidth;
    l.capsule = QRectF((panel.width() - width) / 2, (panel.height() - height) / 2, width, height);
    const double midY = l.capsule.center().y();
    l.symbol = QRectF(l.capsule.x() + ToastState::kPaddingX, midY - side / 2, side, side);
    l.text = QRectF(l.symbol.right() + ToastState::kSpacing, midY - metrics.height() / 2, textWidth, metrics.height());
    return l;
}

void paintToast(QPainter& p, const ToastState& state, const PanelEnvironment& env, QSizeF size) {
    const ToastLayout l = toastLayout(state, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    glass::paintGlass(p, glass::edgeShape(l.capsule, l.capsule.height() / 2), LiquidGlass{}, env.reduceTransparency);
    symbols::draw(p, state.symbol(), l.symbol, glass::toQColor(env.accent));
    p.setFont(textFont());
    p.setPen(Qt::white);
    p.drawText(l.text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, l.line);
    p.restore();
}

} // namespace qb
