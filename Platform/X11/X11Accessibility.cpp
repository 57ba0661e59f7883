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
// must still hand out. Only then is the loop woken: a snapshot of many windows must not wake
// it for every question.
class WakeAfter {
public:
    explicit WakeAfter(X11Connection& c) : c_(c) {}
    ~WakeAfter() { c_.pumpQueued(); }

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

Point X11PositionCorrections::offset(xcb_window_t window) const {
    auto it = offsets_.find(window);
    return it == offsets_.end() ? Point{0, 0} : it->second;
}

bool X11PositionCorrections::landed(xcb_window_t window, Rect expected, Rect reached) {
    const Point off{reached.x() - expected.x(), reached.y() - expected.y()};
    if (!(reached.size == expected.size) || (off.x == 0 && off.y == 0) || std::fabs(off.x) > 4 || std::fabs(off.y) > 4)
        return false;
    Point& offset = offsets_[window];
    offset = {offset.x - off.x, offset.y - off.y};
    return true;
}

void X11PositionCorrections::retried(xcb_window_t window, Rect expected, Rect reached) {
    if (!(reached == expected)) offsets_.erase(window);
}

struct X11Accessibility::Element : AXElementData {
    Kind kind = Kind::systemWide;
    int pid = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
};

X11Accessibility::X11Accessibility(std::shared_ptr<X11Clients> clients, std::shared_ptr<X11Displays> displays,
                                   int currentPid)
    : clients_(std::move(clients)), displays_(std::move(displays)), conn_(clients_->connection()),
      currentPid_(currentPid) {
    // A window destroyed before its move was read takes the move with it: the server may give
    // its id to a new window, which must not start from the old one's place.
    destroyToken_ = conn_.onEventRead([this](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) != XCB_DESTROY_NOTIFY) return;
        const xcb_window_t w = reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window;
        std::lock_guard lock(mutex_);
        pending_.erase(w);
        writes_.erase(w);
        corrections_.forget(w);
    });
}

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
        // The windows are known already; the process table is asked only for a process without any.
        return !clients_->windowsOf(e.pid).empty() || processRuns(e.pid) ? AXError::success : AXError::cannotComplete;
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
            // The windows of the desktop on screen, as only those are there to arrange; a
            // minimized one is listed and says so.
            for (xcb_window_t w : clients_->windowsOf(e->pid))
                if (clients_->onCurrentDesktop(w)) list.push_back(windowElement(w));
            return value(std::move(list));
        }
        if (a == ax::kFocusedWindow || a == ax::kMainWindow) {
            auto w = clients_->front().windowOf(e->pid);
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
        settle(w);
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
        // From where the window is going, when an earlier write is still on its way.
        auto base = intended(w);
        if (!base) return AXError::invalidUIElement;
        // Frames are what the user sees: the window manager's frame, less a client's shadows.
        // While a request is held, every write is reckoned with the frame it began with, which
        // the window manager may change meanwhile.
        std::optional<X11FrameExtents> heldWith;
        {
            std::lock_guard lock(mutex_);
            if (auto it = pending_.find(w); it != pending_.end() && it->second.held) heldWith = it->second.extents;
        }
        const X11FrameExtents ext = heldWith ? *heldWith : clients_->visibleExtents(w);
        if (a == ax::kPosition) {
            auto p = std::get_if<Point>(&v);
            if (!p) return AXError::illegalArgument;
            Point origin = displays_->rootOrigin();
            Rect target(std::round(p->x + origin.x + ext.left), std::round(p->y + origin.y + ext.top), base->width(),
                        base->height());
            return moveResize(w, target, *base);
        }
        auto s = std::get_if<Size>(&v);
        if (!s) return AXError::illegalArgument;
        // The window manager keeps a client within its normal hints (limits and steps): ask
        // for the size it will give, so that nothing waits for one that cannot come.
        Size client = clients_->sizeLimits(w).acceptable(
            {std::round(s->width - ext.left - ext.right), std::round(s->height - ext.top - ext.bottom)});
        return moveResize(w, Rect(base->origin, client), *base);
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

std::optional<Rect> X11Accessibility::intended(xcb_window_t w) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = pending_.find(w); it != pending_.end()) return it->second.expected;
    }
    return clients_->clientRect(w);
}

bool X11Accessibility::heldInPlace(xcb_window_t w) {
    auto* ewmh = conn_.ewmh();
    return clients_->hasState(w, ewmh->_NET_WM_STATE_MAXIMIZED_VERT) ||
           clients_->hasState(w, ewmh->_NET_WM_STATE_MAXIMIZED_HORZ) ||
           clients_->hasState(w, ewmh->_NET_WM_STATE_FULLSCREEN);
}

