#pragma once
// The Add Web Page sheet (Edit Web Page for a page of the project): a window-modal dialog
// over the window of its parent, built anew at each opening. Escape is "Cancel", Return the
// default button "Add" or "Save" (only while it is enabled). `done` runs once, with the item on "Add" and none on "Cancel" or closing.
#include "Quorbelle/Settings/AddURLSheet.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qb {

class AddURLSheetDialog : public QDialog {
    Q_OBJECT
public:
    // Given `editing`, a page of the project, the sheet edits that page (see `AddURLSheet`).
    AddURLSheetDialog(AppModel& model, AddURLSheet::Done done, Placement placement, QWidget* parent = nullptr,
                      std::optional<ProjectItem> editing = std::nullopt);

    AddURLSheet& sheet() { return sheet_; }
    QLineEdit* addressField() const { return address_; }
    QComboBox* browserPicker() const { return browser_; }
    QComboBox* profilePicker() const { return profile_; }
    QLabel* profileLabel() const { return profileLabel_; }
    // Why "Add" is off; hidden while there is nothing to say.
    QLabel* reasonLabel() const { return reason_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return add_; }

public Q_SLOTS:
    // Shows the sheet with the cursor after the address it starts with, nothing selected.
    void open() override;
    void reject() override;

private:
    void fillBrowsers();
    void fillProfiles();
    void refresh();

    bool finished_ = false;
    AddURLSheet sheet_;
    QLineEdit* address_;
    QComboBox* browser_;
    QLabel* profileLabel_;
    QComboBox* profile_;
    QLabel* reason_;
    QPushButton* cancel_;
    QPushButton* add_;
};

} // namespace qb
