#include "Quorbelle/UI/Editor/EditorCanvasWidget.h"

#include "Platform/InputEvents.h"
#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "Quorbelle/UI/QtKeys.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QToolTip>

#include <cmath>

namespace qb {

namespace {

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

bool extendHeld() {
    const uint64_t flags = qtkeys::modifierFlags(int(QGuiApplication::queryKeyboardModifiers()));
    return flags & (kEventFlagShift | kEventFlagCommand);
}

} // namespace

EditorCanvasWidget::EditorCanvasWidget(EditorCanvas::Mode mode, EditorCanvas::Bindings bindings, double aspect,
                                       double screenWidth, HighlightSettings& look,
                                       std::shared_ptr<UIPreferences> preferences, QWidget* parent)
    : QWidget(parent), canvas_(mode, std::move(bindings), aspect, screenWidth), look_(look),
      preferences_(std::move(preferences)) {
    setMouseTracking(true);
    setMinimumSize(120, 80);
    // Only the handles take the focus, and only from the keyboard: a click drags them.
    if (mode == EditorCanvas::Mode::split) setFocusPolicy(Qt::TabFocus);
    // Size labels are placed with the font they are drawn in.
    canvas_.setLabelMeasure([font = styles::font(styles::TextStyle::caption)](const std::string& text) {
        const QFontMetricsF metrics(font);
        return Size{metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
    });
    lookChanges_ = look_.v.subscribe([this](const HighlightSettings::Values&) { update(); });
}

EditorCanvasWidget::~EditorCanvasWidget() { hover(std::nullopt); }

void EditorCanvasWidget::setPreferredHeight(int height) {
    preferredHeight_ = height;
    setMaximumHeight(height);
    updateGeometry();
}

QSize EditorCanvasWidget::sizeHint() const { return QSize(minimumWidth(), std::max(preferredHeight_, minimumHeight())); }

Point EditorCanvasWidget::toCanvas(QPointF p) const {
    const Rect c = canvas_.geometry(offered()).canvas;
    return {p.x() - c.minX(), p.y() - c.minY()};
}

void EditorCanvasWidget::paintEvent(QPaintEvent*) {
    const auto scene = this->scene();
    const Rect& c = scene.geometry.canvas;
    if (c.width() <= 0 || c.height() <= 0) return;
    const QColor accent = styles::accent(this), secondary = styles::secondary(this);
    const bool reduceTransparency = preferences_ && preferences_->reduceTransparency();
    QPainter p(this);
    auto lit = [&](const QRectF& r, double radius, double glow, double fill) {
        glass::paintEdge(p, r, radius,
                         GlassEdgeHighlight::layers(look_.v.get(), look_.color(), glow, fill, reduceTransparency,
                                                    devicePixelRatioF()));
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(c.minX(), c.minY());
    const QRectF whole(0, 0, c.width(), c.height());

    // Background and border.
    QColor under = palette().color(QPalette::Window).darker(112);
    p.setPen(Qt::NoPen);
    p.setBrush(under);
    p.drawRoundedRect(whole, EditorCanvas::kCornerRadius, EditorCanvas::kCornerRadius);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), EditorCanvas::kCornerRadius, EditorCanvas::kCornerRadius);

    // Blocks.
    QFont caption = styles::font(styles::TextStyle::caption);
    QFont title3 = styles::font(styles::TextStyle::title3);
    const double r = EditorCanvas::kTileCornerRadius;
    for (const auto& tile : scene.tiles) {
        const QRectF f = toQt(tile.frame);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(secondary, tile.selected ? 0.1 : 0.16));
        p.drawRoundedRect(f, r, r);
        if (tile.selected) {
            lit(f, r, 10, 0.35);
        } else {
            p.setPen(QPen(withAlpha(secondary, 0.35), 0.75));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(f.adjusted(0.375, 0.375, -0.375, -0.375), r, r);
        }
        if (tile.check) {
            const double side = QFontInfo(title3).pixelSize() * 1.2;
            symbols::draw(p, "checkmark.circle.fill", QRectF(f.center().x() - side / 2, f.center().y() - side / 2, side, side),
                          Qt::white);
        }
        if (tile.labelFrame) {
            p.setFont(caption);
            p.setPen(secondary);
            const QRectF box = toQt(*tile.labelFrame);
            const double line = box.height() / double(std::max<size_t>(1, tile.labelLines.size()));
            for (size_t i = 0; i < tile.labelLines.size(); ++i)
                p.drawText(QRectF(box.left(), box.top() + line * double(i), box.width(), line),
                           Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(tile.labelLines[i]));
        }
    }

    // The rectangle a zone made from a non-rectangular selection would fill.
    if (scene.selectionOutline) {
        QPen dashed(accent, 1);
        dashed.setDashPattern({5, 4});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(toQt(*scene.selectionOutline).adjusted(0.5, 0.5, -0.5, -0.5), EditorCanvas::kOutlineCornerRadius,
                          EditorCanvas::kOutlineCornerRadius);
    }

