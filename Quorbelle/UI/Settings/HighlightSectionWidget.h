#pragma once
// The "Highlight" group of the General pane: the live preview, the style segments, the
// strength sliders, the line width, the accent switch, the colour well and the reset.
// Refreshed in place whenever the look changes, every control set under a signal blocker.
#include "Platform/Subscription.h"
#include "Platform/UIPreferences.h"
#include "Quorbelle/Settings/HighlightSection.h"

#include <QGroupBox>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace qb {

// The preview row: the current look on a dark and on a light panel.
class HighlightPreviewView : public QWidget {
    Q_OBJECT
public:
    HighlightPreviewView(HighlightSettings& h, std::shared_ptr<UIPreferences> preferences, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HighlightSettings& h_;
    std::shared_ptr<UIPreferences> preferences_;
    SubscriptionToken token_;
};

class HighlightSectionWidget : public QGroupBox {
    Q_OBJECT
public:
    HighlightSectionWidget(HighlightSettings& h, std::shared_ptr<Alerts> alerts,
                           std::shared_ptr<UIPreferences> preferences, QWidget* parent = nullptr);

    HighlightSection& section() { return section_; }
    HighlightPreviewView* preview() const { return preview_; }
    // The style segments, in the order of the styles.
    const std::vector<QPushButton*>& styleButtons() const { return styleButtons_; }
    // Burn, glow depth and colour fringe; each row holds its label, slider and caption.
    const std::vector<QSlider*>& sliders() const { return sliders_; }
    const std::vector<QWidget*>& sliderRows() const { return sliderRows_; }
    QCheckBox* bloom() const { return bloom_; }
    const std::vector<QPushButton*>& lineButtons() const { return lineButtons_; }
    QCheckBox* useAccent() const { return useAccent_; }
    QWidget* colourRow() const { return colourRow_; }
    QToolButton* colourWell() const { return colourWell_; }
    QPushButton* resetButton() const { return reset_; }

private:
    void refresh();

    HighlightSection section_;
    HighlightPreviewView* preview_;
    std::vector<QPushButton*> styleButtons_;
    std::vector<QSlider*> sliders_;
    std::vector<QWidget*> sliderRows_;
    QCheckBox* bloom_;
    std::vector<QPushButton*> lineButtons_;
    QCheckBox* useAccent_;
    QWidget* colourRow_;
    QToolButton* colourWell_;
    QPushButton* reset_;
    SubscriptionToken token_;
};

} // namespace qb
