#pragma once
// Input events: monitors that watch keys, modifier keys and the mouse. A local monitor sees this program's own events (a key typed while one of its
// panels is key) before they reach their target and may swallow them; a global monitor
// sees the events that other applications receive and can never change them. Handlers run
// on the main loop, synchronously, in the order the monitors were added.
#include "Platform/Subscription.h"
#include "Platform/Types.h"

#include <cstdint>
#include <functional>

namespace qb {

// Event kinds, numbered as the platform numbers them; an event mask has bit n set for the
// kind numbered n.
enum class InputEventType : uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
};

using InputEventMask = uint64_t;

constexpr InputEventMask eventMask(InputEventType type) { return InputEventMask(1) << uint32_t(type); }

inline constexpr InputEventMask kKeyDownMask = eventMask(InputEventType::keyDown);  // 0x400

// Modifier flags of an event (the key families, not the sides).
inline constexpr uint64_t kEventFlagShift = 0x20000;
inline constexpr uint64_t kEventFlagControl = 0x40000;
inline constexpr uint64_t kEventFlagOption = 0x80000;
inline constexpr uint64_t kEventFlagCommand = 0x100000;
inline constexpr uint64_t kEventFlagFunction = 0x800000;

// Bits of the pressed mouse buttons.
inline constexpr uint32_t kLeftMouseButton = 1;
inline constexpr uint32_t kRightMouseButton = 2;

struct InputEvent {
    InputEventType type = InputEventType::keyDown;
    // The virtual key code (key down, key up, flags changed: the modifier key that changed);
    // 0 for mouse events.
    uint32_t keyCode = 0;
    uint64_t modifierFlags = 0;
    // The pointer in screen coordinates (origin bottom-left of the primary display, y up).
    Point location;
    // The mouse buttons held when the event happened (kLeftMouseButton, kRightMouseButton).
    uint32_t pressedButtons = 0;

    bool operator==(const InputEvent&) const = default;

    bool matches(InputEventMask mask) const { return (mask & eventMask(type)) != 0; }
    static InputEvent keyDown(uint32_t keyCode, uint64_t flags = 0) {
        return {InputEventType::keyDown, keyCode, flags, {}, 0};
    }
};

// Answers true to swallow the event: it goes no further, to no later monitor and not to its
// target.
using LocalInputMonitor = std::function<bool(const InputEvent&)>;
using GlobalInputMonitor = std::function<void(const InputEvent&)>;

class InputEvents {
public:
    virtual ~InputEvents() = default;

    // Dropping the token removes the monitor; a handler may drop its own or another's token
    // while it runs. None when the platform refuses the monitor.
    virtual SubscriptionToken addLocalMonitor(InputEventMask mask, LocalInputMonitor handler) = 0;
    virtual SubscriptionToken addGlobalMonitor(InputEventMask mask, GlobalInputMonitor handler) = 0;
};

} // namespace qb
