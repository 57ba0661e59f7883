#pragma once
// Accessibility on X11: an application element per process, whose windows are the
// window manager's managed top-level clients it owns. Frames are the visible frames (the client
// grown by "_NET_FRAME_EXTENTS", less a client's own shadows, "_GTK_FRAME_EXTENTS") in
// accessibility coordinates; writes go through the
// window manager ("_NET_MOVERESIZE_WINDOW" with north-west gravity, else a configure
// request) without waiting, and the next read of that window's frame waits briefly until
// the window manager has carried them out, so a read right after a write sees the result,
// as the mover expects. A window that is gone answers "invalid element".
// Trust is always granted: any client may do this on X11.
#include "Platform/Accessibility.h"
#include "Platform/RunLoop.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11Displays.h"

#include <map>
#include <memory>
#include <mutex>

namespace qb {

// What corrects a window manager that puts a window's frame a constant few pixels off from
// where it was asked to: learnt for each window from a move that landed so, and dropped once
// a request sent with it lands off again.
class X11PositionCorrections {
public:
    // What to add to the position asked for.
    Point offset(xcb_window_t window) const;
    // A request for `expected` reached `reached`. True when that was a few pixels off at the
    // right size: the correction is learnt (or mended), and the request goes out again.
    bool landed(xcb_window_t window, Rect expected, Rect reached);
    // Where the request sent again with the correction reached: off still, it is dropped.
    void retried(xcb_window_t window, Rect expected, Rect reached);
    void forget(xcb_window_t window) { offsets_.erase(window); }

private:
    std::map<xcb_window_t, Point> offsets_;
};

class X11Accessibility : public Accessibility, public std::enable_shared_from_this<X11Accessibility> {
public:
    X11Accessibility(std::shared_ptr<X11Clients> clients, std::shared_ptr<X11Displays> displays, int currentPid);

    // A new element for a managed window (tests and the window list's numbers).
    AXElement windowElement(xcb_window_t window);
    // The client window an element designates; none for other elements.
    std::optional<xcb_window_t> clientWindow(const AXElement& element) const;
    // The main loop, on whose timer `whenSettled` looks for a write to land, and the clock of
    // those waits. A read that finds a write still on its way waits on the connection.
    void setRunLoop(std::shared_ptr<RunLoop> runLoop);

    bool isProcessTrusted() override { return true; }
    bool promptForTrust() override { return true; }
    int currentProcessIdentifier() override { return currentPid_; }
    AXElement applicationElement(int pid) override;
    AXElement systemWideElement() override;
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXCopyResult copyAttributeValue(const AXElement& element, const std::string& attribute) override;
    AXError setAttributeValue(const AXElement& element, const std::string& attribute,
                              const AXAttributeValue& value) override;
    AXSettableResult isAttributeSettable(const AXElement& element, const std::string& attribute) override;
    AXError performAction(const AXElement& element, const std::string& action) override;
    // Looks every few milliseconds on the main loop's timer until the writes on their way to
    // the window have landed (as a read would wait for them), then calls `then`.
    void whenSettled(const AXElement& element, std::function<void()> then) override;
    AXHitResult copyElementAtPosition(const AXElement& element, float x, float y) override;
    std::optional<int> processIdentifier(const AXElement& element) override;
    bool isEqual(const AXElement& a, const AXElement& b) override;
    AXWindowNumberFunction lookUpWindowNumberFunction() override;

private:
    struct Element;
    const Element* asX11(const AXElement& element) const;
    // Whether the element still stands for something: a running process, a managed window.
    AXError check(const Element& element);
    // Asks the window manager to put the client area at the rectangle (root coordinates);
    // `base` is where it is or is going.
    AXError moveResize(xcb_window_t window, Rect client, Rect base);
    void send(xcb_window_t window, Rect client);
    // The client area where the writes so far put it: the last one sent, else where it is.
    std::optional<Rect> intended(xcb_window_t window);
    // Waits for the writes on their way to the window, if any.
    void settle(xcb_window_t window);
    // Until the client area is at `expected`, or has moved elsewhere than `passed` and stayed
    // put (or, with `still`, not moved from `before` for that long); where it is then.
    Rect waitFor(xcb_window_t window, Rect expected, Rect before, const std::vector<Rect>& passed,
                 std::optional<double> still);
    // The decision of `waitFor`, fed with each place read.
    class Waiter;
    // A `whenSettled` under way.
    struct Settling;
    void poll(const std::shared_ptr<Settling>& settling);
    void pollAgain(const std::shared_ptr<Settling>& settling);
    // Seconds on the loop's clock, else the steady clock's.
    double monotonic(const std::shared_ptr<RunLoop>& loop) const;

    struct Pending {
        Rect expected;             // client area, root coordinates
        Rect before;               // where it was before the first write not yet waited for
        std::vector<Rect> passed;  // the earlier writes since, the latest last
        // Not sent yet: the window manager is taking the window out of its maximised or
        // full-screen state, and moves it back itself first.
        bool held = false;
        X11FrameExtents extents;  // of a held request: the frame its place was reckoned with
    };
    // Sends a held request, its place reckoned again with the frame the window has now (a
    // maximised window often has none); `before` becomes where the window is.
    void sendHeld(xcb_window_t window, Pending& pending);
    // Whether the window manager keeps the window where it is (maximised, full screen).
    bool heldInPlace(xcb_window_t window);
    // Follows a held request until the window manager has let the window go and put it back,
    // then sends it.
    class Release;
    static constexpr size_t kPassedKept = 32;
    static constexpr double kStillAfterRetry = 0.1;

    std::shared_ptr<X11Clients> clients_;
    std::shared_ptr<X11Displays> displays_;
    X11Connection& conn_;
    int currentPid_;
    std::mutex mutex_;  // the inventory reads frames on its own queue
    std::shared_ptr<RunLoop> runLoop_;
    std::map<xcb_window_t, Pending> pending_;
    std::map<xcb_window_t, uint64_t> writes_;  // how many writes each window had
    X11PositionCorrections corrections_;
    SubscriptionToken destroyToken_;
};

} // namespace qb
