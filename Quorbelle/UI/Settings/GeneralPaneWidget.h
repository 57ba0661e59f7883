#pragma once
// The "General" pane's widgets: one group per section in a scrolling form, the highlight
// group third. Refreshed in place on every model change, every control set under a signal
// blocker so that a refresh never writes a setting back.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/GeneralPane.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace qb {

class HighlightSectionWidget;

class GeneralPaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPaneWidget(AppModel& model, QWidget* parent = nullptr);

    GeneralPane& pane() { return pane_; }

    QCheckBox* autoRestore() const { return autoRestore_; }
    QLabel* restoreStatus() const { return restoreStatus_; }
    QPushButton* setUpForMyWork() const { return setUp_; }
    HighlightSectionWidget* highlight() const { return highlight_; }
    QCheckBox* spacesEnabled() const { return spacesEnabled_; }
    QCheckBox* animateMoves() const { return animateMoves_; }
    QCheckBox* showToasts() const { return showToasts_; }
    QLabel* motionCaption() const { return motionCaption_; }
    QSlider* focusDim() const { return focusDim_; }
    QLabel* focusDimText() const { return focusDimText_; }
    QCheckBox* focusCentre() const { return focusCentre_; }
    QCheckBox* dragSnapEnabled() const { return dragSnapEnabled_; }
    QComboBox* dragKey() const { return dragKey_; }
    QLabel* dragCaption() const { return dragCaption_; }
    QComboBox* radialTrigger() const { return radialTrigger_; }
    QLabel* accessValue() const { return accessValue_; }
    QPushButton* grantAccess() const { return grantAccess_; }

private:
    void refresh();

    GeneralPane pane_;
    QCheckBox* autoRestore_ = nullptr;
    QLabel* restoreStatus_ = nullptr;
    QPushButton* setUp_ = nullptr;
    HighlightSectionWidget* highlight_ = nullptr;
    QCheckBox* spacesEnabled_ = nullptr;
    QCheckBox* animateMoves_ = nullptr;
    QCheckBox* showToasts_ = nullptr;
    QLabel* motionCaption_ = nullptr;
    QSlider* focusDim_ = nullptr;
    QLabel* focusDimText_ = nullptr;
    QCheckBox* focusCentre_ = nullptr;
    QCheckBox* dragSnapEnabled_ = nullptr;
    QComboBox* dragKey_ = nullptr;
    QLabel* dragCaption_ = nullptr;
    QComboBox* radialTrigger_ = nullptr;
    QLabel* accessValue_ = nullptr;
    QPushButton* grantAccess_ = nullptr;
    SubscriptionToken token_;
};

} // namespace qb
