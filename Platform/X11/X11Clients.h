#pragma once
// What the window manager says about its clients: the managed top-level windows, their
// owners, classes, titles, types, states, hints and frames, the active window and the
// stacking order. What the root's and every managed client's properties say is kept in their
// records (`X11WindowRecords`), each field current until the server announces its change
// (PropertyNotify), so a hot key asks the server only for the target's geometry; a window
// read for the first time has its usual properties asked for together, in one round trip;
// the clients' places are kept by `X11ClientGeometry`. It also follows the root's client
// list (`X11ClientList` tells what came and went), so the workspace and the observers hear
// of windows and owners that come and go, and hands the active window's and the stacking
// order's changes to the front-window policy (`X11FrontWindow`), which every tool asks.
// Shared by the X11 services. The questions may be asked from any thread; the changes are
// followed on the main thread, where the events are handed out.
#include "Platform/Support/ObserverList.h"
#include "Platform/X11/X11ClientGeometry.h"
#include "Platform/X11/X11ClientList.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11FrontWindow.h"
#include "Platform/X11/X11Hints.h"
#include "Platform/X11/X11PropertyTable.h"
#include "Platform/X11/X11Stacking.h"
#include "Platform/X11/X11WindowRecord.h"
#include "Platform/X11/X11WindowRecords.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class X11Clients {
public:
    explicit X11Clients(std::shared_ptr<X11Connection> connection);
    ~X11Clients();

    X11Connection& connection() const { return *conn_; }

    // The managed windows in mapping order; none when the window manager publishes no list.
    std::optional<std::vector<xcb_window_t>> clientList();
    // Bottom to top.
    std::vector<xcb_window_t> stackingList();
    // The clients bottom to top as the server stacks their frames: some window managers
    // (IceWM) keep their stacking list behind what they show. Read from the server now; the
    // front-window policy is handed the same order whenever the events tell it changed.
    std::vector<xcb_window_t> screenStacking();
    std::optional<xcb_window_t> activeWindow();
    // Which window the user means, as the active window and the stacking order tell.
    X11FrontWindow& front() { return *front_; }
    bool isManaged(xcb_window_t window);
    // Whether the window manager lists the atom in "_NET_SUPPORTED".
    bool supports(xcb_atom_t atom);
    // Whether the client takes the keyboard focus when clicked (WM_HINTS input, or the
    // WM_TAKE_FOCUS protocol).
    bool takesFocus(xcb_window_t window);

    // The owning process: "_NET_WM_PID", else the X-Resource extension's answer for the
    // window's client; none when neither tells.
    std::optional<int> pid(xcb_window_t window);
    // The class part of "WM_CLASS"; none when missing.
    std::optional<std::string> windowClass(xcb_window_t window);
    // The instance part of "WM_CLASS"; none when missing.
    std::optional<std::string> windowInstance(xcb_window_t window);
    // "_NET_WM_NAME", else "WM_NAME".
    std::optional<std::string> title(xcb_window_t window);
    X11WindowType type(xcb_window_t window);
    bool hasState(xcb_window_t window, xcb_atom_t state);
    X11SizeLimits sizeLimits(xcb_window_t window);
    // The window manager's frame around the client ("_NET_FRAME_EXTENTS").
    X11FrameExtents frameExtents(xcb_window_t window);
    // The invisible margins a client draws around itself ("_GTK_FRAME_EXTENTS": the shadows
    // of a window that decorates itself).
    X11FrameExtents clientMargins(xcb_window_t window);
    // From the client area to what the user sees of the window: the frame less the margins.
    X11FrameExtents visibleExtents(xcb_window_t window);
    // The client's own area in root coordinates; none when the window is gone. A managed
    // client's is kept until the server tells of a change (`X11ClientGeometry`).
    std::optional<Rect> clientRect(xcb_window_t window);
    // The visible frame in root coordinates: the client area grown by the window manager's
    // frame and shrunk by the client's invisible margins.
    std::optional<Rect> outerRect(xcb_window_t window);
    // Mapped and shown: on the current desktop and not minimized.
    bool isViewable(xcb_window_t window);
    // On the current desktop ("_NET_WM_DESKTOP"), or on all of them.
    bool onCurrentDesktop(xcb_window_t window);
    // The host the client runs on ("WM_CLIENT_MACHINE"); none when it does not say.
    std::optional<std::string> clientMachine(xcb_window_t window);
    // "_GTK_APPLICATION_ID"; none when missing or empty.
    std::optional<std::string> applicationID(xcb_window_t window);
    // The strut's twelve numbers ("_NET_WM_STRUT_PARTIAL") and the older four ("_NET_WM_STRUT").
    std::optional<std::vector<uint32_t>> strutPartial(xcb_window_t window);
    std::optional<std::vector<uint32_t>> strut(xcb_window_t window);
    // The window manager's work area of the current desktop ("_NET_WORKAREA").
    std::optional<Rect> workArea();
    // What turns a property's value into its field, for those who read a window's
    // properties themselves.
    const X11PropertyTable& propertyTable() const { return *table_; }

    // The windows of one process, in mapping order.
    std::vector<xcb_window_t> windowsOf(int pid);

    // The topmost shown client whose visible frame holds the root point (of the process, when
    // given), as the server stacks them: the windows asked for together, in one round trip.
    std::optional<xcb_window_t> topmostAt(Point rootPoint, std::optional<int> owner = std::nullopt);

    // ---- Changes, as the root's properties announce them ----
    struct ListChange {
        std::vector<xcb_window_t> added;
        // With the owner each had, as last known.
        std::vector<std::pair<xcb_window_t, std::optional<int>>> removed;
    };
    SubscriptionToken observeClientList(std::function<void(const ListChange&)> handler);
    // A client was moved or resized by anyone (the window manager tells its client).
    SubscriptionToken observeConfigure(std::function<void(xcb_window_t)> handler);

    // How many property and place reads went to the server (for the tests of the cache).
    uint64_t serverReads() const { return records_->serverReads() + geometry_->serverReads(); }

private:
    void handle(const xcb_generic_event_t& event);
    // Follows a managed client's properties and place from now on.
    void follow(xcb_window_t window);
    void refreshClientList();
    // The root's children, bottom to top; none when the server does not answer.
    std::optional<std::vector<xcb_window_t>> rootChildren();
    std::vector<xcb_window_t> stackedAmong(const std::vector<xcb_window_t>& listed,
                                           const std::vector<xcb_window_t>& children);
    // The order read again, with the root's children it follows from then on (main thread).
    std::vector<xcb_window_t> followStacking();
    // Hands the order read again to the front-window policy (main thread): once for each
    // change the events tell of, so that asking the policy costs no round trip.
    void restack();
    // Calls `read` with the window's record, its field for `property` current.
    template <class Read>
    auto field(xcb_window_t window, X11Property property, Read&& read) {
        return records_->with(window, property, std::forward<Read>(read));
    }

    std::shared_ptr<X11Connection> conn_;
    SubscriptionToken eventToken_;
    X11ClientList list_;          // main thread
    X11RootStacking rootStacking_;  // main thread
    std::unique_ptr<X11PropertyTable> table_;
    std::unique_ptr<X11WindowRecords> records_;
    std::unique_ptr<X11ClientGeometry> geometry_;
    std::mutex mutex_;                                 // guards pids_
    std::map<xcb_window_t, std::optional<int>> pids_;  // cached owners; a window keeps its owner
    std::unique_ptr<X11FrontWindow> front_;
    ObserverList<const ListChange&> listObservers_;
    ObserverList<xcb_window_t> configureObservers_;
};

} // namespace qb
