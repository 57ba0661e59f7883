#pragma once
// A settings slider whose track takes a click as the user means it: the handle goes to the
// point clicked (and a drag from there moves it on), not one small step toward it. Keys
// move it by a step of its range, and Page Up / Page Down by a tenth.
#include "Quorbelle/UI/Settings/WheelGuard.h"

#include <algorithm>

#include <QMouseEvent>
#include <QRect>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace qb {

class TrackSlider : public WheelGuarded<QSlider> {
public:
    explicit TrackSlider(Qt::Orientation orientation, QWidget* parent = nullptr)
        : WheelGuarded<QSlider>(orientation, parent) {}

    // The range, with the steps that fit it.
    void setSteps(int minimum, int maximum) {
        setRange(minimum, maximum);
        setSingleStep(std::max(1, (maximum - minimum) / 100));
        setPageStep(std::max(1, (maximum - minimum) / 10));
    }

    // The value a press at the point puts the handle's centre on.
    int valueAt(const QPoint& point) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const bool across = orientation() == Qt::Horizontal;
        const int length = across ? handle.width() : handle.height();
        const int start = across ? groove.x() : groove.y();
        const int span = (across ? groove.width() : groove.height()) - length;
        const int at = (across ? point.x() : point.y()) - start - length / 2;
        return QStyle::sliderValueFromPosition(minimum(), maximum(), at, span, option.upsideDown);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            // A press on the handle itself only takes hold of it.
            if (!handle.contains(event->position().toPoint())) setValue(valueAt(event->position().toPoint()));
        }
        WheelGuarded<QSlider>::mousePressEvent(event);
    }
};

} // namespace qb
