#pragma once
// A title-bar drag with a modifier key held, on window managers that refuse it. Some window
// managers match the modifiers of their mouse bindings exactly: with Shift or another
// modifier held, a drag on a title bar starts no move, and drag to snap has nothing to
// follow. This watches the left button in the raw input stream; when a drag that began on a
// client's title bar with a modifier held has gone further than a window manager's drag
// threshold and the window has not moved, it asks the window manager to run its own move
// from the press point ("_NET_WM_MOVERESIZE"), as a program that draws its own title bar
// does. Drags without a modifier, drags the window manager moves itself, and presses off a
// title bar are left alone.
#include "Platform/Subscription.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11InputEvents.h"

#include <memory>
#include <optional>

namespace qb {

class X11TitleBarDrag {
public:
    // Beyond a window manager's usual drag threshold (openbox: 8 pixels).
    static constexpr double kDragDistance = 10;

    X11TitleBarDrag(std::shared_ptr<X11Clients> clients, std::shared_ptr<X11InputEvents> events);
    // Starts watching; a second call does nothing.
    void start();

    // Whether the root point lies on the title bar of a client's frame (above the client
    // area, between its side edges); the client when it does.
    std::optional<xcb_window_t> titleBarAt(Point root);

private:
    void handle(const InputEvent& event);
    std::optional<Point> pointer();

    std::shared_ptr<X11Clients> clients_;
    std::shared_ptr<X11InputEvents> events_;
    SubscriptionToken monitor_;
    struct Press {
        xcb_window_t window;
        Point at;       // root coordinates
        Rect frame;     // the window's frame then
        bool asked = false;
    };
    std::optional<Press> press_;
};

} // namespace qb
