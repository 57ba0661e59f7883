#include "Quorbelle/UI/Settings/ProjectDetailWidget.h"

#include "Quorbelle/UI/Settings/NameField.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/AddURLSheetDialog.h"
#include "Quorbelle/UI/Settings/AppIconView.h"
#include "Quorbelle/UI/Settings/ElidingLabel.h"
#include "Quorbelle/UI/Settings/MiniZoneView.h"
#include "Quorbelle/UI/Settings/RecorderView.h"
#include "Quorbelle/UI/Settings/WrapLayout.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

constexpr int kLeadMinimumWidth = 200;

// Menu titles read "&" as a mnemonic; names are shown as written.
QString menuText(const std::string& s) { return styles::plain(s).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QLabel* plainLabel(const std::string& s, QWidget* parent) {
    auto* label = new QLabel(styles::plain(s), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

void secondaryShade(QLabel* label, styles::TextStyle style) {
    label->setFont(styles::font(style));
    styles::setTextColour(label, styles::secondary(label));
}

ItemRowWidget::ItemRowWidget(ItemRow row, QWidget* parent) : QWidget(parent), row_(std::move(row)) {
    setObjectName(QStringLiteral("itemRow"));
    AppModel& model = row_.model();
    // The name and captions come first; the zone, "Place" and the trash go onto a line of
    // their own, at the right, where the row is too narrow for both.
    auto* layout = new WrapLayout(this, 10, 2);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setLaterLinesRight(true);
    auto* lead = new QWidget(this);
    auto* leadLayout = new QHBoxLayout(lead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    leadLayout->setSpacing(10);
    auto* icon = new AppIconView(model.services().applications, row_.item().bundleID, lead);
    icon->setFixedSize(int(ItemRow::kIconSize), int(ItemRow::kIconSize));
    leadLayout->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    name_ = new ElidingLabel(styles::plain(row_.name()), lead);
    name_->setObjectName(QStringLiteral("itemName"));
    // A page's name is its host: the whole address shows on hover.
    if (auto address = row_.address()) name_->setHoverText(styles::plain(*address));
    kind_ = plainLabel(row_.kindText(), lead);
    kind_->setObjectName(QStringLiteral("itemKind"));
    QFont small = styles::font(styles::TextStyle::caption);
    small.setPointSizeF(small.pointSizeF() * 0.9);
    kind_->setFont(small);
    // The kind sits in a capsule outlined in a faint shade.
    kind_->setStyleSheet(QStringLiteral("QLabel#itemKind { color: %1; border: 1px solid %2; border-radius: 8px; "
                                        "padding: 1px 5px; }")
                             .arg(styles::readableOn(styles::secondary(this), palette().color(QPalette::Window))
                                      .name(QColor::HexArgb),
                                  styles::secondary(this, 0.45).name(QColor::HexArgb)));
    // The name yields its width first; the kind keeps its capsule whole.
    kind_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(name_, 1);
    top->addWidget(kind_);
    texts->addLayout(top);
    // One line each: the editor's narrow column cuts them with "…" rather than growing sideways.
    placement_ = new ElidingLabel(styles::plain(row_.placementText()), lead);
    placement_->setObjectName(QStringLiteral("itemPlacement"));
    secondaryShade(placement_, styles::TextStyle::caption);
    // A page's address opens for editing from under its name: the name keeps its room and
    // the controls' line stays as narrow as an app's.
    if (row_.address()) {
        auto* second = new QHBoxLayout;
        second->setSpacing(6);
        second->addWidget(placement_, 1);
        edit_ = new QToolButton(lead);
        edit_->setObjectName(QStringLiteral("editPage"));
        edit_->setText(QString::fromUtf8(ItemRow::kEditPage));
        edit_->setAutoRaise(true);
        edit_->setFont(styles::font(styles::TextStyle::caption));
        connect(edit_, &QToolButton::clicked, this, &ItemRowWidget::editPage);
        second->addWidget(edit_);
        texts->addLayout(second);
    } else {
        texts->addWidget(placement_);
    }
    leadLayout->addLayout(texts, 1);
    // Below this the name and the kind would be cut to a few letters: the controls go
    // onto their own line instead.
    lead->setMinimumWidth(kLeadMinimumWidth);
    layout->addWidget(lead, /*stretch=*/true);

    auto* trailing = new QWidget(this);
    auto* trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->setSpacing(10);
    if (auto zone = row_.miniZone()) {
        mini_ = new MiniZoneView(*zone, trailing);
        mini_->setObjectName(QStringLiteral("itemMiniZone"));
        mini_->setFixedSize(int(ItemRow::kMiniZoneSize.width), int(ItemRow::kMiniZoneSize.height));
        trailingLayout->addWidget(mini_);
    }

    // A push button with a menu keeps room between its text and its arrow.
    place_ = new QPushButton(QString::fromUtf8(ItemRow::kPlaceMenu), trailing);
    place_->setObjectName(QStringLiteral("placeMenu"));
    place_->setAutoDefault(false);
    place_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* menu = new QMenu(place_);
    place_->setMenu(menu);
    fillPlaceMenu();
    connect(menu, &QMenu::aboutToShow, this, &ItemRowWidget::fillPlaceMenu);
    trailingLayout->addWidget(place_);

    trash_ = new QToolButton(trailing);
    trash_->setObjectName(QStringLiteral("trash"));
    trash_->setAutoRaise(true);
    trash_->setIcon(symbols::icon(ItemRow::kTrashSymbol, styles::secondary(this)));
    connect(trash_, &QToolButton::clicked, this, [this] { row_.remove(); });
    trailingLayout->addWidget(trash_);
    layout->addWidget(trailing);
}

void ItemRowWidget::editPage() {
    if (editSheet_ || !row_.address()) return;
    // The sheet is the row's: a change that rebuilds the rows takes it away with its row.
    editSheet_ = new AddURLSheetDialog(
        row_.model(),
        [this](std::optional<ProjectItem> page) {
            if (!page) return;  // cancelled: the sheet closes itself
            QPointer<AddURLSheetDialog> sheet = editSheet_;
            row_.changePage(*page);
            if (sheet) sheet->close();
        },
        row_.item().placement, this, row_.item());
    editSheet_->setAttribute(Qt::WA_DeleteOnClose);
    editSheet_->open();
}

void ItemRowWidget::refresh() {
    placement_->setFullText(styles::plain(row_.placementText()));
    fillPlaceMenu();
}

void ItemRowWidget::fillPlaceMenu() {
    auto menus = row_.placeMenus();
    if (menuFilled_ && menus == shownMenus_) return;
    menuFilled_ = true;
    shownMenus_ = menus;
    QMenu* menu = place_->menu();
    // An entry of the old menu may be the one whose click led here: it goes once its event ends.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        if (QMenu* sub = action->menu()) sub->deleteLater();
        else action->deleteLater();
    }
    for (const auto& placeMenu : menus) {
        auto* sub = new QMenu(menuText(placeMenu.title), menu);
        menu->addMenu(sub);
        for (const auto& zone : placeMenu.zones) {
            QAction* action = sub->addAction(menuText(zone.name));
            connect(action, &QAction::triggered, this,
                    [this, display = placeMenu.display, grid = placeMenu.grid, zone] { row_.placeInZone(display, grid, zone); });
        }
    }
}

ProjectDetailWidget::ProjectDetailWidget(ProjectDetail detail, QWidget* parent)
    : QWidget(parent), detail_(std::make_shared<ProjectDetail>(std::move(detail))) {
    setObjectName(QStringLiteral("projectDetail"));
    AppModel& model = detail_->model();
    auto* column = new QVBoxLayout(this);
    // Narrower at the sides, where the scroll area keeps room for its focus ring: at the
    // window's smallest a page's name keeps about 100 beside its kind.
    column->setContentsMargins(14, 20, 14, 20);

    auto* first = new QGroupBox(this);
    auto* form = new QFormLayout(first);
    name_ = new NameField(first);
    name_->setObjectName(QStringLiteral("projectName"));
    form->addRow(QString::fromUtf8(ProjectDetail::kNameLabel), name_);
    // The recorder edits whatever editor is current when it sets.
    recorder_ = std::make_unique<KeyRecorder>(detail_->combo(), [this](std::optional<KeyCombo> combo) {
        auto current = detail_;
        current->setShortcut(combo);
    }, model, detail_->project().id);
    KeyRecorder* r = recorder_.get();
    recorderView_ = new RecorderView(model,
                                     {&r->core(), [r] { return r->labelText(); }, [r] { return r->showsRemove(); },
                                      [r] { r->remove(); }},
                                     first);
    form->addRow(QString::fromUtf8(ProjectDetail::kShortcutLabel), recorderView_);
    openNow_ = new QPushButton(symbols::icon(ProjectDetail::kOpenNowSymbol, styles::accent(this)),
                               QString::fromUtf8(ProjectDetail::kOpenNow), first);
    openNow_->setObjectName(QStringLiteral("openNow"));
    form->addRow(openNow_);
    column->addWidget(first);

    auto* items = new QGroupBox(QString::fromUtf8(ProjectDetail::kItemsHeader), this);
    rowsLayout_ = new QVBoxLayout(items);
    noItems_ = new QLabel(QString::fromUtf8(ProjectDetail::kNoItems), items);
    noItems_->setObjectName(QStringLiteral("noItems"));
    noItems_->setWordWrap(true);
    secondaryShade(noItems_, styles::TextStyle::body);
    rowsLayout_->addWidget(noItems_);
    column->addWidget(items);

    auto* adding = new QGroupBox(this);
    auto* addingLayout = new QVBoxLayout(adding);
    // The buttons go on onto a second line in a narrow editor.
    auto* buttons = new WrapLayout;
    addingLayout->addLayout(buttons);
    addApp_ = new QPushButton(QString::fromUtf8(ProjectDetail::kAddApp), adding);
    addApp_->setObjectName(QStringLiteral("addApp"));
    addApp_->setAutoDefault(false);
    addAppMenu_ = new QMenu(addApp_);
    addApp_->setMenu(addAppMenu_);
    // The running applications are read each time the menu opens.
    connect(addAppMenu_, &QMenu::aboutToShow, this, &ProjectDetailWidget::fillAddAppMenu);
    addDocument_ = new QPushButton(QString::fromUtf8(ProjectDetail::kAddDocument), adding);
    addDocument_->setObjectName(QStringLiteral("addDocument"));
    addWebPage_ = new QPushButton(QString::fromUtf8(ProjectDetail::kAddWebPage), adding);
    addWebPage_->setObjectName(QStringLiteral("addWebPage"));
    buttons->addWidget(addApp_);
    buttons->addWidget(addDocument_);
    buttons->addWidget(addWebPage_);
    column->addWidget(adding);
    column->addStretch(1);

    // Each action runs on the editor current at the click, kept alive through the call.
    auto run = [this](void (ProjectDetail::*action)()) {
        return [this, action] {
            auto current = detail_;
            ((*current).*action)();
        };
    };
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        auto current = detail_;
        current->rename(typed.toStdString());
    });
    connect(openNow_, &QPushButton::clicked, this, run(&ProjectDetail::openNow));
    connect(addDocument_, &QPushButton::clicked, this, run(&ProjectDetail::addDocument));
    connect(addWebPage_, &QPushButton::clicked, this, run(&ProjectDetail::addWebPage));
    fillAddAppMenu();
    refresh(true);
}

// The recorder's row goes first: it stops the recorder it shows.
ProjectDetailWidget::~ProjectDetailWidget() { delete recorderView_; }

void ProjectDetailWidget::fillAddAppMenu() {
    addAppMenu_->clear();
    for (const auto& app : detail_->runningApps()) {
        QAction* action = addAppMenu_->addAction(menuText(ProjectDetail::entryTitle(app)));
        connect(action, &QAction::triggered, this, [this, app] {
            auto current = detail_;
            current->addRunningApp(app);
        });
    }
    addAppMenu_->addSeparator();
    QAction* other = addAppMenu_->addAction(QString::fromUtf8(ProjectDetail::kOtherApp));
    connect(other, &QAction::triggered, this, [this] {
        auto current = detail_;
        current->addOtherApp();
    });
}

void ProjectDetailWidget::setDetail(ProjectDetail detail) {
    const bool rebuildRows = detail.project().items != detail_->project().items ||
                             detail.model().displays.get() != shownDisplays_;
    detail_ = std::make_shared<ProjectDetail>(std::move(detail));
    refresh(rebuildRows);
}

void ProjectDetailWidget::refresh(bool rebuildRows) {
    const Project& project = detail_->project();
    const QString name = styles::plain(project.name);
    if (name_->text() != name) {
        QSignalBlocker blocker(name_);
        name_->setName(name);
    }
    recorder_->setCombo(detail_->combo());
    recorderView_->refresh();
    openNow_->setEnabled(detail_->canOpenNow());
    noItems_->setVisible(detail_->showsNoItemsText());
    if (!rebuildRows) {
        for (auto* row : rows_) row->refresh();
        return;
    }
    shownDisplays_ = detail_->model().displays.get();
    // A row may be the sender of the change that rebuilds it: it goes once its event ends.
    for (auto* row : rows_) {
        rowsLayout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    for (auto& row : detail_->rows()) {
        auto* widget = new ItemRowWidget(std::move(row), noItems_->parentWidget());
        rowsLayout_->addWidget(widget);
        rows_.push_back(widget);
    }
}

} // namespace qb
