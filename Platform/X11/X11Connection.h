#pragma once
// One connection to the X server, shared by every X11 service of the process. Requests may
// come from any thread (the window inventory runs on a background queue). Its events
// are read on the main loop (the owner watches `fileDescriptor` and calls `dispatchEvents`
// when it is readable and before the loop blocks), and handed to every handler in turn;
// each service picks the events it cares about. Nothing here polls.
#include "Platform/Result.h"
#include "Platform/Subscription.h"
#include "Platform/Support/ObserverList.h"
#include "Platform/Types.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qb {

// A reply or buffer that XCB allocated, freed with it.
template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* r) {
    return std::unique_ptr<T, decltype(&std::free)>(r, &std::free);
}

class X11Connection {
public:
    // Connects to the display (empty: $DISPLAY) and reads the EWMH atoms; the error's
    // description is one line for the user.
    static Result<std::shared_ptr<X11Connection>> open(const std::string& displayName = "");
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return c_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    const std::string& displayName() const { return displayName_; }
    int fileDescriptor() const;
    // The server went away or the connection broke: nothing more will arrive.
    bool isBroken() const;

    // The name of the running EWMH window manager (its check window's "_NET_WM_NAME", or
    // an empty text when it gives none); none when no compliant window manager runs.
    std::optional<std::string> windowManagerName();
    // Whether a compositing manager blends the windows of this screen (someone owns
    // "_NET_WM_CM_Sn"): only then can a window be see-through.
    bool hasCompositingManager();
    xcb_atom_t atom(const std::string& name);

    // Reads every event that has arrived, also those an earlier reply brought in, and
    // hands each to the handlers in registration order, until none is left: also those
    // that came in while a handler waited for a reply.
    void dispatchEvents();
    SubscriptionToken onEvent(std::function<void(const xcb_generic_event_t&)> handler);
    // Called with every event the moment it is read, on the thread that reads it and before
    // any handler sees it: for caches, which must never answer from before an event that has
    // already arrived. Such a watcher only records; it must not make requests.
    SubscriptionToken onEventRead(std::function<void(const xcb_generic_event_t&)> watcher);
    // Called on the main thread at the end of every dispatch, events or none: for those who
    // sent requests without waiting and take the replies as they come in.
    SubscriptionToken onDispatched(std::function<void()> handler);
    // Reads the events that have arrived (those a reply brought in too) and shows them to
    // the watchers, keeping them for the next dispatch. Never blocks.
    void pump();
    // The same for the events already read off the socket (with a reply): no system call.
    void pumpQueued();
    // How many pumps found the socket with something to read and read it.
    uint64_t socketReads() const { return socketReads_; }
    // Sends the requests made so far.
    void flush();
    // From a key press until its action's first requests go out (the next flush), pump() on
    // the main thread looks at the events already read and leaves the socket be: the server
    // sent everything that happened before the key ahead of it, so nothing is missed, and the
    // action's requests go out sooner.
    void pumpQueuedUntilFlush();
    // The keyboard grab a key press gave this connection (held until the key comes up), to
    // let go of sooner at releaseKeyboard(), which does nothing when none is held or while
    // the keyboard is held (holdKeyboard). Any grab of this connection is let go of, also one
    // a later press of the key took meanwhile. With `confirmed`, it returns once the server
    // has let go, so that a window of this program that asks for the keyboard next (a menu)
    // gets it. Safe from any thread.
    void keyboardGrabbed();
    void releaseKeyboard(bool confirmed = false);
    // Called on the main thread after releaseKeyboard let go of a grab: a menu of this
    // program refused the keyboard meanwhile may take it now.
    void setKeyboardReleasedHandler(std::function<void()> handler);
    // Holds the whole keyboard for this connection while `hold` is true: every key comes
    // here, whichever window has the focus, from the moment the server grants it. A grab
    // another client holds (a window manager's, for its own keys) is asked for again as
    // events come in, until it is granted. Main thread only.
    void holdKeyboard(bool hold);
    // Whether the keyboard is to be held (granted or still asked for).
    bool holdsKeyboard() const { return holdWanted_; }

    // A request made off the main thread may read events into the connection's queue,
    // where the main loop, waiting on the socket, would not see them: the owner of the loop
    // gives a way to wake it (safe from any thread), which such requests call afterwards.
    void setWakeHandler(std::function<void()> wake);
    void wakeIfOffMainThread();
    // Wakes the main loop (safe from any thread): events read outside its own pass wait for it.
    void wake();

    // Adds to the event mask this process selects on a window (other bits stay).
    void selectInput(xcb_window_t window, uint32_t mask);

    // ---- Properties ----
    // The property's 32-bit items (CARDINAL, WINDOW, ATOM, …); none when missing or of
    // another format.
    std::optional<std::vector<uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property,
                                                   xcb_atom_t type = XCB_ATOM_ANY);

    // ---- Geometry ----
    // The window's own rectangle in root coordinates (without border or frame); none when
    // the window is gone.
    std::optional<Rect> rootGeometry(xcb_window_t window);
    // The window's top-level ancestor (the window manager's frame, or itself when it has
    // none); none when the window is gone.
    std::optional<xcb_window_t> topLevel(xcb_window_t window);

    // Blocks for at most `seconds` until the socket has something to read; events stay
    // queued for the next dispatch. For the short waits on the window manager after a
    // request, which the platform's own calls make synchronously.
    void waitForSocket(double seconds);

private:
    X11Connection() = default;
    // Whether any event was read.
    bool read(bool fromSocket);

    xcb_connection_t* c_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    std::string displayName_;
    // The connection is used from the main thread and from the inventory's queue: these
    // two tables are guarded; the handlers run on the main thread only.
    std::mutex mutex_;
    std::map<std::string, xcb_atom_t> atoms_;
    std::map<xcb_window_t, uint32_t> selected_;
    std::function<void()> wake_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    ObserverList<const xcb_generic_event_t&> handlers_;
    ObserverList<const xcb_generic_event_t&> watchers_;
    ObserverList<> dispatched_;
    std::mutex pumpMutex_;  // keeps the watchers' order the order of the events
    std::deque<std::unique_ptr<xcb_generic_event_t, void (*)(void*)>> read_;
    std::atomic<bool> queuedOnly_{false};
    std::atomic<uint64_t> socketReads_{0};
    std::atomic<bool> keyboardGrab_{false};  // a key press's grab is held
    std::function<void()> keyboardReleased_;
    bool holdWanted_ = false, holdGranted_ = false;
    // Asks for the hold; whether it was granted.
    bool grabForHold();
};

} // namespace qb
