#pragma once
// The "Grids" pane's widgets: a grouped form with one group per display (grid picker,
// miniature, "Edit Grid…", "Show on Screen"). Refreshed in place on every model change,
// with every control set under a signal blocker so a refresh never chooses a grid.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/GridsPane.h"
#include "Quorbelle/UI/Settings/NamePicker.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QComboBox;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

class QLabel;

namespace qb {

// The miniature of a grid; its height is fixed by the pane.
class GridPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit GridPreviewView(QWidget* parent = nullptr);
    void setPreview(GridPreview preview);
    const GridPreview& preview() const { return preview_; }
    // What a tile's label is drawn over and in: the number's and the name's shades, each
    // readable on that ground.
    struct LabelShades {
        QColor ground, number, name;
    };
    LabelShades labelShades(const GridPreview::Layout& layout, const GridPreview::Tile& tile) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GridPreview preview_;
};

class GridsPaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridsPaneWidget(AppModel& model, QWidget* parent = nullptr);

    GridsPane& pane() { return pane_; }

    struct SectionWidgets {
        std::string monitorID;
        NameBox* box = nullptr;
        NamePicker* picker = nullptr;
        GridPreviewView* preview = nullptr;
        QPushButton* edit = nullptr;
        QPushButton* show = nullptr;
        QLabel* note = nullptr;
    };
    const std::vector<SectionWidgets>& sectionWidgets() const { return sections_; }

private:
    void refresh();
    void rebuild(const std::vector<GridsPane::Section>& sections);

    GridsPane pane_;
    QVBoxLayout* form_ = nullptr;
    std::vector<SectionWidgets> sections_;
    // What each section shows, as last built: a section is only refilled when it changed.
    std::vector<GridsPane::Section> shown_;
    SubscriptionToken token_;
};

} // namespace qb
