// The hand of the Spaces mover: a free spot on a window's title bar, and the synthetic
// press, drag, desktop shortcut and release that carry the window to another desktop.
#include "Quorbelle/Tools/SpacesController.h"

#include <cmath>

namespace qb {

std::optional<Point> SpacesController::findGrabPoint(const AXWindow& window, const Rect& frame) {
    // From just right of the window's buttons, where the title bar is the window's own.
    Point base = window.zoomButtonPoint().value_or(Point{frame.minX() + 70, frame.minY() + 14});
    const double startX = base.x + 10;
    for (double y : {base.y, frame.minY() + 6})
        for (double x = startX; x < frame.maxX() - 40; x += 24)
            if (window.ownsPoint(Point{x, y})) return Point{x, y};
    return std::nullopt;
}

bool SpacesController::postMouseEvent(SyntheticInput& input, const SyntheticEventSource* source,
                                      SyntheticEventType type, Point& last, Point point) {
    auto event = input.makeMouseEvent(source, type, point);
    if (event && type == SyntheticEventType::leftMouseDragged) {
        event->deltaX = static_cast<int64_t>(std::trunc(point.x - last.x));
        event->deltaY = static_cast<int64_t>(std::trunc(point.y - last.y));
    }
    if (event) input.post(*event);
    last = point;
    return event.has_value();
}

namespace {

// A key press: down, a moment, up, a moment, then time for the desktop to slide over.
void pressKey(SyntheticInput& input, Sleeper& sleeper, const SyntheticEventSource* source, uint16_t keyCode,
              uint64_t flags) {
    for (bool down : {true, false}) {
        if (auto event = input.makeKeyEvent(source, keyCode, down)) {
            event->flags = flags;
            input.post(*event);
        }
        sleeper.sleep(SpacesController::kAfterKeyEvent);
    }
    sleeper.sleep(SpacesController::kAfterKeyPress);
}

} // namespace

void SpacesController::performGesture(SyntheticInput& input, Sleeper& sleeper, const SpaceMovePlan::Step& step,
                                      Point grab) {
    using T = SyntheticEventType;
    // 1. Where the pointer is, to put it back at the end; unknown when no event can be made.
    auto source = input.makeSource();
    std::optional<Point> pointerWas;
    if (auto empty = input.makeEmptyEvent(source.get())) pointerWas = empty->location;
    // 2-4.
    Point last = grab;
    postMouseEvent(input, source.get(), T::mouseMoved, last, grab);
    sleeper.sleep(kAfterMove);
    bool pressed = postMouseEvent(input, source.get(), T::leftMouseDown, last, grab);
    sleeper.sleep(kAfterDown);
    // 5-6. A short drag first, so the window server knows the window is being moved.
    for (int i = 1; i <= kDragSteps; ++i) {
        postMouseEvent(input, source.get(), T::leftMouseDragged, last, Point{grab.x + i, grab.y});
        sleeper.sleep(kAfterDragStep);
    }
    sleeper.sleep(kBeforeKeys);
    // 7-8. The shortcut, while the window is held.
    if (step.kind == SpaceMovePlan::Step::Kind::desktop) {
        if (step.desktop >= 1 && step.desktop <= 9)
            pressKey(input, sleeper, source.get(), kDesktopKeyCodes[step.desktop - 1], kDesktopKeyFlags);
    } else {
        for (int i = 0; i < step.count; ++i)
            pressKey(input, sleeper, source.get(), step.right ? kRightArrowKey : kLeftArrowKey, kArrowKeyFlags);
    }
    // 10-11.
    const Point release{grab.x + kCarried, grab.y};
    postMouseEvent(input, source.get(), T::leftMouseDragged, last, release);
    sleeper.sleep(kAfterFinalDrag);
    bool released = postMouseEvent(input, source.get(), T::leftMouseUp, last, release);
    if (pressed && !released) {
        // A press without its release leaves the button held for the whole system; try
        // once more from a fresh source.
        auto fresh = input.makeSource();
        postMouseEvent(input, fresh.get(), T::leftMouseUp, last, release);
    }
    sleeper.sleep(kAfterUp);
    // 13-14.
    if (pointerWas) input.warpPointer(*pointerWas);
    source.reset();
}

} // namespace qb
