#pragma once
// Where the managed clients are: each client's own area in root coordinates, kept from one
// reading to the next until the server tells of a change, and the top-level frame the window
// manager put it in. A change is a ConfigureNotify (or GravityNotify, ReparentNotify) of the
// client or of its frame, which is followed too, since a window manager moving a frame under
// the user's drag tells the client only at the end. Safe from any thread; the events are
// watched as they are read.
#include "Platform/Support/ObserverList.h"
#include "Platform/X11/X11Connection.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace qb {

class X11ClientGeometry {
public:
    explicit X11ClientGeometry(X11Connection& connection);
    X11ClientGeometry(const X11ClientGeometry&) = delete;
    X11ClientGeometry& operator=(const X11ClientGeometry&) = delete;

    // Keeps the client's place from now on (its StructureNotify events are to be selected).
    void follow(xcb_window_t client);
    // Stops keeping it: what is known of it would go stale.
    void forget(xcb_window_t client);

    // The client's own area in root coordinates; none when the window is gone. A window that
    // is not followed is read afresh each time.
    std::optional<Rect> clientRect(xcb_window_t window);
    // The client's top-level window (its frame, or itself when it has none), found once and
    // followed from then on; none when the window is gone.
    std::optional<xcb_window_t> frameOf(xcb_window_t window);

    // How many place reads went to the server.
    uint64_t serverReads() const { return serverReads_; }

private:
    void watch(const xcb_generic_event_t& event);
    // Finds the client's frame and follows its changes.
    void followFrame(xcb_window_t client);
    // Forgets the client's frame (mutex_ held).
    void forgetFrame(xcb_window_t client);

    X11Connection& conn_;
    std::mutex mutex_;  // guards all below but the token
    std::set<xcb_window_t> followed_;
    std::map<xcb_window_t, Rect> places_;                         // client areas as last read
    std::map<xcb_window_t, xcb_window_t> frames_;                 // client → its top-level frame
    std::map<xcb_window_t, std::set<xcb_window_t>> frameOwners_;  // frame → its clients
    uint64_t generation_ = 0;  // bumped by every change, so a reading racing one is not kept
    std::atomic<uint64_t> serverReads_{0};
    SubscriptionToken watchToken_;  // last: it goes first, before what it touches
};

} // namespace qb
