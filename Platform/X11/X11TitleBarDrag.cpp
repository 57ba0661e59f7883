#include "Platform/X11/X11TitleBarDrag.h"

#include <cmath>
#include <cstdlib>

namespace qb {

namespace {
constexpr uint64_t kModifiers = kEventFlagShift | kEventFlagControl | kEventFlagOption | kEventFlagCommand;
constexpr InputEventMask kMask = eventMask(InputEventType::leftMouseDown) | eventMask(InputEventType::leftMouseDragged) |
                                 eventMask(InputEventType::leftMouseUp);
} // namespace

X11TitleBarDrag::X11TitleBarDrag(std::shared_ptr<X11Clients> clients, std::shared_ptr<X11InputEvents> events)
    : clients_(std::move(clients)), events_(std::move(events)) {}

void X11TitleBarDrag::start() {
    if (monitor_) return;
    monitor_ = events_->addGlobalMonitor(kMask, [this](const InputEvent& event) { handle(event); });
}

std::optional<Point> X11TitleBarDrag::pointer() {
    xcb_connection_t* c = clients_->connection().xcb();
    auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, clients_->connection().root()), nullptr);
    if (!reply) return std::nullopt;
    Point p{double(reply->root_x), double(reply->root_y)};
    std::free(reply);
    return p;
}

std::optional<xcb_window_t> X11TitleBarDrag::titleBarAt(Point root) {
    // Top to bottom: the first shown frame that holds the point is the one pressed.
    auto stacking = clients_->stackingList();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        if (!clients_->isViewable(*it)) continue;
        auto outer = clients_->outerRect(*it);
        if (!outer || !outer->contains(root)) continue;
        auto client = clients_->clientRect(*it);
        if (client && root.y < client->minY() && root.x >= client->minX() && root.x < client->maxX()) return *it;
        return std::nullopt;
    }
    return std::nullopt;
}

void X11TitleBarDrag::handle(const InputEvent& event) {
    switch (event.type) {
    case InputEventType::leftMouseDown: {
        press_.reset();
        if (!(event.modifierFlags & kModifiers)) return;
        auto at = pointer();
        if (!at) return;
        auto window = titleBarAt(*at);
        if (!window) return;
        auto frame = clients_->outerRect(*window);
        if (frame) press_ = Press{*window, *at, *frame};
        return;
    }
    case InputEventType::leftMouseDragged: {
        if (!press_ || press_->asked) return;
        auto at = pointer();
        if (!at || std::hypot(at->x - press_->at.x, at->y - press_->at.y) < kDragDistance) return;
        press_->asked = true;
        // The window manager moved it itself (a binding with this modifier): nothing to do.
        auto frame = clients_->outerRect(press_->window);
        if (!frame || frame->origin != press_->frame.origin) return;
        X11Connection& conn = clients_->connection();
        // From the press point, so the window catches up with the pointer at once.
        xcb_ewmh_request_wm_moveresize(conn.ewmh(), conn.screenNumber(), press_->window, uint32_t(press_->at.x),
                                       uint32_t(press_->at.y), XCB_EWMH_WM_MOVERESIZE_MOVE, XCB_BUTTON_INDEX_1,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        conn.flush();
        return;
    }
    case InputEventType::leftMouseUp: press_.reset(); return;
    default: return;
    }
}

} // namespace qb
