#pragma once
// The displays of an X screen: the RandR 1.5 monitors, or the Xinerama heads where the
// server knows more heads than monitors (a nested server with several screens, older
// servers), else the whole root window. The primary monitor (else the first) is the
// origin display: its top-left corner is the origin of accessibility coordinates, and
// frames are given in screen coordinates (y up, origin at its bottom-left). One point is
// one pixel. The visible frame leaves out what the docks and panels reserve (`X11Struts`),
// else the window manager's work area. The monitors are read again only when RandR or the
// root's size says they changed; the visible frames are worked out again from what is kept
// when a reservation or the work area changes. Either, when it changes the screens, is a
// screen-parameter change.
#include "Platform/DisplayServices.h"
#include "Platform/Support/ObserverList.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11Struts.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// One monitor as the server describes it, in root coordinates and pixels.
struct X11Monitor {
    uint32_t id = 0;  // the RandR output, or the head's position counted from 1
    std::string name;
    Rect rootFrame;
    Rect rootVisibleFrame;
    bool primary = false;
    std::string edid;  // raw bytes; empty when the output has none
    Size millimetres;
    std::vector<DisplayMode> modes;
};

// Vendor, model and serial numbers of an EDID block; zeros when it is not one.
struct EdidNumbers {
    uint32_t vendor = 0, model = 0, serial = 0;
};
EdidNumbers parseEdid(const std::string& edid);
// A name-based UUID (upper-case text) of the EDID bytes, else of the output's name, so a
// monitor keeps its UUID across connections and ports as far as the server lets it.
std::string monitorUUID(const std::string& edid, const std::string& name);
// Whether an output name is that of a built-in panel (eDP, LVDS, DSI).
bool isBuiltinOutputName(const std::string& name);

class X11Displays : public DisplayServices {
public:
    explicit X11Displays(std::shared_ptr<X11Clients> clients);
    ~X11Displays() override;

    // The monitors, the origin display first: read again only after the server announced a
    // change of the screens; their visible frames after a change of the work area or of a
    // reservation.
    std::vector<X11Monitor> monitors();
    // The origin display's top-left corner in root coordinates.
    Point rootOrigin();
    // A point of the root window in screen coordinates.
    Point screenPoint(Point root);
    // The origin display's rectangle in root coordinates as last read (read now when it
    // never was): for the pointer's many events, which must not read every monitor again.
    Rect cachedOriginFrame();
    // screenPoint on the last reading.
    Point cachedScreenPoint(Point root);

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
    // One point is one pixel here.
    double backingScaleFactor(uint32_t displayID) override;
    SubscriptionToken observeScreenParameters(std::function<void()> handler) override;

    // How often the monitors were read from the server (for the tests of the cache).
    uint64_t monitorReadings() const { return readings_; }
    X11Struts& struts() { return *struts_; }

private:
    std::optional<X11Monitor> find(uint32_t displayID);
    std::vector<X11Monitor> readRandrMonitors();
    std::vector<Rect> readXineramaHeads();
    // RandR's monitors, else Xinerama's heads, else the root; the origin display first.
    std::vector<X11Monitor> readMonitors();
    void applyStruts(std::vector<X11Monitor>& monitors, Size root);
    Size rootSize();
    void handle(const xcb_generic_event_t& event);
    void watch(const xcb_generic_event_t& event);
    // Tells the observers when the screens differ from those last told; true when it did.
    bool announceIfChanged();

    std::shared_ptr<X11Clients> clients_;
    X11Connection& conn_;
    std::optional<uint8_t> randrEventBase_;
    bool randr15_ = false;
    std::shared_ptr<X11Struts> struts_;
    std::mutex mutex_;               // guards the caches: frames are read from the inventory's queue too
    std::vector<X11Monitor> cache_;  // the last reading, for the per-display questions
    bool valid_ = false;             // no change announced since the last reading
    uint64_t generation_ = 0;        // bumped by every such change
    std::vector<X11Monitor> raw_;    // the monitors as last read, without their visible frames
    Size rawRoot_;
    bool rawValid_ = false;       // no change of the screens since
    uint64_t rawGeneration_ = 0;  // bumped by every such change
    SubscriptionToken watchToken_, strutsToken_;
    std::atomic<uint64_t> readings_{0};
    std::vector<ScreenInfo> announced_;  // the screens as last announced (main thread)
    SubscriptionToken eventToken_;
    ObserverList<> observers_;
};

} // namespace qb
