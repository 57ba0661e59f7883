#pragma once
// The records of the root and of the managed clients, kept current from the server's events:
// a PropertyNotify empties the one field its atom fills (through the property table), and
// that field alone is read and parsed again when next asked for; a window's destruction
// drops its record. A client looked at for the first time has its usual properties asked
// for together, in one round trip. A window that is not followed is read afresh each time.
// Fields may be asked for from any thread; the events are watched as they are read.
#include "Platform/Support/ObserverList.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11PropertyTable.h"
#include "Platform/X11/X11WindowRecord.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace qb {

class X11WindowRecords {
public:
    X11WindowRecords(X11Connection& connection, const X11PropertyTable& table);
    X11WindowRecords(const X11WindowRecords&) = delete;
    X11WindowRecords& operator=(const X11WindowRecords&) = delete;

    // Keeps the window's record from now on (its PropertyNotify events are to be selected).
    void follow(xcb_window_t window);
    // Stops keeping it: what is known of it would go stale.
    void forget(xcb_window_t window);
    bool follows(xcb_window_t window);
    // Reads the usual properties of the followed clients together: all requests first, then
    // the replies.
    void prefetch(const std::vector<xcb_window_t>& windows);

    // Calls `read` with a record whose field for `property` is current, and returns its answer.
    // `read` looks at that field only; it runs under the records' lock, so it is brief and
    // asks the server nothing.
    template <class Read>
    auto with(xcb_window_t window, X11Property property, Read&& read) {
        X11WindowRecord scratch;
        std::unique_lock lock = load(window, property, scratch);
        if (lock.owns_lock()) return read(static_cast<const X11WindowRecord&>(records_.at(window).record));
        return read(static_cast<const X11WindowRecord&>(scratch));
    }

    // How many property reads went to the server (a round trip of several counts once).
    uint64_t serverReads() const { return serverReads_; }

private:
    struct Kept {
        X11WindowRecord record;
        std::bitset<kX11PropertyCount> current;  // the fields read since their last change
        bool prefetched = false;
    };
    // Makes the field current in the window's kept record and returns the lock held over it;
    // when the window is not followed (or a change raced the reading), fills `scratch`
    // instead and returns no lock.
    std::unique_lock<std::mutex> load(xcb_window_t window, X11Property property, X11WindowRecord& scratch);
    void watch(const xcb_generic_event_t& event);

    X11Connection& conn_;
    const X11PropertyTable& table_;
    std::mutex mutex_;  // guards records_ and generation_
    std::map<xcb_window_t, Kept> records_;
    uint64_t generation_ = 0;  // bumped by every change, so a read racing one is not kept
    std::atomic<uint64_t> serverReads_{0};
    SubscriptionToken watchToken_;  // last: it goes first, before what it touches
};

} // namespace qb
