#pragma once
// Reads the desktops (Spaces) of every display and of a window through the window
// server's private functions, and which desktop-switching shortcuts the user has on.
// Everything here only reads; any missing library, function, result or key gives an empty
// result rather than an error.
#include "Platform/Spaces.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb {

struct SpaceInfo {
    // From the window server's numeric "type": 0 desktop, 4 full screen, anything else other.
    enum class Kind { desktop, fullscreen, other };

    uint64_t id = 0;  // the window server's "id64"
    Kind kind = Kind::other;

    bool operator==(const SpaceInfo&) const = default;
};

struct DisplaySpaces {
    std::string displayUUID;  // compare with Display::uuid without regard to case
    uint64_t current = 0;     // the Space shown now; 0 when not reported
    std::vector<SpaceInfo> spaces;

    // The desktop Spaces, in order.
    std::vector<SpaceInfo> desktops() const;
    // 1-based position of `current` among the desktops; none for a full-screen Space or
    // one not found.
    std::optional<int> currentDesktopIndex() const;

    bool operator==(const DisplaySpaces&) const = default;
};

struct DesktopHotkeys {
    bool arrows = false;     // both move-one-Space shortcuts are on
    std::set<int> desktops;  // n in 1...9 whose switch-to-desktop-n shortcut is on

    bool operator==(const DesktopHotkeys&) const = default;
};

class SpacesReader {
public:
    static constexpr const char* kLibraryPath = "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
    static constexpr const char* kHotkeysSuite = "com.apple.symbolichotkeys";
    static constexpr const char* kHotkeysKey = "AppleSymbolicHotKeys";

    // The application keeps one reader for the life of the process: the library handle
    // and the main connection are each obtained once.
    explicit SpacesReader(std::shared_ptr<SpacesServices> services);

    bool isAvailable();
    std::vector<DisplaySpaces> displaySpaces();
    std::vector<uint64_t> spacesForWindow(uint32_t windowNumber);
    DesktopHotkeys desktopHotkeys();

    // One display dictionary of the window server; none without a "Display Identifier" text.
    static std::optional<DisplaySpaces> parseDisplay(const PlistValue& dictionary);
    // Shortcut k is on when its entry is a dictionary whose "enabled" is a number read as true.
    static bool hotkeyEnabled(const PlistValue::Dictionary& hotkeys, int k);

private:
    std::shared_ptr<SpacesLibrary> library();
    std::optional<int32_t> connectionID();
    template <class Fn>
    std::optional<Fn> symbol(const char* slsName, const char* cgsName);

    std::shared_ptr<SpacesServices> services_;
    std::once_flag libraryOnce_;
    std::shared_ptr<SpacesLibrary> library_;
    std::once_flag connectionOnce_;
    std::optional<int32_t> connection_;
};

namespace SpaceMovePlan {

// How to reach a desktop with the keyboard shortcuts.
struct Step {
    enum class Kind { arrows, desktop };
    Kind kind = Kind::desktop;
    bool right = false;  // arrows: towards higher desktop numbers
    int count = 0;       // arrows: how many Spaces
    int desktop = 0;     // desktop: the 1-based desktop to switch to

    static Step arrows(bool right, int count) { return {Kind::arrows, right, count, 0}; }
    static Step toDesktop(int n) { return {Kind::desktop, false, 0, n}; }

    bool operator==(const Step&) const = default;
};

// None when from equals to, or when neither the desktop's own shortcut nor the arrows are on.
std::optional<Step> step(int from, int to, const std::set<int>& enabledDesktops, bool arrowsEnabled);

} // namespace SpaceMovePlan

} // namespace qb
