#include "Quorbelle/UI/Settings/PaneDetail.h"

#include "Quorbelle/UI/Settings/AppRulesPaneWidget.h"
#include "Quorbelle/UI/Settings/GeneralPaneWidget.h"
#include "Quorbelle/UI/Settings/GridsPaneWidget.h"
#include "Quorbelle/UI/Settings/SetupsPaneWidget.h"
#include "Quorbelle/UI/Settings/ShapesPaneWidget.h"
#include "Quorbelle/UI/Settings/ProjectsPaneWidget.h"
#include "Quorbelle/UI/Settings/ShortcutsPaneWidget.h"
#include "Quorbelle/UI/Styles.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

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
    auto* scroll = new QScrollArea(pane);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A pane's rows wrap, elide or shrink to its width: it scrolls only downwards.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
