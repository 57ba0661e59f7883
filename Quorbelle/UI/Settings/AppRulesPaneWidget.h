#pragma once
// The "App Rules" pane's widgets: the group of rule rows (or the explanation while there is
// none) with its footer, and "Add Rule…", which opens the sheet over the settings window.
// Built anew when the pane is selected; refreshed in place on every model change, with
// every control set under a signal blocker so a refresh never writes a rule back. A row
// keeps its widget, and its place, for as long as its rule is stored.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/AppRulesPane.h"
#include "Quorbelle/UI/Settings/AddRuleSheetDialog.h"
#include "Quorbelle/UI/Settings/ElidingLabel.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qb {

class AppIconView;
class MiniZoneView;

// One rule: icon, name, destination, "monitor not connected", miniature, "At launch", the
// on/off switch and the delete button; drawn fainter while the rule is off.
class RuleRowView : public QWidget {
    Q_OBJECT
public:
    RuleRowView(const RuleRow& row, AppModel& model, QWidget* parent = nullptr);
    // Shows the row's rule (the same id) without rebuilding the controls.
    void setRow(const RuleRow& row);
    // The delete button asks the pane, which keeps the rule for ⌃Z.
    void deleteWith(AppRulesPane& pane);

    const RuleRow& row() const { return row_; }
    AppIconView* icon() const { return icon_; }
    ElidingLabel* name() const { return name_; }
    ElidingLabel* destination() const { return destination_; }
    QLabel* notConnected() const { return notConnected_; }
    MiniZoneView* miniZone() const { return miniZone_; }
    QCheckBox* atLaunch() const { return atLaunch_; }
    QCheckBox* enabledSwitch() const { return switch_; }
    QLabel* enabledLabel() const { return switchLabel_; }
    QToolButton* deleteButton() const { return delete_; }
    double opacity() const;

private:
    void setRow(const RuleRow& row, bool first);

    RuleRow row_;
    bool connected_ = true;
    std::string shownDestination_;
    AppIconView* icon_ = nullptr;
    ElidingLabel* name_ = nullptr;
    ElidingLabel* destination_ = nullptr;
    QLabel* notConnected_ = nullptr;
    MiniZoneView* miniZone_ = nullptr;
    QCheckBox* atLaunch_ = nullptr;
    QCheckBox* switch_ = nullptr;
    QLabel* switchLabel_ = nullptr;
    QToolButton* delete_ = nullptr;
};

class AppRulesPaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppRulesPaneWidget(AppModel& model, QWidget* parent = nullptr);
    ~AppRulesPaneWidget() override;

    AppRulesPane& pane() { return pane_; }
    QGroupBox* rulesBox() const { return rulesBox_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* footer() const { return footer_; }
    QPushButton* addButton() const { return add_; }
    // The notice of the latest deletion with its "Undo", shown while one can be undone.
    QWidget* undoNotice() const { return undoNotice_; }
    ElidingLabel* undoText() const { return undoText_; }
    QPushButton* undoButton() const { return undo_; }
    const std::vector<RuleRowView*>& rowViews() const { return rows_; }
    // The open sheet, if any.
    AddRuleSheetDialog* sheet() const { return sheet_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void openSheet();

    AppRulesPane pane_;
    QGroupBox* rulesBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* footer_ = nullptr;
    QPushButton* add_ = nullptr;
    QWidget* undoNotice_ = nullptr;
    ElidingLabel* undoText_ = nullptr;
    QPushButton* undo_ = nullptr;
    std::vector<RuleRowView*> rows_;
    QPointer<AddRuleSheetDialog> sheet_;
    SubscriptionToken token_;
};

} // namespace qb
