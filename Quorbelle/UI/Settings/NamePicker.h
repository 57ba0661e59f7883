#pragma once
// Drop-downs and section boxes that show names of the user's (grids, monitors, projects):
// a long name never widens its pane. The picker is at most as wide as a sensible column,
// shrinks with its pane, draws its choice cut with "…" and shows the whole name in its
// tooltip; the box cuts its title the same way.
#include "Quorbelle/UI/Settings/WheelGuard.h"

#include <QComboBox>
#include <QGroupBox>

namespace qb {

class NamePicker : public WheelGuarded<QComboBox> {
public:
    static constexpr int kMaximumHintWidth = 320;
    static constexpr int kMinimumWidth = 110;

    explicit NamePicker(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The choice as drawn at the present width.
    QString shownText() const;
    // Gives every entry its whole name as tooltip; call after filling.
    void namesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect textField() const;
    void updateToolTip();
    void forgetHint();

    // The hint as last measured; measuring stops at the widest the hint may be, so a pane
    // of a hundred pickers of a hundred names each does not shape every name twice.
    mutable QSize hint_;
};

class NameBox : public QGroupBox {
public:
    explicit NameBox(const QString& title, QWidget* parent = nullptr);

    QString fullTitle() const { return full_; }
    void setFullTitle(const QString& title);
    QSize minimumSizeHint() const override;

protected:
    // The whole title shows over the title only, not over the rows.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTitle();
    QString full_;
};

} // namespace qb
