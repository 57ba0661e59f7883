#pragma once
// Input-event monitors on X11. The global monitors see other programs' keys and mouse
// through the XInput2 raw events on the root window: the server sends them to whoever
// asks, whichever window has the focus or a grab. A raw event carries neither the
// pointer's position nor the modifier state. The position is asked of the server when a
// pointer event is handled (where the pointer is by then, which is what a monitor of a drag
// wants); a key's event carries the place last asked for, so a hot key waits for no reply.
// The modifier keys and buttons held are followed from the raw presses and releases
// themselves (and from the keys themselves while this program grabs the keyboard, when the
// server sends it no raw events of them), starting from the server's state when the stream starts, since by the time an
// event is handled a quick chord may long be over. Keys typed while this program has the focus are its own:
// they go to the local monitors, delivered by the toolkit's key routing, and the global
// monitors do not see them. Modifier keys are the exception: the toolkit's routing has
// no event for them, so their changes reach the global monitors whichever window has the
// focus. Raw events are selected only while a global monitor lives.
#include "Platform/Support/BasicInputEvents.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11Displays.h"

#include <xcb/xcb_keysyms.h>

#include <map>
#include <memory>
#include <optional>

namespace qb {

// The virtual key code of a key symbol (the inverse of keysymForKeyCode, letters in either
// case, and the modifier keys); none for keys without one.
std::optional<uint32_t> keyCodeForKeysym(xcb_keysym_t keysym);
// The event flags of an X modifier mask (Shift, Control, Mod1 as ⌥, Mod4 as ⌘).
uint64_t eventFlags(uint16_t xModifiers);

class X11InputEvents : public BasicInputEvents {
public:
    X11InputEvents(std::shared_ptr<X11Clients> clients, std::shared_ptr<X11Displays> displays, int currentPid);
    ~X11InputEvents() override;

    SubscriptionToken addGlobalMonitor(InputEventMask mask, GlobalInputMonitor handler) override;
    // Whether the server speaks XInput 2.1 or later (raw events reach the root window);
    // without it global monitors are refused.
    bool hasRawEvents() const { return opcode_.has_value(); }
    // The server's bell.
    void beep() override;

private:
    void handle(const xcb_generic_event_t& event);
    // A key going down or up: a modifier's change of the flags held, or a key of its own; with
    // its virtual key code (none for keys without one).
    std::optional<std::pair<InputEventType, uint32_t>> keyChange(xcb_keycode_t detail, bool press);
    // To the global monitors, with the modifiers and buttons held and the pointer's place.
    void deliver(InputEventType type, uint32_t keyCode);
    void select(bool on);
    bool anyGlobalWants(InputEventType type) const;

    std::shared_ptr<X11Clients> clients_;
    std::shared_ptr<X11Displays> displays_;
    int currentPid_;
    std::optional<uint8_t> opcode_;
    bool selected_ = false;
    uint64_t flags_ = 0;     // the modifier families held
    uint32_t buttons_ = 0;   // kLeftMouseButton, kRightMouseButton held
    Point pointer_;          // root coordinates, as last asked
    std::map<xcb_keycode_t, uint64_t> heldModifiers_;  // modifier key → its family's flag
    xcb_key_symbols_t* symbols_ = nullptr;
    SubscriptionToken eventToken_;
};

} // namespace qb
