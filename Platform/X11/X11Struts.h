#pragma once
// The strips of the screen that docks and panels reserve, and what each head loses to them.
// A managed client's reservation is read from the client cache; any other shown top-level
// window (a window manager's own panel, also one inside a frame of its own, a few levels
// down) is looked at when it maps, with its requests sent together and their replies taken
// as they come in, never waited for; a panel found so is followed from then on by its events
// (PropertyNotify of its struts, its place by ConfigureNotify, unmap and destroy).
#include "Platform/Support/ObserverList.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11Hints.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace qb {

// One window's reservation as its properties say it, and the place the window covers in
// root coordinates (none when not known).
struct X11Reservation {
    std::optional<std::vector<uint32_t>> partial;  // "_NET_WM_STRUT_PARTIAL"
    std::optional<std::vector<uint32_t>> full;     // "_NET_WM_STRUT"
    std::optional<Rect> place;
    bool operator==(const X11Reservation&) const = default;
};

// A head's visible part: the head less what the reservations take from it. Where a dock
// lies against an edge of one or more heads, only those heads lose a strip on that side: as
// deep as its numbers say where their strip ends inside the head, else what its place
// covers (a window manager may measure a strut from the taller root although its panel sits
// on a shorter head). Elsewhere a strut's numbers count as they stand. With no reservation
// at all, the window manager's work area is the only word and is applied as it stands.
Rect headVisibleFrame(Rect head, const std::vector<Rect>& heads, const std::vector<X11Reservation>& reservations,
                      std::optional<Rect> workArea, Size root);

class X11Struts {
public:
    explicit X11Struts(std::shared_ptr<X11Clients> clients);
    ~X11Struts();
    X11Struts(const X11Struts&) = delete;
    X11Struts& operator=(const X11Struts&) = delete;

    // The reservations of the shown windows as known now: asks the server nothing, except
    // for a managed dock's place that was never read. Safe from any thread.
    std::vector<X11Reservation> reservations();
    // Bumped by every change of what `reservations` answers. Safe from any thread.
    uint64_t generation() const;
    // Told on the main thread when a reservation came, went or changed (also a managed
    // client coming or going: it may be a dock).
    SubscriptionToken observe(std::function<void()> handler);
    // Takes every reply that has come in; with `wait`, waits for those still on their way.
    // For the tests, and for the first look at start.
    void settle(bool wait);
    // Windows looked at so far (for the tests: a panel shown again is not looked at again).
    uint64_t windowsLookedAt() const { return lookedAt_; }

private:
    // A window asked about: its reservation, its place (top-level windows), its children.
    struct Asked {
        xcb_window_t window = 0, topLevel = 0;
        int depth = 0;
        bool checkMapped = false;
        std::optional<xcb_get_window_attributes_cookie_t> attributes;
        std::optional<xcb_get_geometry_cookie_t> geometry;
        std::optional<xcb_query_tree_cookie_t> tree;
        xcb_get_property_cookie_t partial{}, full{};  // `full` goes last: its reply means all came
    };
    // What is known of a top-level window.
    struct TopLevel {
        bool mapped = false;
        std::optional<Rect> place;
        // The windows in it (itself included) that carry a strut, with their numbers.
        std::map<xcb_window_t, X11Reservation> carriers;
    };
    static constexpr int kDepth = 3;  // top-level, frame, the window inside

    void ask(xcb_window_t window, xcb_window_t topLevel, int depth, bool checkMapped, bool withChildren);
    // Takes the answers that are in (all of them with `wait`); true when a reservation changed.
    bool collect(bool wait);
    bool take(const Asked& asked, xcb_get_property_reply_t* fullReply);
    void handle(const xcb_generic_event_t& event);
    void changed();

    std::shared_ptr<X11Clients> clients_;
    X11Connection& conn_;
    mutable std::mutex mutex_;  // guards tops_, generation_
    std::map<xcb_window_t, TopLevel> tops_;
    std::map<xcb_window_t, xcb_window_t> topOf_;  // a carrier (or a window asked about) → its top-level
    std::vector<Asked> asked_;                     // main thread
    uint64_t generation_ = 0;
    uint64_t lookedAt_ = 0;
    SubscriptionToken eventToken_, dispatchToken_, listToken_;
    ObserverList<> observers_;
};

} // namespace qb