    // The selected zone, lit, with its number in a capsule at the top-left corner.
    if (scene.zone) {
        const QRectF f = toQt(scene.zone->frame);
        lit(f, EditorCanvas::kZoneCornerRadius, 12, 0.12);
        QFont bold = styles::font(styles::TextStyle::caption, true);
        p.setFont(bold);
        const QString label = QString::fromStdString(scene.zone->label);
        const QSizeF text = QFontMetricsF(bold).size(Qt::TextSingleLine, label);
        const QRectF capsule(f.left() + 5, f.top() + 5, text.width() + 12, text.height() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        p.setPen(Qt::white);
        p.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, label);
    }

    // Divider handles.
    for (const auto& handle : scene.handles) {
        const double side = EditorCanvas::kHandleSide * (handle.active ? EditorCanvas::kActiveHandleScale : 1.0);
        const QRectF circle(handle.centre.x - side / 2, handle.centre.y - side / 2, side, side);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 84));
        p.drawEllipse(circle.adjusted(-1.5, -1.5, 1.5, 1.5));
        p.setBrush(handle.active ? accent : QColor(142, 142, 147));
        p.drawEllipse(circle);
        const double glyph = 14 * (side / EditorCanvas::kHandleSide);
        symbols::draw(p, handle.column ? "arrow.left.and.right" : "arrow.up.and.down",
                      QRectF(handle.centre.x - glyph / 2, handle.centre.y - glyph / 2, glyph, glyph), Qt::white);
        if (handle.focused) {
            p.setPen(QPen(accent, 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-4, -4, 4, 4));
        }
    }
}

bool EditorCanvasWidget::focusNextPrevChild(bool next) {
    // Tab reaches here only while the canvas has the focus.
    if (canvas_.focusNextHandle(next, offered())) {
        update();
        return true;
    }
    canvas_.clearHandleFocus();
    update();
    return QWidget::focusNextPrevChild(next);
}

void EditorCanvasWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const bool back = event->reason() == Qt::BacktabFocusReason;
    if (event->reason() != Qt::TabFocusReason && !back) return;
    canvas_.clearHandleFocus();
    // Tabbed into from before (after): the first (last) handle; without handles the focus
    // goes on, so that no stop is left without a visible focus.
    if (canvas_.focusNextHandle(!back, offered())) update();
    else QWidget::focusNextPrevChild(!back);
}

void EditorCanvasWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) return;
    canvas_.clearHandleFocus();
    update();
}

void EditorCanvasWidget::keyPressEvent(QKeyEvent* event) {
    std::optional<EditorCanvas::Arrow> arrow;
    switch (event->key()) {
    case Qt::Key_Left: arrow = EditorCanvas::Arrow::left; break;
    case Qt::Key_Right: arrow = EditorCanvas::Arrow::right; break;
    case Qt::Key_Up: arrow = EditorCanvas::Arrow::up; break;
    case Qt::Key_Down: arrow = EditorCanvas::Arrow::down; break;
    default: break;
    }
    if (arrow && canvas_.arrow(*arrow, event->modifiers() & Qt::ShiftModifier, offered())) {
        update();
        emit edited();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorCanvasWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only the canvas takes clicks, not the space around it.
    const Rect c = canvas_.geometry(offered()).canvas;
    const QPointF p = event->position();
    if (p.x() < c.minX() || p.x() > c.maxX() || p.y() < c.minY() || p.y() > c.maxY()) return;
    canvas_.press(toCanvas(p), offered());
}

void EditorCanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    const Point p = toCanvas(event->position());
    if (event->buttons() & Qt::LeftButton) {
        canvas_.move(p, offered(), extendHeld());
        update();
        emit edited();
        return;
    }
    if (canvas_.mode() == EditorCanvas::Mode::split) hover(canvas_.geometry(offered()).handleAt(p));
}

void EditorCanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    canvas_.release(toCanvas(event->position()), offered(), extendHeld());
    update();
    emit edited();
}

void EditorCanvasWidget::leaveEvent(QEvent* event) {
    hover(std::nullopt);
    QWidget::leaveEvent(event);
}

void EditorCanvasWidget::hideEvent(QHideEvent* event) {
    hover(std::nullopt);
    QWidget::hideEvent(event);
}

bool EditorCanvasWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        auto handle = canvas_.mode() == EditorCanvas::Mode::split
                          ? canvas_.geometry(offered()).handleAt(toCanvas(help->pos()))
                          : std::nullopt;
        if (handle)
            QToolTip::showText(help->globalPos(), handle->column ? QStringLiteral("Drag to change column widths")
                                                                 : QStringLiteral("Drag to change row heights"),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void EditorCanvasWidget::hover(std::optional<EditorCanvas::Handle> handle) {
    std::optional<std::string> id = handle ? std::optional(handle->id) : std::nullopt;
    if (id == hovered_) return;
    // Leaving a handle pops its cursor; entering one pushes the resize cursor of its kind.
    if (hovered_) QGuiApplication::restoreOverrideCursor();
    hovered_ = id;
    if (handle) QGuiApplication::setOverrideCursor(handle->column ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

} // namespace qb