AXError X11Accessibility::moveResize(xcb_window_t w, Rect target, Rect base) {
    if (base == target) return AXError::success;
    // Its destruction is told, which ends what is pending for it.
    conn_.selectInput(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    bool held = false;
    {
        std::lock_guard lock(mutex_);
        if (auto it = pending_.find(w); it != pending_.end() && it->second.held) {
            // Still waiting for the window manager to let it go: only the last place counts.
            it->second.expected = target;
            ++writes_[w];
            return AXError::success;
        }
    }
    if (!pending_.count(w) && heldInPlace(w)) {
        // A window manager keeps a maximised or full-screen window where it is and ignores
        // moves; the states come off through it, as its own tiling does. It then puts the
        // window back where it was before, and the move is sent once that is over: sent
        // earlier, the restore lands over it.
        auto* ewmh = conn_.ewmh();
        for (xcb_atom_t first : {ewmh->_NET_WM_STATE_MAXIMIZED_VERT, ewmh->_NET_WM_STATE_FULLSCREEN})
            xcb_ewmh_request_change_wm_state(ewmh, conn_.screenNumber(), w, XCB_EWMH_WM_STATE_REMOVE, first,
                                             first == ewmh->_NET_WM_STATE_FULLSCREEN ? XCB_ATOM_NONE
                                                                                     : ewmh->_NET_WM_STATE_MAXIMIZED_HORZ,
                                             XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        conn_.flush();
        held = true;
    } else {
        send(w, target);
    }
    const X11FrameExtents extents = held ? clients_->visibleExtents(w) : X11FrameExtents{};
    std::lock_guard lock(mutex_);
    ++writes_[w];
    auto [it, fresh] = pending_.try_emplace(w, Pending{target, base, {}, held, extents});
    if (!fresh) {
        // An animation's frames: places the window may still pass through on its way.
        auto& passed = it->second.passed;
        if (std::find(passed.begin(), passed.end(), it->second.expected) == passed.end()) {
            if (passed.size() >= kPassedKept) passed.erase(passed.begin());
            passed.push_back(it->second.expected);
        }
        it->second.expected = target;
    }
    return AXError::success;
}

void X11Accessibility::sendHeld(xcb_window_t w, Pending& pending) {
    const X11FrameExtents was = pending.extents, now = clients_->visibleExtents(w);
    const Rect& e = pending.expected;
    const Size size = clients_->sizeLimits(w).acceptable(
        {e.width() + was.left + was.right - now.left - now.right, e.height() + was.top + was.bottom - now.top - now.bottom});
    pending.expected = Rect(e.x() - was.left + now.left, e.y() - was.top + now.top, size.width, size.height);
    pending.held = false;
    pending.passed.clear();
    if (auto place = clients_->clientRect(w)) pending.before = *place;
    send(w, pending.expected);
}

// A held request goes out once the states are off and the window manager's own move back has
// come to rest (its place unchanged a moment), and never later than half a second.
class X11Accessibility::Release {
public:
    static constexpr double kTurn = 0.004, kRests = 0.030, kLongest = 0.5;

    Release(std::optional<Rect> place, double start) : deadline_(start + kLongest), changedAt_(start), last_(place) {}

    // Whether the request may go out now.
    bool step(double now, bool held, std::optional<Rect> place) {
        if (now >= deadline_ || !place) return true;
        if (place != last_) {
            last_ = place;
            changedAt_ = now;
        }
        return !held && now - changedAt_ > kRests;
    }

private:
    double deadline_, changedAt_;
    std::optional<Rect> last_;
};

void X11Accessibility::send(xcb_window_t w, Rect target) {
    auto* ewmh = conn_.ewmh();
    X11FrameExtents ext = clients_->frameExtents(w);
    Point bias;
    {
        std::lock_guard lock(mutex_);
        bias = corrections_.offset(w);
    }
    // North-west gravity: the position is the frame's own top-left corner, the size the
    // client's. (Static gravity, the client's own corner, lands a pixel off under some window
    // managers.) Requests are not waited for: a read waits instead, so the frames of an
    // animation and the writes of one move go out back to back.
    int32_t x = int32_t(std::lround(target.x() - ext.left + bias.x));
    int32_t y = int32_t(std::lround(target.y() - ext.top + bias.y));
    if (clients_->supports(ewmh->_NET_MOVERESIZE_WINDOW)) {
        auto flags = xcb_ewmh_moveresize_window_opt_flags_t(
            XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
            XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
        xcb_ewmh_request_moveresize_window(ewmh, conn_.screenNumber(), w, XCB_GRAVITY_NORTH_WEST,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, uint32_t(x), uint32_t(y),
                                           uint32_t(target.width()), uint32_t(target.height()));
    } else {
        // A configure request: with the default gravity the window manager puts its frame's
        // top-left corner at the position asked for.
        uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(target.width()), uint32_t(target.height())};
        xcb_configure_window(conn_.xcb(), w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }
    conn_.flush();
}

void X11Accessibility::settle(xcb_window_t w) {
    Pending pending;
    {
        std::lock_guard lock(mutex_);
        // Only the main loop's thread, which wrote the move, waits for it and takes its read-back:
        // a read from another thread (the periodic snapshot) meanwhile just reads the place as it
        // is, so that the move's own read-back still finds it pending.
        if (runLoop_ && !runLoop_->isMainThread()) return;
        auto it = pending_.find(w);
        if (it == pending_.end()) return;
        pending = it->second;
        pending_.erase(it);
    }
    if (pending.held) {
        Release release(clients_->clientRect(w), monotonic(nullptr));
        while (!release.step(monotonic(nullptr), heldInPlace(w), clients_->clientRect(w))) {
            conn_.waitForSocket(Release::kTurn);
            conn_.pump();
        }
        conn_.wake();
        sendHeld(w, pending);
    }
    Rect reached = waitFor(w, pending.expected, pending.before, pending.passed, std::nullopt);
    if (reached == pending.expected || !clients_->clientRect(w)) return;  // there, or gone
    {
        std::lock_guard lock(mutex_);
        corrections_.landed(w, pending.expected, reached);
    }
    // Off target (a few pixels, now corrected; or the window manager kept an earlier request,
    // or lost this one under load): the request goes out once more, and where the window
    // settles then is the answer.
    send(w, pending.expected);
    Rect again = waitFor(w, pending.expected, reached, {}, kStillAfterRetry);
    std::lock_guard lock(mutex_);
    corrections_.retried(w, pending.expected, again);
}

void X11Accessibility::setRunLoop(std::shared_ptr<RunLoop> runLoop) {
    std::lock_guard lock(mutex_);
    runLoop_ = std::move(runLoop);
}

double X11Accessibility::monotonic(const std::shared_ptr<RunLoop>& loop) const {
    if (loop) return loop->monotonic();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The window manager carries the request out in its own time. The window has settled when
// its client area is where it was asked to go and stays there a moment (a client that puts
// itself back answers within it), or has moved and then stayed put (the window manager chose
// otherwise), and never later than half a second. A place asked for earlier (an animation's
// frame that the window manager carries out late) is on the way, not where the window stays.
// After a request sent again, a window that does not move within `still` seconds stays where
// it is.
class X11Accessibility::Waiter {
public:
    static constexpr double kTurn = 0.004, kStays = 0.020, kSettles = 0.060, kLongest = 0.5;

    Waiter(Rect expected, Rect before, std::vector<Rect> passed, std::optional<double> still, double start)
        : expected_(expected), before_(before), passed_(std::move(passed)), still_(still), deadline_(start + kLongest),
          changedAt_(start), last_(before) {}

    // Where the window settled, or none while it may still be on its way; `place` is read
    // only before the deadline.
    template <class Read> std::optional<Rect> step(double now, Read read) {
        if (now >= deadline_) return last_;
        std::optional<Rect> place = read();
        if (!place) return before_;
        if (!(*place == last_)) {
            last_ = *place;
            changedAt_ = now;
        }
        if (*place == expected_) {
            if (reachedAt_ < 0) reachedAt_ = now;
            else if (now - reachedAt_ > kStays) return *place;
        } else {
            reachedAt_ = -1;
            const bool onTheWay = std::find(passed_.begin(), passed_.end(), *place) != passed_.end();
            if (!(*place == before_) && !onTheWay && now - changedAt_ > kSettles) return *place;
            if (still_ && *place == before_ && now - changedAt_ > *still_) return *place;
        }
        return std::nullopt;
    }

private:
    Rect expected_, before_;
    std::vector<Rect> passed_;
    std::optional<double> still_;
    double deadline_, changedAt_;
    double reachedAt_ = -1;  // -1: not at `expected`
    Rect last_;
};

Rect X11Accessibility::waitFor(xcb_window_t w, Rect expected, Rect before, const std::vector<Rect>& passed,
                               std::optional<double> still) {
    // A read that finds a write on its way waits on the connection, not by running the main
    // loop: nothing else runs in the middle of the caller. (The mover does not read so: it
    // asks `whenSettled` first.) The place is kept as last read until a ConfigureNotify of the
    // client or its frame tells of a change. The wait is on the server, so it is timed by the
    // real clock whatever loop is set (a simulated one's clock stands still meanwhile).
    Waiter waiter(expected, before, passed, still, monotonic(nullptr));
    bool read = false;
    for (;;) {
        if (auto settled = waiter.step(monotonic(nullptr), [&] { return clients_->clientRect(w); })) {
            // The events read meanwhile still go to their handlers, on the main loop's next pass.
            if (read) conn_.wake();
            return *settled;
        }
        conn_.waitForSocket(Waiter::kTurn);
        conn_.pump();
        read = true;
    }
}

struct X11Accessibility::Settling {
    xcb_window_t window;
    Pending pending;
    Waiter waiter;
    std::function<void()> then;
    std::shared_ptr<RunLoop> loop;
    bool retried = false;
    std::optional<Release> release;  // while the request is held
    uint64_t writesAt = 0;           // the window's writes when the wait began
};

void X11Accessibility::whenSettled(const AXElement& element, std::function<void()> then) {
    const Element* e = asX11(element);
    std::shared_ptr<RunLoop> loop;
    Pending pending;
    bool now = false;
    uint64_t writesAt = 0;
    {
        std::lock_guard lock(mutex_);
        loop = runLoop_;
        auto it = e && e->kind == Kind::window ? pending_.find(e->window) : pending_.end();
        // Nothing on its way, or no main loop to look from: a read answers at once (or waits).
        now = it == pending_.end() || !loop || !loop->isMainThread();
        if (!now) {
            pending = it->second;
            pending_.erase(it);
            writesAt = writes_[e->window];
        }
    }
    // Outside the lock: what follows may write to the window and wait again.
    if (now) {
        then();
        return;
    }
    auto settling = std::make_shared<Settling>(Settling{
        e->window, pending, Waiter(pending.expected, pending.before, pending.passed, std::nullopt, loop->monotonic()),
        std::move(then), loop});
    settling->writesAt = writesAt;
    if (pending.held) settling->release.emplace(clients_->clientRect(e->window), loop->monotonic());
    poll(settling);
}

void X11Accessibility::poll(const std::shared_ptr<Settling>& s) {
    const xcb_window_t w = s->window;
    auto finish = [&] {
        auto then = std::move(s->then);
        s->then = nullptr;
        if (then) then();
    };
    bool newer = false;
    {
        // A newer write to the window is waited for by its own read or wait: this one is over,
        // and never sends its place again over the newer one.
        std::lock_guard lock(mutex_);
        auto count = writes_.find(w);
        newer = pending_.count(w) > 0 || (count != writes_.end() && count->second != s->writesAt);
    }
    if (newer) return finish();
    const double now = s->loop->monotonic();
    if (s->release) {
        if (!s->release->step(now, heldInPlace(w), clients_->clientRect(w))) return pollAgain(s);
        s->release.reset();
        sendHeld(w, s->pending);
        s->waiter = Waiter(s->pending.expected, s->pending.before, {}, std::nullopt, now);
        return pollAgain(s);
    }
    if (auto reached = s->waiter.step(now, [&] { return clients_->clientRect(w); })) {
        if (s->retried) {
            std::lock_guard lock(mutex_);
            corrections_.retried(w, s->pending.expected, *reached);
        } else if (!(*reached == s->pending.expected) && clients_->clientRect(w)) {
            // Off target: the request goes out once more, and where the window settles then
            // is the answer (as `settle` does).
            {
                std::lock_guard lock(mutex_);
                corrections_.landed(w, s->pending.expected, *reached);
            }
            send(w, s->pending.expected);
            s->retried = true;
            s->waiter = Waiter(s->pending.expected, *reached, {}, kStillAfterRetry, now);
            reached.reset();
        }
        if (reached) return finish();
    }
    pollAgain(s);
}

void X11Accessibility::pollAgain(const std::shared_ptr<Settling>& s) {
    std::weak_ptr<X11Accessibility> weak = weak_from_this();
    s->loop->asyncAfter(Waiter::kTurn, [weak, s] {
        if (auto self = weak.lock()) self->poll(s);
        else if (s->then) s->then();
    });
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
    if (clients_->supports(ewmh->_NET_RESTACK_WINDOW)) {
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
    auto hit = clients_->topmostAt(p, e->kind == Kind::application ? std::optional<int>(e->pid) : std::nullopt);
    if (hit) return {AXError::success, windowElement(*hit)};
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
