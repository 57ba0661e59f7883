#include "Quorbelle/UI/Settings/ProjectsPaneWidget.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/AddURLSheetDialog.h"
#include "Quorbelle/UI/Settings/ElidingLabel.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Settings/ProjectDetailWidget.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// A row of the list: the name above its caption.
QWidget* makeRow(const ProjectsPane::Row& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(2);
    auto* name = new ElidingLabel(styles::plain(row.name), widget);
    name->setObjectName(QStringLiteral("projectRowName"));
    auto* caption = new ElidingLabel(styles::plain(row.caption), widget);
    caption->setObjectName(QStringLiteral("projectRowCaption"));
    secondaryShade(caption, styles::TextStyle::caption);
    layout->addWidget(name);
    layout->addWidget(caption);
    return widget;
}

QWidget* makeEmptyState(QWidget* parent) {
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("projectsEmpty"));
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(10);
    layout->addStretch(1);
    auto* symbol = new QLabel(empty);
    symbol->setPixmap(symbols::pixmap(ProjectsPane::kEmptySymbol, 48, styles::secondary(empty), empty->devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* explanation = new QLabel(QString::fromUtf8(ProjectsPane::kEmptyText), empty);
    explanation->setObjectName(QStringLiteral("emptyText"));
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    secondaryShade(explanation, styles::TextStyle::body);
    layout->addWidget(explanation);
    auto* hint = new QLabel(styles::boldSpans(ProjectsPane::kEmptyHint), empty);
    hint->setObjectName(QStringLiteral("emptyHint"));
    hint->setTextFormat(Qt::RichText);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    secondaryShade(hint, styles::TextStyle::callout);
    layout->addWidget(hint);
    layout->addStretch(1);
    return empty;
}

} // namespace

