#pragma once
// Synthetic input: mouse and key events this program makes and posts into the system's
// input stream as if the user's hands had caused them, and moving the pointer without any
// event. Shaped after the platform's event interface: events are made from an event source
// of the combined (HID) system state, making any event may fail, and an event is posted at
// the HID tap, where the window server handles it like real input.
//
// Points are global display coordinates: origin at the top left of the primary display,
// y down (the accessibility interface's coordinates).
#include "Platform/InputEvents.h"
#include "Platform/Types.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qb {

enum class SyntheticEventType {
    null,  // an empty event: made only to read the pointer's position
    mouseMoved,
    leftMouseDown,
    leftMouseDragged,
    leftMouseUp,
    keyDown,
    keyUp,
};

// The key-family bit that arrow and keypad keys carry, beside the modifier flags of
// InputEvents.h; and the four modifier keys without any key-family bit.
inline constexpr uint64_t kEventFlagNumericPad = 0x200000;
inline constexpr uint64_t kEventFlagModifierKeys = kEventFlagShift | kEventFlagControl | kEventFlagOption | kEventFlagCommand;

// The events of one source share its identity; the window server tells sources apart.
class SyntheticEventSource {
public:
    virtual ~SyntheticEventSource() = default;
    virtual uint64_t identifier() const = 0;
};

struct SyntheticEvent {
    SyntheticEventType type = SyntheticEventType::null;
    Point location;          // where the pointer is for a mouse event; the pointer's position for an empty one
    int64_t deltaX = 0;      // a mouse event's delta fields (whole points)
    int64_t deltaY = 0;
    uint16_t keyCode = 0;    // a key event's virtual key code
    uint64_t flags = 0;
    uint64_t sourceID = 0;   // the source it was made from; 0 without one
};

class SyntheticInput {
public:
    virtual ~SyntheticInput() = default;

    // A source of the combined system state; none when it cannot be made (events can
    // still be made without one).
    virtual std::shared_ptr<SyntheticEventSource> makeSource() = 0;
    // An empty event, whose location is where the pointer is now; none when it cannot be made.
    virtual std::optional<SyntheticEvent> makeEmptyEvent(const SyntheticEventSource* source) = 0;
    // A left-button mouse event of the type (moved, down, dragged, up) at the point.
    virtual std::optional<SyntheticEvent> makeMouseEvent(const SyntheticEventSource* source, SyntheticEventType type,
                                                         Point point) = 0;
    virtual std::optional<SyntheticEvent> makeKeyEvent(const SyntheticEventSource* source, uint16_t keyCode,
                                                       bool keyDown) = 0;
    // Posts at the HID tap: the window server treats it like the user's own input.
    virtual void post(const SyntheticEvent& event) = 0;
    // Moves the pointer without posting any event.
    virtual void warpPointer(Point point) = 0;
};

// How a gesture of synthetic events waits between its events: for real on the gesture's
// own background queue; the simulation records the waits instead.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(double seconds) = 0;
};

} // namespace qb
