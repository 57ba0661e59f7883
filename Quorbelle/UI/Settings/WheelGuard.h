#pragma once
// A control in a scrolling pane that only takes the mouse wheel once it has the focus, so that
// scrolling the pane past a slider or a picker never changes (and stores) its value.
#include <QWheelEvent>

namespace qb {

template <class Control>
class WheelGuarded : public Control {
public:
    template <class... Args>
    explicit WheelGuarded(Args&&... args) : Control(std::forward<Args>(args)...) {
        this->setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (!this->hasFocus()) {
            event->ignore();  // the pane scrolls instead
            return;
        }
        Control::wheelEvent(event);
    }
};

} // namespace qb
