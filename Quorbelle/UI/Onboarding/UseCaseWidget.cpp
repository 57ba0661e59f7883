#include "Quorbelle/UI/Onboarding/UseCaseWidget.h"

#include "Quorbelle/UI/Onboarding/OnboardingLook.h"
#include "Quorbelle/UI/Settings/AppIconView.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/SymbolView.h"
#include "Quorbelle/UI/Symbols.h"

#include <QCheckBox>
#include <algorithm>
#include <QScrollBar>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace qb {

namespace look = onboardinglook;

namespace {

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

// Removes every row of a layout of rows.
void clearRows(QVBoxLayout* rows) {
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
}

// A row of the review's content: indented under its section's title.
QWidget* indentedRow(QWidget* parent, QHBoxLayout*& layout, int spacing = -1) {
    auto* row = new QWidget(parent);
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(26, 0, 0, 0);
    if (spacing >= 0) layout->setSpacing(spacing);
    return row;
}

// A section's line in place of rows it has none of.
QWidget* noteRow(const std::string& text, QWidget* parent) {
    QHBoxLayout* layout = nullptr;
    QWidget* row = indentedRow(parent, layout);
    layout->addWidget(look::label(text, look::font(look::kBody), look::secondary(), false, row));
    layout->addStretch(1);
    return row;
}

QWidget* sectionHeader(const UseCaseView::Section& section, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolView(section.symbol, 16, look::primary(), header));
    layout->addWidget(look::label(section.title, look::font(look::kHeadline, QFont::Bold), look::primary(), false, header));
    layout->addStretch(1);
    return header;
}

} // namespace

// ---- Tile -------------------------------------------------------------------------------

