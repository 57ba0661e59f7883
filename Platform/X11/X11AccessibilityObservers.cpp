#include "Platform/X11/X11AccessibilityObservers.h"

#include <set>

namespace qb {

namespace {
class X11AccessibilityObserver : public AccessibilityObserver {
public:
    X11AccessibilityObserver(ObserverList<int, const std::string&>& posts, int pid,
                             std::function<void(const std::string&)> callback,
                             std::function<void(bool)> watchFrames)
        : posts_(posts), pid_(pid), callback_(std::move(callback)), watchFrames_(std::move(watchFrames)) {}
    ~X11AccessibilityObserver() override {
        if (watchingFrames_) watchFrames_(false);
    }

    int addApplicationNotification(const std::string& notification) override {
        notifications_->insert(notification);
        if (token_ && !watchingFrames_ && wantsFrames()) startWatchingFrames();
        return 0;
    }
    void attachToMainLoop() override {
        if (token_) return;
        // The list may outlive this observer only through its token, which goes with it.
        token_ = posts_.add([pid = pid_, names = notifications_, callback = callback_](int owner,
                                                                                        const std::string& name) {
            if (owner == pid && names->count(name) && callback) callback(name);
        });
        if (wantsFrames()) startWatchingFrames();
    }

private:
    bool wantsFrames() const {
        return notifications_->count(kAXWindowMovedNotification) || notifications_->count(kAXWindowResizedNotification);
    }
    void startWatchingFrames() {
        watchingFrames_ = true;
        watchFrames_(true);
    }

    ObserverList<int, const std::string&>& posts_;
    int pid_;
    std::function<void(const std::string&)> callback_;
    std::function<void(bool)> watchFrames_;
    bool watchingFrames_ = false;
    std::shared_ptr<std::set<std::string>> notifications_ = std::make_shared<std::set<std::string>>();
    SubscriptionToken token_;
};
} // namespace

X11AccessibilityObservers::X11AccessibilityObservers(std::shared_ptr<X11Clients> clients)
    : clients_(std::move(clients)) {
    listToken_ = clients_->observeClientList([this](const X11Clients::ListChange& change) {
        for (xcb_window_t w : change.added) {
            if (frameWatchers_ > 0)
                if (auto frame = clients_->outerRect(w)) frames_[w] = *frame;
            post(clients_->pid(w), kAXWindowCreatedNotification);
        }
        for (const auto& [w, pid] : change.removed) {
            frames_.erase(w);
            post(pid, kAXUIElementDestroyedNotification);
        }
    });
    activeToken_ = clients_->front().observe([this](std::optional<xcb_window_t> w) {
        if (!w) return;
        auto pid = clients_->pid(*w);
        post(pid, kAXFocusedWindowChangedNotification);
        post(pid, kAXMainWindowChangedNotification);
    });
    configureToken_ = clients_->observeConfigure([this](xcb_window_t w) { configured(w); });
}

std::unique_ptr<AccessibilityObserver> X11AccessibilityObservers::create(
    int pid, std::function<void(const std::string&)> callback) {
    std::weak_ptr<X11AccessibilityObservers*> weak = alive_;
    return std::make_unique<X11AccessibilityObserver>(posts_, pid, std::move(callback), [weak](bool more) {
        if (auto self = weak.lock()) (*self)->watchFrames(more);
    });
}

void X11AccessibilityObservers::watchFrames(bool more) {
    frameWatchers_ += more ? 1 : -1;
    if (frameWatchers_ == 0) {
        frames_.clear();
        return;
    }
    if (!more || frameWatchers_ > 1) return;
    // The frames as they are now, so that the first change after tells a move from a resize.
    for (xcb_window_t w : clients_->clientList().value_or(std::vector<xcb_window_t>{}))
        if (auto frame = clients_->outerRect(w)) frames_[w] = *frame;
}

void X11AccessibilityObservers::post(std::optional<int> pid, const std::string& notification) {
    if (pid) posts_.post(*pid, notification);
}

void X11AccessibilityObservers::configured(xcb_window_t window) {
    if (frameWatchers_ == 0) return;
    auto frame = clients_->outerRect(window);
    if (!frame) return;
    auto it = frames_.find(window);
    bool moved = it == frames_.end() || !(it->second.origin == frame->origin);
    bool resized = it == frames_.end() || !(it->second.size == frame->size);
    frames_[window] = *frame;
    auto pid = clients_->pid(window);
    if (moved) post(pid, kAXWindowMovedNotification);
    if (resized) post(pid, kAXWindowResizedNotification);
}

} // namespace qb
