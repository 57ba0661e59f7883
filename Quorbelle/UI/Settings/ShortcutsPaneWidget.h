#pragma once
// The "Shortcuts" pane's widgets: the refusal warning, one group per action group with a
// recorder row per action, and the reset button. The recorders live as long as the pane;
// its going away (a pane switch) stops any of them that records.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/ShortcutRecorder.h"
#include "Quorbelle/Settings/ShortcutsPane.h"

#include <QWidget>

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

namespace qb {

class RecorderView;

class ShortcutsPaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsPaneWidget(AppModel& model, QWidget* parent = nullptr);
    ~ShortcutsPaneWidget() override;

    ShortcutsPane& pane() { return pane_; }
    QGroupBox* warningBox() const { return warningBox_; }
    QLabel* warning() const { return warning_; }
    QLabel* warningSymbol() const { return warningSymbol_; }
    QPushButton* resetButton() const { return reset_; }
    // The row of the action.
    RecorderView* rowOf(ShortcutAction action) const;
    ShortcutRecorder& recorderOf(ShortcutAction action) const;

private:
    void refresh();
    // Every label button as wide as the widest, so the ✕ buttons stand in one column even
    // where a session names keys in words ("Ctrl+Alt+Shift+Tab").
    void alignLabels();

    ShortcutsPane pane_;
    // Declared before the rows so that they go after them.
    std::vector<std::unique_ptr<ShortcutRecorder>> recorders_;
    std::vector<RecorderView*> rows_;
    QGroupBox* warningBox_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* warningSymbol_ = nullptr;
    QPushButton* reset_ = nullptr;
    SubscriptionToken token_;
    std::vector<SubscriptionToken> recorderTokens_;
};

} // namespace qb
