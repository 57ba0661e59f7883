#pragma once
// Displays a test can add, remove and reshape. The first display in the list is the one
// the platform lists first (the screen with the menu bar).
#include "Platform/DisplayServices.h"
#include "Platform/Support/ObserverList.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct SimDisplay {
    uint32_t id = 0;                         // the display number
    bool reportsScreenNumber = true;         // false: the screen's description lacks its number
    std::string name;
    Rect frame;
    Rect visibleFrame;
    std::optional<std::string> uuid;         // none: the platform gives no UUID
    uint32_t vendor = 0;
    uint32_t model = 0;
    uint32_t serial = 0;
    Size sizeMillimetres;                    // zero when not reported
    bool builtin = false;
    std::optional<std::vector<DisplayMode>> modes;  // none: the mode list cannot be read
    int64_t pixelsWide = 0;
    int64_t pixelsHigh = 0;
    double backingScale = 1;                 // device pixels per point

    bool operator==(const SimDisplay&) const = default;
};

// The display holding a window frame given in accessibility coordinates (origin at the top
// left of the primary display, y down): the largest overlap, else the nearest centre;
// the primary is the display whose frame starts at the origin, else the first.
std::optional<SimDisplay> displayHolding(const std::vector<SimDisplay>& displays, const Rect& accessibilityFrame);
// A display's frame in accessibility coordinates.
Rect accessibilityFrame(const std::vector<SimDisplay>& displays, const Rect& screenFrame);

class SimDisplays : public DisplayServices {
public:
    SimDisplays() = default;
    explicit SimDisplays(std::vector<SimDisplay> displays) : displays_(std::move(displays)) {}

    // ---- Test controls (no notification is posted by these) ----
    void add(SimDisplay display);
    // False when no display has the id.
    bool remove(uint32_t id);
    // Changes a display in place; false when no display has the id.
    bool update(uint32_t id, const std::function<void(SimDisplay&)>& change);
    bool reshape(uint32_t id, Rect frame, Rect visibleFrame);
    void setDisplays(std::vector<SimDisplay> displays);
    std::vector<SimDisplay> displays() const;
    std::optional<SimDisplay> find(uint32_t id) const;
    // Calls the screen-parameter observers now, on the calling thread, in registration order.
    void postScreenParametersChanged();
    size_t observerCount() const { return observers_.count(); }

    // ---- DisplayServices ----
    std::vector<ScreenInfo> screens() override;
    std::optional<std::string> displayUUID(uint32_t displayID) override;
    uint32_t vendorNumber(uint32_t displayID) override;
    uint32_t modelNumber(uint32_t displayID) override;
    uint32_t serialNumber(uint32_t displayID) override;
    Size screenSizeMillimetres(uint32_t displayID) override;
    bool isBuiltin(uint32_t displayID) override;
    std::optional<std::vector<DisplayMode>> allDisplayModes(uint32_t displayID) override;
    int64_t pixelsWide(uint32_t displayID) override;
    int64_t pixelsHigh(uint32_t displayID) override;
    double backingScaleFactor(uint32_t displayID) override;
    SubscriptionToken observeScreenParameters(std::function<void()> handler) override;

private:
    mutable std::mutex mutex_;
    std::vector<SimDisplay> displays_;
    ObserverList<> observers_;
};

} // namespace qb
