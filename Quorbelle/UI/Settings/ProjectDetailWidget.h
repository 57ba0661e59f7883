#pragma once
// The project editor's widgets: name, hot key, "Open Project Now", one row per item and
// the buttons that add items. The pane hands it the stored project after every change;
// it updates in place, so the name field being typed into keeps its focus and cursor.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/ProjectDetail.h"
#include "Quorbelle/Settings/ShortcutRecorder.h"
#include "Quorbelle/UI/Settings/NameField.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Settings/ElidingLabel.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qb {

class AddURLSheetDialog;
class RecorderView;

// A label in the text style and the secondary shade (captions, explanations).
void secondaryShade(QLabel* label, styles::TextStyle style);

// One item of the project.
class ItemRowWidget : public QWidget {
    Q_OBJECT
public:
    ItemRowWidget(ItemRow row, QWidget* parent = nullptr);

    ItemRow& row() { return row_; }
    ElidingLabel* nameLabel() const { return name_; }
    QLabel* kindLabel() const { return kind_; }
    ElidingLabel* placementLabel() const { return placement_; }
    // None for a placement without a grid.
    QWidget* miniZone() const { return mini_; }
    QPushButton* placeButton() const { return place_; }
    QToolButton* trashButton() const { return trash_; }
    // A page's "Edit…", and the sheet it opened while that is open; none for apps and documents.
    QToolButton* editButton() const { return edit_; }
    AddURLSheetDialog* editSheet() const { return editSheet_; }
    // Opens the page in the web page sheet; "Save" stores the changed page.
    void editPage();

    // What depends on the model rather than on the item: the caption (a monitor's nickname)
    // and the "Place" menu (displays, their names and grids), read again now.
    void refresh();
    // Fills "Place" from the displays and grids now; also each time it opens.
    void fillPlaceMenu();

private:
    ItemRow row_;
    std::vector<ItemRow::PlaceMenu> shownMenus_;
    bool menuFilled_ = false;
    ElidingLabel* name_;
    QLabel* kind_;
    ElidingLabel* placement_;
    QWidget* mini_ = nullptr;
    QPushButton* place_;
    QToolButton* trash_;
    QToolButton* edit_ = nullptr;
    QPointer<AddURLSheetDialog> editSheet_;
};

class ProjectDetailWidget : public QWidget {
    Q_OBJECT
public:
    ProjectDetailWidget(ProjectDetail detail, QWidget* parent = nullptr);
    ~ProjectDetailWidget() override;

    // The editor as built from the stored project now.
    void setDetail(ProjectDetail detail);
    const std::shared_ptr<ProjectDetail>& detail() const { return detail_; }

    QLineEdit* nameField() const { return name_; }
    RecorderView* shortcutRow() const { return recorderView_; }
    KeyRecorder& recorder() const { return *recorder_; }
    QPushButton* openNowButton() const { return openNow_; }
    QLabel* noItemsLabel() const { return noItems_; }
    const std::vector<ItemRowWidget*>& rows() const { return rows_; }
    QPushButton* addAppButton() const { return addApp_; }
    // The "Add App" menu as it is built when it opens.
    QMenu* addAppMenu() const { return addAppMenu_; }
    void fillAddAppMenu();
    QPushButton* addDocumentButton() const { return addDocument_; }
    QPushButton* addWebPageButton() const { return addWebPage_; }

private:
    void refresh(bool rebuildRows);

    std::shared_ptr<ProjectDetail> detail_;
    std::vector<Display> shownDisplays_;
    std::unique_ptr<KeyRecorder> recorder_;
    NameField* name_;
    RecorderView* recorderView_;
    QPushButton* openNow_;
    QLabel* noItems_;
    QVBoxLayout* rowsLayout_;
    std::vector<ItemRowWidget*> rows_;
    QPushButton* addApp_;
    QMenu* addAppMenu_;
    QPushButton* addDocument_;
    QPushButton* addWebPage_;
};

} // namespace qb
