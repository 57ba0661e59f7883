#pragma once
// Accessibility observers: notifications about one application's elements, such as its
// focused window changing. The observer delivers on the main loop once attached.
#include <functional>
#include <memory>
#include <string>

namespace qb {

inline constexpr const char* kAXFocusedWindowChangedNotification = "AXFocusedWindowChanged";
inline constexpr const char* kAXMainWindowChangedNotification = "AXMainWindowChanged";
inline constexpr const char* kAXWindowCreatedNotification = "AXWindowCreated";
inline constexpr const char* kAXWindowMovedNotification = "AXWindowMoved";
inline constexpr const char* kAXWindowResizedNotification = "AXWindowResized";
inline constexpr const char* kAXUIElementDestroyedNotification = "AXUIElementDestroyed";

class AccessibilityObserver {
public:
    // Removes the observer from the main loop.
    virtual ~AccessibilityObserver() = default;
    // Registers a notification on the application's own element; returns the error code
    // (0 is success).
    virtual int addApplicationNotification(const std::string& notification) = 0;
    // Adds the observer's source to the main loop: from now on the callback runs there.
    virtual void attachToMainLoop() = 0;
};

class AccessibilityObservers {
public:
    virtual ~AccessibilityObservers() = default;
    // A new observer for the process; the callback gets the notification's name. None
    // when the system refuses to create one.
    virtual std::unique_ptr<AccessibilityObserver> create(
        int pid, std::function<void(const std::string& notification)> callback) = 0;
};

} // namespace qb
