#pragma once
// The screen list and per-display properties, as the display code reads them.
#include "Platform/Subscription.h"
#include "Platform/Types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct ScreenInfo {
    // The device description's display number; absent when missing or not a number.
    std::optional<uint32_t> screenNumber;
    std::string localizedName;
    Rect frame;         // screen coordinates, origin bottom-left of the primary display
    Rect visibleFrame;  // without the menu bar and the Dock
};

struct DisplayMode {
    uint32_t ioFlags = 0;
    int64_t pixelWidth = 0;
    int64_t pixelHeight = 0;
    bool operator==(const DisplayMode&) const = default;
};

inline constexpr uint32_t kDisplayModeNativeFlag = 0x2000000;

class DisplayServices {
public:
    virtual ~DisplayServices() = default;

    // Screens in the platform's order.
    virtual std::vector<ScreenInfo> screens() = 0;

    // Canonical UUID text of the display, absent when the platform gives none.
    virtual std::optional<std::string> displayUUID(uint32_t displayID) = 0;
    virtual uint32_t vendorNumber(uint32_t displayID) = 0;
    virtual uint32_t modelNumber(uint32_t displayID) = 0;
    virtual uint32_t serialNumber(uint32_t displayID) = 0;
    // Physical size in millimetres; zero when not reported.
    virtual Size screenSizeMillimetres(uint32_t displayID) = 0;
    virtual bool isBuiltin(uint32_t displayID) = 0;
    // All modes, low-resolution duplicates included; absent when the list cannot be read.
    virtual std::optional<std::vector<DisplayMode>> allDisplayModes(uint32_t displayID) = 0;
    virtual int64_t pixelsWide(uint32_t displayID) = 0;
    virtual int64_t pixelsHigh(uint32_t displayID) = 0;
    // Device pixels per point (2 on a high-density panel); 0 for an unknown display.
    virtual double backingScaleFactor(uint32_t displayID) = 0;

    // Called on the main loop whenever the screen parameters change.
    virtual SubscriptionToken observeScreenParameters(std::function<void()> handler) = 0;
};

} // namespace qb
