#pragma once
// The permission window's content: the program's symbol, the header, three numbered steps,
// the note, and the status row with its one button. It shows the plain view's texts and
// follows every change the model publishes; the button and Return press the view's button.
#include "Quorbelle/Onboarding/PermissionView.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace qb {

class SymbolView;

class PermissionWidget : public QWidget {
public:
    // The status symbol's green, as the status row draws it.
    static const QColor kGranted;

    explicit PermissionWidget(std::shared_ptr<PermissionView> view, QWidget* parent = nullptr);

    // Shows the view's texts as they are now.
    void refresh();

    QPushButton* button() const { return button_; }
    QLabel* statusLabel() const { return status_; }
    SymbolView* statusSymbol() const { return statusSymbol_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<PermissionView> view_;
    SubscriptionToken token_;
    QLabel* title_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* steps_[3] = {nullptr, nullptr, nullptr};
    QLabel* note_ = nullptr;
    SymbolView* statusSymbol_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* button_ = nullptr;
};

} // namespace qb