ProjectsPaneWidget::ProjectsPaneWidget(AppModel& model, QWidget* parent) : QWidget(parent), pane_(model) {
    setObjectName(QStringLiteral("paneDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* title = new QLabel(QString::fromUtf8(ProjectsPane::kTitle), this);
    title->setObjectName(QStringLiteral("paneTitle"));
    title->setFont(styles::font(styles::TextStyle::title2, true));
    title->setContentsMargins(20, 20, 20, 8);
    outer->addWidget(title);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    outer->addLayout(body, 1);

    auto* listColumn = new QWidget(this);
    listColumn->setFixedWidth(int(ProjectsPane::kListWidth));
    auto* columnLayout = new QVBoxLayout(listColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(8);
    list_ = new QListWidget(listColumn);
    list_->setObjectName(QStringLiteral("projectList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows take the column's width and cut long names with "…"; the list never scrolls sideways.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnLayout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 8);
    new_ = new QToolButton(listColumn);
    new_->setObjectName(QStringLiteral("newProject"));
    new_->setIcon(symbols::icon(ProjectsPane::kNewSymbol, styles::primary(this)));
    new_->setToolTip(QString::fromUtf8(ProjectsPane::kNewHelp));
    delete_ = new QToolButton(listColumn);
    delete_->setObjectName(QStringLiteral("deleteProject"));
    delete_->setIcon(symbols::icon(ProjectsPane::kDeleteSymbol, styles::primary(this)));
    delete_->setToolTip(QString::fromUtf8(ProjectsPane::kDeleteHelp));
    capture_ = new QPushButton(QString::fromUtf8(ProjectsPane::kCapture), listColumn);
    capture_->setObjectName(QStringLiteral("captureProject"));
    capture_->setToolTip(QString::fromUtf8(ProjectsPane::kCaptureHelp));
    buttons->addWidget(new_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(capture_);
    columnLayout->addLayout(buttons);
    body->addWidget(listColumn);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    body->addWidget(divider);

    // The editor's rows and buttons wrap to its width, so it never scrolls sideways.
    detailArea_ = makePaneScrollArea(this);
    body->addWidget(detailArea_, 1);
    empty_ = makeEmptyState(this);
    body->addWidget(empty_, 1);

    connect(new_, &QToolButton::clicked, this, [this] { pane_.newProject(); });
    connect(delete_, &QToolButton::clicked, this, [this] { pane_.deleteProject(); });
    connect(capture_, &QPushButton::clicked, this, [this] { pane_.capture(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto rows = pane_.rows();
        if (row >= 0 && size_t(row) < rows.size()) pane_.select(rows[size_t(row)].id);
        else refresh();  // a cleared list selection is put back
    });

    modelToken_ = model.changed.subscribe([this] { refresh(); });
    paneToken_ = pane_.changed.subscribe([this] { refresh(); });
    pane_.selectFirst();
    refresh();
}

ProjectsPaneWidget::~ProjectsPaneWidget() {
    modelToken_ = {};
    paneToken_ = {};
    if (sheet_) delete sheet_.data();
}

ElidingLabel* ProjectsPaneWidget::nameOf(int row) const {
    QWidget* w = list_->itemWidget(list_->item(row));
    return w ? w->findChild<ElidingLabel*>(QStringLiteral("projectRowName")) : nullptr;
}

ElidingLabel* ProjectsPaneWidget::captionOf(int row) const {
    QWidget* w = list_->itemWidget(list_->item(row));
    return w ? w->findChild<ElidingLabel*>(QStringLiteral("projectRowCaption")) : nullptr;
}

void ProjectsPaneWidget::showEvent(QShowEvent* event) {
    pane_.selectFirst();
    QWidget::showEvent(event);
}

void ProjectsPaneWidget::refresh() {
    // The list's own signals come back here while it is refilled.
    if (refreshing_) return;
    refreshing_ = true;
    refreshList();
    refreshDetail();
    refreshSheet();
    refreshing_ = false;
}

void ProjectsPaneWidget::refreshList() {
    const auto rows = pane_.rows();
    QSignalBlocker blocker(list_);
    bool sameProjects = int(rows.size()) == list_->count();
    for (size_t i = 0; sameProjects && i < rows.size(); ++i)
        sameProjects = list_->item(int(i))->data(Qt::UserRole).toString() == styles::plain(rows[i].id.text);
    if (!sameProjects) {
        list_->clear();
        for (const auto& row : rows) {
            auto* item = new QListWidgetItem(list_);
            item->setData(Qt::UserRole, styles::plain(row.id.text));
            QWidget* widget = makeRow(row, list_);
            // As wide as the list shows, whatever the name's length.
            item->setSizeHint(QSize(1, widget->sizeHint().height()));
            list_->setItemWidget(item, widget);
        }
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            nameOf(int(i))->setFullText(styles::plain(rows[i].name));
            captionOf(int(i))->setFullText(styles::plain(rows[i].caption));
        }
    }
    int selected = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (pane_.selection() == rows[i].id) selected = int(i);
    list_->setCurrentRow(selected);
    if (selected < 0) list_->clearSelection();
    delete_->setEnabled(pane_.canDelete());
}

void ProjectsPaneWidget::refreshDetail() {
    auto detail = pane_.detail();
    if (!detail) {
        if (detail_) {
            detailArea_->takeWidget();
            detail_->hide();
            detail_->deleteLater();
            detail_ = nullptr;
        }
        detailArea_->hide();
        empty_->show();
        return;
    }
    empty_->hide();
    detailArea_->show();
    // The same project is updated in place; another one gets an editor of its own.
    if (detail_ && detail_->detail()->project().id == detail->project().id) {
        detail_->setDetail(std::move(*detail));
        return;
    }
    if (detail_) {
        detailArea_->takeWidget();
        detail_->hide();
        detail_->deleteLater();
    }
    detail_ = new ProjectDetailWidget(std::move(*detail));
    detailArea_->setWidget(detail_);
}

void ProjectsPaneWidget::refreshSheet() {
    if (pane_.addingURL() && !sheet_ && detail_) {
        const Placement placement = detail_->detail()->nextPlacement();
        sheet_ = new AddURLSheetDialog(
            pane_.model(),
            [this](std::optional<ProjectItem> item) {
                if (detail_) {
                    auto current = detail_->detail();
                    current->finishWebPage(std::move(item));
                } else {
                    pane_.setAddingURL(false);
                }
            },
            placement, this);
        sheet_->setAttribute(Qt::WA_DeleteOnClose);
        sheet_->open();
    } else if (!pane_.addingURL() && sheet_) {
        AddURLSheetDialog* sheet = sheet_;
        sheet_ = nullptr;
        sheet->close();
    }
}

} // namespace qb
