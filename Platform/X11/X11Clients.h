#pragma once
// What the window manager says about its clients, read afresh on each question: the
// managed top-level windows, their owners, classes, titles, types, states and frames, the
// active window and the stacking order. It also follows the root's client list and active
// window, so the workspace and the observers hear of windows and owners that come, go or
// come to the front. Shared by the X11 services. The questions may be asked from any
// thread; the changes are followed on the main thread, where the events are handed out.
#include "Platform/Support/ObserverList.h"
#include "Platform/X11/X11Connection.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb {

enum class X11WindowType { normal, dialog, utility, splash, dock, desktop, other };

// The size limits of a client's normal hints, in pixels of the client area.
struct X11SizeLimits {
    std::optional<Size> minimum;
    std::optional<Size> maximum;
};

struct X11FrameExtents {
    double left = 0, right = 0, top = 0, bottom = 0;
};

class X11Clients {
public:
    explicit X11Clients(std::shared_ptr<X11Connection> connection);
    ~X11Clients();

    X11Connection& connection() const { return *conn_; }

    // The managed windows in mapping order; none when the window manager publishes no list.
    std::optional<std::vector<xcb_window_t>> clientList();
    // Bottom to top.
    std::vector<xcb_window_t> stackingList();
    std::optional<xcb_window_t> activeWindow();
    bool isManaged(xcb_window_t window);

    // The owning process: "_NET_WM_PID", else the X-Resource extension's answer for the
    // window's client; none when neither tells.
    std::optional<int> pid(xcb_window_t window);
    // The class part of "WM_CLASS"; none when missing.
    std::optional<std::string> windowClass(xcb_window_t window);
    // "_NET_WM_NAME", else "WM_NAME".
    std::optional<std::string> title(xcb_window_t window);
    X11WindowType type(xcb_window_t window);
    bool hasState(xcb_window_t window, xcb_atom_t state);
    X11SizeLimits sizeLimits(xcb_window_t window);
    X11FrameExtents frameExtents(xcb_window_t window);
    // The client's own area in root coordinates; none when the window is gone.
    std::optional<Rect> clientRect(xcb_window_t window);
    // The outer frame in root coordinates: the client area grown by the frame extents.
    std::optional<Rect> outerRect(xcb_window_t window);
    // Mapped and shown: on the current desktop and not minimized.
    bool isViewable(xcb_window_t window);

    // The windows of one process, in mapping order.
    std::vector<xcb_window_t> windowsOf(int pid);
    // The process's window in front: the active window when it is the process's, else its
    // topmost shown window, the one that becomes active when the process comes to the front.
    std::optional<xcb_window_t> frontWindowOf(int pid);

    // ---- Changes, as the root's properties announce them ----
    struct ListChange {
        std::vector<xcb_window_t> added;
        // With the owner each had, as last known.
        std::vector<std::pair<xcb_window_t, std::optional<int>>> removed;
    };
    SubscriptionToken observeClientList(std::function<void(const ListChange&)> handler);
    // The new active window (none when no window is active).
    SubscriptionToken observeActiveWindow(std::function<void(std::optional<xcb_window_t>)> handler);
    // A client was moved or resized by anyone (the window manager tells its client).
    SubscriptionToken observeConfigure(std::function<void(xcb_window_t)> handler);

private:
    void handle(const xcb_generic_event_t& event);
    void refreshClientList();

    std::shared_ptr<X11Connection> conn_;
    SubscriptionToken eventToken_;
    std::vector<xcb_window_t> known_;
    std::mutex mutex_;                                 // guards pids_
    std::map<xcb_window_t, std::optional<int>> pids_;  // cached owners; a window keeps its owner
    std::optional<xcb_window_t> active_;
    ObserverList<const ListChange&> listObservers_;
    ObserverList<std::optional<xcb_window_t>> activeObservers_;
    ObserverList<xcb_window_t> configureObservers_;
};

} // namespace qb
