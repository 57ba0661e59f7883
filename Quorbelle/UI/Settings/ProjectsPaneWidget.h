#pragma once
// The "Projects" pane's widgets: the project list with its buttons, a divider, and the
// selected project's editor or the explanation. Built anew each time the pane is shown;
// refreshed in place on every change of the model, so typing into the editor keeps focus.
// While the pane's `addingURL` is set, the Add Web Page sheet is open over the window.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/ProjectsPane.h"
#include "Quorbelle/UI/Settings/AddURLSheetDialog.h"
#include "Quorbelle/UI/Settings/ElidingLabel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace qb {

class ProjectDetailWidget;

class ProjectsPaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsPaneWidget(AppModel& model, QWidget* parent = nullptr);
    ~ProjectsPaneWidget() override;

    ProjectsPane& pane() { return pane_; }
    QListWidget* list() const { return list_; }
    // The caption under the row's name.
    ElidingLabel* captionOf(int row) const;
    ElidingLabel* nameOf(int row) const;
    QToolButton* newButton() const { return new_; }
    QToolButton* deleteButton() const { return delete_; }
    QPushButton* captureButton() const { return capture_; }
    // None while the explanation shows.
    ProjectDetailWidget* detail() const { return detail_; }
    // The editor's scroll area.
    QScrollArea* detailArea() const { return detailArea_; }
    QWidget* emptyState() const { return empty_; }
    // The open Add Web Page sheet, if any.
    AddURLSheetDialog* sheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshList();
    void refreshDetail();
    void refreshSheet();

    ProjectsPane pane_;
    QListWidget* list_;
    QToolButton* new_;
    QToolButton* delete_;
    QPushButton* capture_;
    QScrollArea* detailArea_;
    ProjectDetailWidget* detail_ = nullptr;
    QWidget* empty_;
    QPointer<AddURLSheetDialog> sheet_;
    bool refreshing_ = false;
    SubscriptionToken modelToken_, paneToken_;
};

} // namespace qb
