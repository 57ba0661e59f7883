#include "Platform/X11/X11Accessibility.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace qb {

namespace {
enum class Kind { systemWide, application, window };

// Ends every call: one made on the inventory's queue may have read events the main loop
// must still hand out.
class WakeAfter {
public:
    explicit WakeAfter(X11Connection& c) : c_(c) {}
    ~WakeAfter() { c_.wakeIfOffMainThread(); }

private:
    X11Connection& c_;
};

bool processRuns(int pid) {
    std::error_code error;
    return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid), error);
}

const char* subroleOf(X11WindowType type) {
    switch (type) {
    case X11WindowType::normal: return ax::kStandardWindow;
    case X11WindowType::dialog: return ax::kDialog;
    case X11WindowType::utility: return ax::kFloatingWindow;
    default: return ax::kUnknownRole;
    }
}
} // namespace

struct X11Accessibility::Element : AXElementData {
    Kind kind = Kind::systemWide;
    int pid = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
};

X11Accessibility::X11Accessibility(std::shared_ptr<X11Clients> clients, std::shared_ptr<X11Displays> displays,
                                   int currentPid)
    : clients_(std::move(clients)), displays_(std::move(displays)), conn_(clients_->connection()),
      currentPid_(currentPid) {}

const X11Accessibility::Element* X11Accessibility::asX11(const AXElement& element) const {
    return dynamic_cast<const Element*>(element.get());
}

AXElement X11Accessibility::applicationElement(int pid) {
    auto e = std::make_shared<Element>();
    e->kind = Kind::application;
    e->pid = pid;
    return e;
}

AXElement X11Accessibility::systemWideElement() { return std::make_shared<Element>(); }

AXElement X11Accessibility::windowElement(xcb_window_t window) {
    auto e = std::make_shared<Element>();
    e->kind = Kind::window;
    e->window = window;
    e->pid = clients_->pid(window).value_or(0);
    return e;
}

std::optional<xcb_window_t> X11Accessibility::clientWindow(const AXElement& element) const {
    const Element* e = asX11(element);
    if (!e || e->kind != Kind::window) return std::nullopt;
    return e->window;
}

AXError X11Accessibility::setMessagingTimeout(const AXElement& element, double) {
    // The server answers every request; there is no application to wait for.
    return asX11(element) ? AXError::success : AXError::illegalArgument;
}

AXError X11Accessibility::check(const Element& e) {
    switch (e.kind) {
    case Kind::systemWide: return AXError::success;
    case Kind::application:
        return processRuns(e.pid) || !clients_->windowsOf(e.pid).empty() ? AXError::success : AXError::cannotComplete;
    case Kind::window: return clients_->isManaged(e.window) ? AXError::success : AXError::invalidUIElement;
    }
    return AXError::failure;
}

AXCopyResult X11Accessibility::copyAttributeValue(const AXElement& element, const std::string& a) {
    WakeAfter wake(conn_);
    const Element* e = asX11(element);
    if (!e) return {AXError::illegalArgument, std::nullopt};
    if (AXError error = check(*e); error != AXError::success) return {error, std::nullopt};
    auto value = [](AXAttributeValue v) { return AXCopyResult{AXError::success, std::move(v)}; };
    const AXCopyResult unsupported{AXError::attributeUnsupported, std::nullopt};
    const AXCopyResult noValue{AXError::noValue, std::nullopt};

    if (e->kind == Kind::systemWide) return a == ax::kRole ? value(std::string("AXSystemWide")) : unsupported;
    if (e->kind == Kind::application) {
        if (a == ax::kRole) return value(std::string(ax::kApplicationRole));
        if (a == ax::kWindows) {
            std::vector<AXElement> list;
            for (xcb_window_t w : clients_->windowsOf(e->pid)) list.push_back(windowElement(w));
            return value(std::move(list));
        }
        if (a == ax::kFocusedWindow || a == ax::kMainWindow) {
            auto w = clients_->frontWindowOf(e->pid);
            return w ? value(windowElement(*w)) : noValue;
        }
        return unsupported;
    }
    xcb_window_t w = e->window;
    if (a == ax::kRole) return value(std::string(ax::kWindowRole));
    if (a == ax::kSubrole) return value(std::string(subroleOf(clients_->type(w))));
    if (a == ax::kTitle) {
        auto t = clients_->title(w);
        return t ? value(*t) : noValue;
    }
    if (a == ax::kWindow) return value(windowElement(w));
    if (a == ax::kPosition || a == ax::kSize) {
        auto outer = clients_->outerRect(w);
        if (!outer) return {AXError::invalidUIElement, std::nullopt};
        if (a == ax::kSize) return value(outer->size);
        Point origin = displays_->rootOrigin();
        return value(Point{outer->x() - origin.x, outer->y() - origin.y});
    }
    if (a == ax::kMinimized) return value(clients_->hasState(w, conn_.ewmh()->_NET_WM_STATE_HIDDEN));
    if (a == ax::kFullScreen) return value(clients_->hasState(w, conn_.ewmh()->_NET_WM_STATE_FULLSCREEN));
    return unsupported;
}

