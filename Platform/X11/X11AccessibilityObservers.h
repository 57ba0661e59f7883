#pragma once
// Accessibility observers on X11, fed by what the window manager announces: the focused
// (and main) window changed when the active window changes, a window created or destroyed
// when the client list changes, moved or resized when a client's frame changes. Each
// goes to the observers of the window's owner that registered it. Frames are read only while
// an observer wants moves or resizes: otherwise a window's every step of a move would cost a
// round trip that tells nobody anything.
#include "Platform/AccessibilityObservers.h"
#include "Platform/Support/ObserverList.h"
#include "Platform/X11/X11Clients.h"

#include <map>
#include <memory>

namespace qb {

class X11AccessibilityObservers : public AccessibilityObservers {
public:
    explicit X11AccessibilityObservers(std::shared_ptr<X11Clients> clients);

    std::unique_ptr<AccessibilityObserver> create(
        int pid, std::function<void(const std::string& notification)> callback) override;

private:
    void post(std::optional<int> pid, const std::string& notification);
    void configured(xcb_window_t window);
    // An attached observer began or stopped wanting moves and resizes.
    void watchFrames(bool more);

    std::shared_ptr<X11Clients> clients_;
    ObserverList<int, const std::string&> posts_;
    std::map<xcb_window_t, Rect> frames_;  // last known outer frames, to tell moves from resizes
    int frameWatchers_ = 0;                // attached observers that want moves or resizes
    std::shared_ptr<X11AccessibilityObservers*> alive_ = std::make_shared<X11AccessibilityObservers*>(this);
    SubscriptionToken listToken_, activeToken_, configureToken_;
};

} // namespace qb
