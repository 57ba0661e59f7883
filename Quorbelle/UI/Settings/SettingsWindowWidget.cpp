#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"

#include "Platform/Qt/QtAppWindows.h"

#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>

namespace qb {

SettingsWindowWidget::SettingsWindowWidget(SettingsView& view, QWidget* parent)
    : QWidget(parent), view_(view), sidebar_(new QListWidget(this)), layout_(new QHBoxLayout(this)) {
    setMinimumSize(QSize(int(SettingsWindow::kMinimumSize.width), int(SettingsWindow::kMinimumSize.height)).boundedTo(screenRoom()));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setFixedWidth(int(SettingsWindow::kSidebarWidth));
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setIconSize(QSize(18, 18));
    sidebar_->setFrameShape(QFrame::NoFrame);
    for (Pane pane : panes::allCases()) {
        auto* row = new QListWidgetItem(symbols::icon(panes::symbol(pane), styles::accent(this)),
                                        QString::fromStdString(panes::title(pane)), sidebar_);
        row->setSizeHint(QSize(0, 30));
    }
    layout_->addWidget(sidebar_);
    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto& all = panes::allCases();
        // There is always exactly one selected pane: a cleared selection is put back.
        if (row < 0 || size_t(row) >= all.size()) refresh();
        else view_.select(all[size_t(row)]);
    });
    token_ = view_.changed.subscribe([this] { refresh(); });
    refresh();
}

void SettingsWindowWidget::refresh() {
    const auto& all = panes::allCases();
    const int row = int(std::find(all.begin(), all.end(), view_.pane()) - all.begin());
    {
        QSignalBlocker blocker(sidebar_);
        sidebar_->setCurrentRow(row);
    }
    // The detail is built anew with the model each time the selection changes.
    if (detail_) {
        layout_->removeWidget(detail_);
        delete detail_;
    }
    detail_ = makePaneDetail(view_.pane(), view_.model(), this);
    layout_->addWidget(detail_, 1);
}

} // namespace qb