AXError X11Accessibility::setAttributeValue(const AXElement& element, const std::string& a,
                                            const AXAttributeValue& v) {
    WakeAfter wake(conn_);
    const Element* e = asX11(element);
    if (!e) return AXError::illegalArgument;
    if (AXError error = check(*e); error != AXError::success) return error;
    if (e->kind != Kind::window) return AXError::attributeUnsupported;
    xcb_window_t w = e->window;
    if (a == ax::kPosition || a == ax::kSize) {
        auto client = clients_->clientRect(w);
        if (!client) return AXError::invalidUIElement;
        X11FrameExtents ext = clients_->frameExtents(w);
        if (a == ax::kPosition) {
            auto p = std::get_if<Point>(&v);
            if (!p) return AXError::illegalArgument;
            Point origin = displays_->rootOrigin();
            Rect target(std::round(p->x + origin.x + ext.left), std::round(p->y + origin.y + ext.top),
                        client->width(), client->height());
            return moveResize(w, target, true, false);
        }
        auto s = std::get_if<Size>(&v);
        if (!s) return AXError::illegalArgument;
        double width = std::round(s->width - ext.left - ext.right), height = std::round(s->height - ext.top - ext.bottom);
        // The window manager keeps a client within its normal hints; ask for what it will give.
        X11SizeLimits limits = clients_->sizeLimits(w);
        if (limits.minimum) {
            width = std::max(width, limits.minimum->width);
            height = std::max(height, limits.minimum->height);
        }
        if (limits.maximum) {
            width = std::min(width, limits.maximum->width);
            height = std::min(height, limits.maximum->height);
        }
        Rect target(client->x(), client->y(), std::max(1.0, width), std::max(1.0, height));
        return moveResize(w, target, false, true);
    }
    if (a == ax::kMinimized) {
        auto minimize = std::get_if<bool>(&v);
        if (!minimize) return AXError::illegalArgument;
        if (*minimize) {
            // The client's own request to be iconified, as the window manager expects it.
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = w;
            m.type = conn_.atom("WM_CHANGE_STATE");
            m.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
            xcb_send_event(conn_.xcb(), 0, conn_.root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&m));
        } else {
            xcb_ewmh_request_change_active_window(conn_.ewmh(), conn_.screenNumber(), w,
                                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
        }
        conn_.flush();
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::moveResize(xcb_window_t w, Rect target, bool position, bool size) {
    auto before = clients_->clientRect(w);
    if (!before) return AXError::invalidUIElement;
    if (*before == target) return AXError::success;
    auto* ewmh = conn_.ewmh();
    if (conn_.supports(ewmh->_NET_MOVERESIZE_WINDOW)) {
        int flags = 0;
        if (position) flags |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
        if (size) flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
        // Static gravity: the numbers are where the client area itself goes.
        xcb_ewmh_request_moveresize_window(ewmh, conn_.screenNumber(), w, XCB_GRAVITY_STATIC,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                           xcb_ewmh_moveresize_window_opt_flags_t(flags), uint32_t(target.x()),
                                           uint32_t(target.y()), uint32_t(target.width()), uint32_t(target.height()));
    } else {
        // A configure request: with the default gravity the window manager puts its frame's
        // top-left corner at the position asked for.
        X11FrameExtents ext = clients_->frameExtents(w);
        uint16_t mask = 0;
        std::vector<uint32_t> values;
        if (position) {
            mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
            values.push_back(uint32_t(int32_t(target.x() - ext.left)));
            values.push_back(uint32_t(int32_t(target.y() - ext.top)));
        }
        if (size) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values.push_back(uint32_t(target.width()));
            values.push_back(uint32_t(target.height()));
        }
        xcb_configure_window(conn_.xcb(), w, mask, values.data());
    }
    settle(w, target, *before);
    return AXError::success;
}

void X11Accessibility::settle(xcb_window_t w, Rect expected, Rect before) {
    // The window manager carries the request out in its own time. Wait until the client
    // area is where it was asked to go, or has moved and then stayed put for a moment
    // (the window manager chose otherwise), and never longer than half a second.
    using Clock = std::chrono::steady_clock;
    conn_.selectInput(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (auto frame = conn_.topLevel(w); frame && *frame != w) conn_.selectInput(*frame, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    const auto start = Clock::now(), deadline = start + std::chrono::milliseconds(500);
    auto changedAt = start;
    Rect last = before;
    while (Clock::now() < deadline) {
        auto now = conn_.rootGeometry(w);
        if (!now || *now == expected) return;
        if (!(*now == last)) {
            last = *now;
            changedAt = Clock::now();
        } else if (!(*now == before) && Clock::now() - changedAt > std::chrono::milliseconds(60)) {
            return;
        }
        conn_.waitForSocket(0.02);
    }
}

AXSettableResult X11Accessibility::isAttributeSettable(const AXElement& element, const std::string& a) {
    WakeAfter wake(conn_);
    const Element* e = asX11(element);
    if (!e) return {AXError::illegalArgument, false};
    if (AXError error = check(*e); error != AXError::success) return {error, false};
    if (e->kind != Kind::window) return {AXError::success, false};
    if (a == ax::kPosition || a == ax::kMinimized) return {AXError::success, true};
    if (a == ax::kSize) {
        X11SizeLimits limits = clients_->sizeLimits(e->window);
        bool fixed = limits.minimum && limits.maximum && *limits.minimum == *limits.maximum;
        return {AXError::success, !fixed};
    }
    return {AXError::success, false};
}

AXError X11Accessibility::performAction(const AXElement& element, const std::string& action) {
    WakeAfter wake(conn_);
    const Element* e = asX11(element);
    if (!e) return AXError::illegalArgument;
    if (AXError error = check(*e); error != AXError::success) return error;
    if (e->kind != Kind::window || action != ax::kRaise) return AXError::actionUnsupported;
    auto* ewmh = conn_.ewmh();
    if (conn_.supports(ewmh->_NET_RESTACK_WINDOW)) {
        xcb_ewmh_request_restack_window(ewmh, conn_.screenNumber(), e->window, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE);
    } else {
        uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(conn_.xcb(), e->window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    conn_.flush();
    return AXError::success;
}

AXHitResult X11Accessibility::copyElementAtPosition(const AXElement& element, float x, float y) {
    WakeAfter wake(conn_);
    const Element* e = asX11(element);
    if (!e || e->kind == Kind::window) return {AXError::illegalArgument, {}};
    Point origin = displays_->rootOrigin();
    Point p{x + origin.x, y + origin.y};
    // Top to bottom: the first shown window whose frame holds the point answers.
    auto stacking = clients_->stackingList();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        if (e->kind == Kind::application && clients_->pid(*it) != e->pid) continue;
        if (!clients_->isViewable(*it)) continue;
        auto outer = clients_->outerRect(*it);
        if (outer && outer->contains(p)) return {AXError::success, windowElement(*it)};
    }
    return {AXError::noValue, {}};
}

std::optional<int> X11Accessibility::processIdentifier(const AXElement& element) {
    const Element* e = asX11(element);
    if (!e || e->kind == Kind::systemWide || e->pid == 0) return std::nullopt;
    return e->pid;
}

bool X11Accessibility::isEqual(const AXElement& a, const AXElement& b) {
    const Element* x = asX11(a);
    const Element* y = asX11(b);
    if (!x || !y || x->kind != y->kind) return false;
    switch (x->kind) {
    case Kind::systemWide: return true;
    case Kind::application: return x->pid == y->pid;
    case Kind::window: return x->window == y->window;
    }
    return false;
}

AXWindowNumberFunction X11Accessibility::lookUpWindowNumberFunction() {
    std::weak_ptr<X11Accessibility> weak = weak_from_this();
    // The window number is the client window's id, as the window list gives it.
    return [weak](const AXElement& element, uint32_t& number) {
        auto self = weak.lock();
        if (!self) return AXError::failure;
        WakeAfter wake(self->conn_);
        const Element* e = self->asX11(element);
        if (!e || e->kind != Kind::window) return AXError::illegalArgument;
        if (AXError error = self->check(*e); error != AXError::success) return error;
        number = e->window;
        return AXError::success;
    };
}

} // namespace qb
