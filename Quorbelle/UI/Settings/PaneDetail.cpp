#include "Quorbelle/UI/Settings/PaneDetail.h"

#include "Quorbelle/UI/Styles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

// Stand-in for the panes themselves: each shows its title until its own view exists.
QWidget* makePaneDetail(Pane pane, AppModel&, QWidget* parent) {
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

} // namespace qb