UseCaseTile::UseCaseTile(UseCaseView::Tile tile, QWidget* parent) : QAbstractButton(parent), tile_(std::move(tile)) {
    setMinimumHeight(kMinimumHeight);
    setMinimumWidth(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A button of its own: Tab reaches it and Space picks it.
    setFocusPolicy(Qt::StrongFocus);
    setText(QString::fromStdString(tile_.title));
}

void UseCaseTile::setTile(const UseCaseView::Tile& tile) {
    if (tile == tile_) return;
    tile_ = tile;
    update();
}

QSize UseCaseTile::sizeHint() const { return QSize(160, kMinimumHeight); }

void UseCaseTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool picked = tile_.badge.has_value();
    const QColor accent = look::accent();
    const QColor primary = look::primary();
    const double line = picked ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, kCornerRadius, kCornerRadius);
    p.fillPath(shape, picked ? withAlpha(accent, 0.16) : withAlpha(primary, 0.04));
    p.setPen(QPen(picked ? accent : withAlpha(primary, 0.1), line));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // Symbol over title, centred as one block.
    const QFont titleFont = look::font(look::kCallout, QFont::Medium);
    const QFontMetricsF metrics(titleFont);
    const QRectF textArea(8, 0, width() - 16, height());
    const QRectF textBounds = metrics.boundingRect(textArea, Qt::AlignHCenter | Qt::TextWordWrap,
                                                   QString::fromStdString(tile_.title));
    const double blockHeight = 34 + 10 + textBounds.height();
    const double top = (height() - blockHeight) / 2;
    symbols::draw(p, tile_.symbol, QRectF(width() / 2.0 - 17, top, 34, 34), primary);
    p.setPen(primary);
    p.setFont(titleFont);
    p.drawText(QRectF(8, top + 44, width() - 16, textBounds.height() + 2), Qt::AlignHCenter | Qt::TextWordWrap,
               QString::fromStdString(tile_.title));

    if (hasFocus()) {
        // The keyboard focus: a ring inside the border, apart from a pick's accent edge.
        const QRectF ring = QRectF(rect()).adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
        p.setPen(QPen(accent, kFocusWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ring, kCornerRadius - kFocusInset, kCornerRadius - kFocusInset);
    }

    if (picked) {
        const QRectF badge(width() - 8 - 20, 8, 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.setFont(look::font(look::kCaption, QFont::Bold));
        p.drawText(badge, Qt::AlignCenter, QString::number(*tile_.badge));
    }
}

// ---- Window content ---------------------------------------------------------------------

UseCaseWidget::UseCaseWidget(std::shared_ptr<UseCaseView> view, QWidget* parent) : QWidget(parent), view_(std::move(view)) {
    pages_ = new QStackedLayout(this);
    choosePage_ = buildChoose();
    reviewPage_ = buildReview();
    pages_->addWidget(choosePage_);
    pages_->addWidget(reviewPage_);
    QPointer<UseCaseWidget> self(this);
    token_ = view_->observe([self] {
        if (self) self->refresh();
    });
    refresh();
}

QWidget* UseCaseWidget::buildChoose() {
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(28, 28, 28, 28);
    outer->setSpacing(18);
    // The question and the tiles scroll where the screen is small; the buttons stay in sight.
    auto* scroll = new QScrollArea(page);
    scroll->setFocusPolicy(Qt::NoFocus);  // the tiles take the keyboard, not their frame
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(look::label(view_->question(), look::font(look::kTitle, QFont::DemiBold), look::primary(), true, content));
    column->addWidget(look::label(UseCaseView::kExplanation, look::font(look::kBody), look::secondary(), true, content));

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    int index = 0;
    for (const auto& tile : view_->tiles()) {
        auto* button = new UseCaseTile(tile, content);
        const UseCase useCase = tile.useCase;
        connect(button, &QAbstractButton::clicked, this, [this, useCase] {
            view_->toggle(useCase);
            refresh();
        });
        const int columns = int(UseCaseView::kTileColumns);
        grid->addWidget(button, index / columns, index % columns);
        button->installEventFilter(this);
        tiles_.push_back(button);
        ++index;
    }
    for (int c = 0; c < int(UseCaseView::kTileColumns); ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* row = new QHBoxLayout();
    dismiss_ = new QPushButton(QString::fromStdString(view_->dismissTitle()), page);
    continue_ = new QPushButton(UseCaseView::kContinue, page);
    continue_->setDefault(true);
    row->addWidget(dismiss_);
    row->addStretch(1);
    row->addWidget(continue_);
    outer->addLayout(row);
    connect(dismiss_, &QPushButton::clicked, this, [this] { view_->dismiss(); });
    connect(continue_, &QPushButton::clicked, this, [this] {
        view_->pressContinue();
        refresh();
    });
    return page;
}

QWidget* UseCaseWidget::buildReview() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addWidget(look::label(UseCaseView::kReviewTitle, look::font(look::kTitle, QFont::DemiBold), look::primary(), true, page));

    scroll_ = new QScrollArea(page);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reviewContent_ = new QWidget(scroll_);
    auto* sections = new QVBoxLayout(reviewContent_);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(18);
    QVBoxLayout** bodies[] = {&gridRows_, &shapeRows_, &projectRows_};
    for (size_t i = 0; i < UseCaseView::sections().size(); ++i) {
        auto* section = new QVBoxLayout();
        section->setSpacing(8);
        section->addWidget(sectionHeader(UseCaseView::sections()[i], reviewContent_));
        if (i == 0) {
            QHBoxLayout* layout = nullptr;
            QWidget* row = indentedRow(reviewContent_, layout);
            gridsSwitch_ = new QCheckBox(UseCaseView::kGridsSwitch, row);
            layout->addWidget(gridsSwitch_);
            layout->addStretch(1);
            section->addWidget(row);
            connect(gridsSwitch_, &QCheckBox::toggled, this, [this](bool on) {
                view_->setSetGrids(on);
                refresh();
            });
        }
        auto* body = new QVBoxLayout();
        body->setSpacing(8);
        section->addLayout(body);
        *bodies[i] = body;
        sections->addLayout(section);
    }
    sections->addStretch(1);
    scroll_->setWidget(reviewContent_);
    column->addWidget(scroll_, 1);

    auto* row = new QHBoxLayout();
    back_ = new QPushButton(UseCaseView::kBack, page);
    apply_ = new QPushButton(UseCaseView::kApply, page);
    apply_->setDefault(true);
    row->addWidget(back_);
    row->addStretch(1);
    row->addWidget(look::label(UseCaseView::kLaterNote, look::font(look::kCaption), look::secondary(), true, page));
    row->addWidget(apply_);
    column->addLayout(row);
    connect(back_, &QPushButton::clicked, this, [this] {
        view_->back();
        refresh();
    });
    connect(apply_, &QPushButton::clicked, this, [this] { view_->pressApply(); });
    return page;
}

QWidget* UseCaseWidget::appIcon(const std::string& bundleID, int side, QWidget* parent) const {
    auto* icon = new AppIconView(view_->applications(), bundleID, parent);
    icon->setFixedSize(side, side);
    return icon;
}

void UseCaseWidget::fillReview() {
    const UseCaseView::Review review = view_->review();
    // The model tells of every change anywhere; rows rebuilt each time would take away the
    // icons under the pointer before their tooltips could show.
    ShownReview shown{review.grids, review.shapes, review.noShapes, review.projects, review.noProjects};
    if (shownReview_ == shown) return;
    shownReview_ = std::move(shown);
    clearRows(gridRows_);
    clearRows(shapeRows_);
    clearRows(projectRows_);

    for (const auto& g : review.grids) {
        QHBoxLayout* layout = nullptr;
        QWidget* row = indentedRow(reviewContent_, layout);
        QLabel* name = look::label(g.monitorName, look::font(look::kBody), look::primary(), false, row);
        name->setFixedWidth(200);
        layout->addWidget(name);
        layout->addWidget(new SymbolView(UseCaseView::kArrowSymbol, 14, look::secondary(), row));
        layout->addWidget(look::label(g.gridName, look::font(look::kBody), look::primary(), false, row));
        if (g.already) layout->addWidget(look::label(UseCaseView::kAlready, look::font(look::kBody), look::secondary(), false, row));
        layout->addStretch(1);
        auto* dim = new QGraphicsOpacityEffect(row);
        dim->setOpacity(g.opacity);
        row->setGraphicsEffect(dim);
        row->setObjectName(QString::fromStdString("grid:" + g.monitorID));
        gridRows_->addWidget(row);
    }

    if (review.noShapes) shapeRows_->addWidget(noteRow(*review.noShapes, reviewContent_));
    for (const auto& s : review.shapes) {
        QHBoxLayout* layout = nullptr;
        QWidget* row = indentedRow(reviewContent_, layout);
        layout->addWidget(appIcon(s.bundleID, 18, row));
        layout->addWidget(look::label(s.appName, look::font(look::kBody), look::primary(), false, row));
        layout->addWidget(new SymbolView(UseCaseView::kArrowSymbol, 14, look::secondary(), row));
        layout->addWidget(look::label(s.shapeName, look::font(look::kBody), look::primary(), false, row));
        layout->addStretch(1);
        shapeRows_->addWidget(row);
    }

    if (review.noProjects) projectRows_->addWidget(noteRow(*review.noProjects, reviewContent_));
    for (const auto& p : review.projects) {
        QHBoxLayout* layout = nullptr;
        QWidget* row = indentedRow(reviewContent_, layout, 8);
        QLabel* name = look::label(p.name, look::font(look::kBody), look::primary(), false, row);
        name->setFixedWidth(200);
        layout->addWidget(name);
        for (const auto& app : p.apps) {
            QWidget* icon = appIcon(app.bundleID, 20, row);
            icon->setToolTip(styles::plainToolTip(app.name));
            layout->addWidget(icon);
        }
        if (p.exists) layout->addWidget(look::label(UseCaseView::kExists, look::font(look::kBody), look::secondary(), false, row));
        layout->addStretch(1);
        projectRows_->addWidget(row);
    }
}

void UseCaseWidget::refresh() {
    // The tiles were made in the view's order, one for each of its tiles.
    const auto tiles = view_->tiles();
    for (size_t i = 0; i < tiles.size() && i < tiles_.size(); ++i) tiles_[i]->setTile(tiles[i]);
    dismiss_->setText(QString::fromStdString(view_->dismissTitle()));
    continue_->setEnabled(view_->canContinue());
    {
        const QSignalBlocker block(gridsSwitch_);
        gridsSwitch_->setChecked(view_->setGrids());
    }
    if (view_->step() == 1) {
        pages_->setCurrentWidget(choosePage_);
    } else {
        fillReview();
        pages_->setCurrentWidget(reviewPage_);
    }
}

UseCaseTile* UseCaseWidget::tile(UseCase useCase) const {
    for (UseCaseTile* t : tiles_)
        if (t->tile().useCase == useCase) return t;
    return nullptr;
}

int UseCaseWidget::shownStep() const { return pages_->currentWidget() == choosePage_ ? 1 : 2; }

bool UseCaseWidget::eventFilter(QObject* watched, QEvent* event) {
    // Arrow keys move between the tiles as they are drawn, not in their list order.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto it = std::find(tiles_.begin(), tiles_.end(), watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (it == tiles_.end() || (key->modifiers() & ~Qt::KeypadModifier)) return QWidget::eventFilter(watched, event);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    std::optional<UseCaseView::Arrow> arrow;
    switch (key->key()) {
    case Qt::Key_Left: arrow = rightToLeft ? UseCaseView::Arrow::right : UseCaseView::Arrow::left; break;
    case Qt::Key_Right: arrow = rightToLeft ? UseCaseView::Arrow::left : UseCaseView::Arrow::right; break;
    case Qt::Key_Up: arrow = UseCaseView::Arrow::up; break;
    case Qt::Key_Down: arrow = UseCaseView::Arrow::down; break;
    default: return QWidget::eventFilter(watched, event);
    }
    if (auto next = UseCaseView::tileAfter(size_t(it - tiles_.begin()), tiles_.size(), *arrow))
        tiles_[*next]->setFocus(Qt::OtherFocusReason);
    return true;
}

void UseCaseWidget::keyPressEvent(QKeyEvent* event) {
    // Return presses the step's default button; "Continue" does nothing without a pick.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        QPointer<UseCaseWidget> self(this);
        view_->pressReturn();
        if (self) refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qb
