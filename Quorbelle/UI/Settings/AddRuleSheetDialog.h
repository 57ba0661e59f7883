#pragma once
// The "Add App Rule" sheet as a window-modal dialog over its parent's window: the three
// pickers, the miniature of the chosen zone, the grid's caption, "Cancel" (also Escape)
// and "Add" (also Return). Built anew at each opening; it shows `AddRuleSheet` and
// evaluates it again on every model change, setting its controls under signal blockers.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/AddRuleSheet.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;

namespace qb {

class MiniZoneView;

class AddRuleSheetDialog : public QDialog {
    Q_OBJECT
public:
    AddRuleSheetDialog(AppModel& model, QWidget* parent);

    AddRuleSheet& sheet() { return sheet_; }
    // The box that groups the pickers, the preview and its caption.
    QGroupBox* group() const { return group_; }
    QComboBox* appPicker() const { return apps_; }
    QComboBox* monitorPicker() const { return monitors_; }
    QComboBox* zonePicker() const { return zones_; }
    MiniZoneView* preview() const { return preview_; }
    QLabel* caption() const { return caption_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return add_; }
    // Whether the zone picker, the miniature and the caption are part of the form now.
    bool showsZoneRow() const;
    bool showsPreview() const;

    // Escape: the sheet's "Cancel".
    void reject() override;

private:
    void refresh();

    AddRuleSheet sheet_;
    QGroupBox* group_ = nullptr;
    QFormLayout* form_ = nullptr;
    QComboBox* apps_ = nullptr;
    QComboBox* monitors_ = nullptr;
    QComboBox* zones_ = nullptr;
    MiniZoneView* preview_ = nullptr;
    QLabel* caption_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* add_ = nullptr;
    SubscriptionToken token_;
};

} // namespace qb
