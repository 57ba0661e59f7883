#include "Quorbelle/UI/Onboarding/PermissionWidget.h"

#include "Quorbelle/UI/Onboarding/OnboardingLook.h"
#include "Quorbelle/UI/SymbolView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace look = onboardinglook;

const QColor PermissionWidget::kGranted(52, 199, 89);

PermissionWidget::PermissionWidget(std::shared_ptr<PermissionView> view, QWidget* parent)
    : QWidget(parent), view_(std::move(view)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);

    column->addWidget(new SymbolView(PermissionView::kSymbol, 34, look::secondary(), this), 0, Qt::AlignLeft);

    auto* header = new QVBoxLayout();
    header->setSpacing(6);
    title_ = look::label("", look::font(look::kTitle2, QFont::DemiBold), look::primary(), true, this);
    explanation_ = look::label("", look::font(look::kBody), look::secondary(), true, this);
    header->addWidget(title_);
    header->addWidget(explanation_);
    column->addLayout(header);

    auto* steps = new QVBoxLayout();
    steps->setSpacing(8);
    const QColor circle = look::quaternary();
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        row->addWidget(new look::NumberBadge(i + 1, circle, look::primary(), look::font(look::kCallout, QFont::DemiBold), this),
                       0, Qt::AlignTop);
        steps_[i] = look::label("", look::font(look::kBody), look::primary(), true, this);
        row->addWidget(steps_[i], 1);
        steps->addLayout(row);
    }
    column->addLayout(steps);

    note_ = look::label("", look::font(look::kFootnote), look::tertiary(), true, this);
    column->addWidget(note_);
    column->addStretch(1);

    auto* status = new QHBoxLayout();
    statusSymbol_ = new SymbolView("circle.dotted", 16, look::secondary(), this);
    status_ = look::label("", look::font(look::kBody), look::primary(), false, this);
    button_ = new QPushButton(this);
    button_->setDefault(true);
    status->addWidget(statusSymbol_, 0, Qt::AlignVCenter);
    status->addWidget(status_, 0, Qt::AlignVCenter);
    status->addStretch(1);
    status->addWidget(button_, 0, Qt::AlignVCenter);
    column->addLayout(status);

    connect(button_, &QPushButton::clicked, this, [this] { view_->pressButton(); });
    QPointer<PermissionWidget> self(this);
    token_ = view_->observe([self] {
        if (self) self->refresh();
    });
    refresh();
}

void PermissionWidget::refresh() {
    const PermissionTexts t = view_->texts();
    look::setText(title_, t.title);
    look::setText(explanation_, t.explanation);
    for (int i = 0; i < 3; ++i) look::setText(steps_[i], t.steps[size_t(i)]);
    look::setText(note_, t.note);
    statusSymbol_->setSymbol(t.statusSymbol, t.statusTint == PermissionTexts::Tint::green ? kGranted : look::secondary());
    look::setText(status_, t.statusText);
    button_->setText(QString::fromStdString(t.buttonText));
}

void PermissionWidget::keyPressEvent(QKeyEvent* event) {
    // The status button is the default button: Return presses it wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        view_->pressButton();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qb
