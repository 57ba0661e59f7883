#include "Quorbelle/UI/Settings/PaneDetail.h"

#include "Quorbelle/UI/Settings/AppRulesPaneWidget.h"
#include "Quorbelle/UI/Settings/GeneralPaneWidget.h"
#include "Quorbelle/UI/Settings/GridsPaneWidget.h"
#include "Quorbelle/UI/Settings/SetupsPaneWidget.h"
#include "Quorbelle/UI/Settings/ShapesPaneWidget.h"
#include "Quorbelle/UI/Settings/ProjectsPaneWidget.h"
#include "Quorbelle/UI/Settings/ShortcutsPaneWidget.h"
#include "Quorbelle/UI/Styles.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

namespace {

class PaneScrollArea : public QScrollArea {
public:
    // The ring's room beside the scrolled content, so that the content never covers it.
    static constexpr int kRing = 3;

    explicit PaneScrollArea(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // A pane's rows wrap, elide or shrink to its width: it scrolls only downwards.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setViewportMargins(kRing, kRing, kRing, kRing);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QScrollArea::event(event);
        if (event->type() == QEvent::Paint && hasFocus()) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(styles::accent(this), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        return handled;
    }
    void focusInEvent(QFocusEvent* event) override {
        QScrollArea::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QScrollArea::focusOutEvent(event);
        update();
    }
};

} // namespace

QScrollArea* makePaneScrollArea(QWidget* parent) { return new PaneScrollArea(parent); }

// The panes without a view of their own yet show their title.
QWidget* makePaneDetail(Pane pane, AppModel& model, QWidget* parent) {
    if (pane == Pane::general) return new GeneralPaneWidget(model, parent);
    if (pane == Pane::grids) return new GridsPaneWidget(model, parent);
    if (pane == Pane::shortcuts) return new ShortcutsPaneWidget(model, parent);
    if (pane == Pane::rules) return new AppRulesPaneWidget(model, parent);
    if (pane == Pane::setups) return new SetupsPaneWidget(model, parent);
    if (pane == Pane::shapes) return new ShapesPaneWidget(model, parent);
    if (pane == Pane::projects) return new ProjectsPaneWidget(model, parent);
    auto* detail = new QWidget(parent);
    detail->setObjectName(QStringLiteral("paneDetail"));
    auto* layout = new QVBoxLayout(detail);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(QString::fromStdString(panes::title(pane)), detail);
    title->setObjectName(QStringLiteral("paneTitle"));
    title->setFont(styles::font(styles::TextStyle::title2, true));
    layout->addWidget(title);
    layout->addStretch(1);
    return detail;
}

QVBoxLayout* makePaneForm(QWidget* pane, const char* title) {
    pane->setObjectName(QStringLiteral("paneDetail"));
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = makePaneScrollArea(pane);
    auto* content = new QWidget(scroll);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(20, 20, 20, 20);
    auto* label = new QLabel(QString::fromUtf8(title), content);
    label->setObjectName(QStringLiteral("paneTitle"));
    label->setFont(styles::font(styles::TextStyle::title2, true));
    form->addWidget(label);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return form;
}

} // namespace qb
