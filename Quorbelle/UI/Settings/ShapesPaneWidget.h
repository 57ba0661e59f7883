#pragma once
// The "App Shapes" pane's widgets: five groups (placing at launch, last sizes, widths,
// learned corrections, open apps). Refreshed in place on every model change, controls set
// under signal blockers; the rows of corrections and of open apps are only made anew when
// their list changes, and then the old ones are deleted later (one of them may be the
// sender of the signal that led to the change).
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/ShapesPane.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace qb {

class ShapesPaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShapesPaneWidget(AppModel& model, QWidget* parent = nullptr);

    ShapesPane& pane() { return pane_; }

    // Slider positions per millimetre: the slider reports tenths, as a continuous one would.
    static constexpr int kSliderScale = 10;

    struct WidthWidgets {
        AppShape shape;
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
        QLabel* caption = nullptr;
    };
    struct CorrectionWidgets {
        QLabel* title = nullptr;
        QLabel* subtitle = nullptr;
        QToolButton* forget = nullptr;
    };
    struct AppWidgets {
        QLabel* name = nullptr;
        QLabel* builtIn = nullptr;
        QComboBox* picker = nullptr;
    };

    QCheckBox* placeOnLaunch() const { return placeOnLaunch_; }
    QLabel* placeFootnote() const { return placeFootnote_; }
    QCheckBox* rememberSizes() const { return rememberSizes_; }
    QLabel* sizesText() const { return sizesText_; }
    QCheckBox* reopenWhereLast() const { return reopenWhereLast_; }
    QPushButton* forgetSizes() const { return forgetSizes_; }
    const std::vector<WidthWidgets>& widthWidgets() const { return widths_; }
    QLabel* noCorrections() const { return noCorrections_; }
    const std::vector<CorrectionWidgets>& correctionWidgets() const { return correctionWidgets_; }
    QPushButton* resetCorrections() const { return resetCorrections_; }
    const std::vector<AppWidgets>& appWidgets() const { return appWidgets_; }

private:
    void refresh();
    void rebuildCorrections(const std::vector<ShapesPane::CorrectionRow>& rows);
    void rebuildApps(const std::vector<ShapesPane::ShapeRow>& rows);

    ShapesPane pane_;
    QCheckBox* placeOnLaunch_ = nullptr;
    QLabel* placeFootnote_ = nullptr;
    QCheckBox* rememberSizes_ = nullptr;
    QLabel* sizesText_ = nullptr;
    QCheckBox* reopenWhereLast_ = nullptr;
    QPushButton* forgetSizes_ = nullptr;
    std::vector<WidthWidgets> widths_;
    QVBoxLayout* correctionsLayout_ = nullptr;
    QLabel* noCorrections_ = nullptr;
    QWidget* correctionRows_ = nullptr;
    std::vector<CorrectionWidgets> correctionWidgets_;
    std::vector<ShapesPane::CorrectionRow> shownCorrections_;
    QPushButton* resetCorrections_ = nullptr;
    QVBoxLayout* appsLayout_ = nullptr;
    QWidget* appRows_ = nullptr;
    std::vector<AppWidgets> appWidgets_;
    std::vector<ShapesPane::ShapeRow> shownApps_;
    SubscriptionToken token_;
};

} // namespace qb
