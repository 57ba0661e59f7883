#pragma once
// What is on screen: the regular applications, their standard windows with live handles,
// and the windows' front-to-back order. Every call asks the platform afresh.
#include "Platform/Accessibility.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"
#include "WindowCore/AXWindow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// The facts of one window when it was listed; frame in accessibility coordinates.
struct WindowDescriptor {
    std::string bundleID;  // or "pid." and the process identifier
    std::string appName;   // empty when the application has none
    std::string title;     // empty when the window has none
    std::optional<uint32_t> windowNumber;
    Rect frame;
    bool isMinimized = false;
    bool isFullscreen = false;
    bool operator==(const WindowDescriptor&) const = default;
};

struct LiveWindow {
    WindowDescriptor descriptor;
    std::shared_ptr<AXWindow> window;
};

namespace WindowInventory {

// A running regular application.
struct AppEntry {
    int pid = 0;
    std::string bundleID;  // or "pid." and the process identifier
    std::string name;      // empty when it has none
    bool operator==(const AppEntry&) const = default;
};

// Titles are kept to this many bytes: enough to tell windows apart, and snapshots of many
// windows stay small.
inline constexpr size_t kMaxTitleBytes = 256;
// The title as the program keeps it: valid UTF-8 (a byte that is not becomes U+FFFD), cut
// after the last whole character within kMaxTitleBytes.
std::string keptTitle(const std::string& title);

// Regular, running applications other than this program, in the workspace's order.
std::vector<AppEntry> regularApps(Workspace& workspace);
// The standard windows of the applications, by application in the given order and by
// "AXWindows" order within one; minimized windows included.
std::vector<LiveWindow> windows(const std::shared_ptr<Accessibility>& ax, const std::vector<AppEntry>& apps);
// Window numbers of the normal-layer windows on screen, front to back, every process's.
std::vector<uint32_t> onScreenOrder(WindowServer& server);

} // namespace WindowInventory
} // namespace qb
