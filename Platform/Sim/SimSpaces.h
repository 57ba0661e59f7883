#pragma once
// The simulated window server's Spaces and user preferences: displays' Spaces, the Spaces
// each window is on, the private functions by name (any of which a test can leave out),
// and user-defaults values.
//
// The Spaces are live state: a display's current Space changes when the user switches
// desktops, and a window held while switching moves to the new Space. A window that was
// never put on a Space shows on every Space. Safe to call from several threads.
#include "Platform/Spaces.h"
#include "Platform/Subscription.h"
#include "Platform/Support/ObserverList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class SimSpaces : public SpacesServices {
public:
    // One Space as the window server describes it: its "id64" and numeric "type"
    // (0 desktop, 4 full screen).
    struct Space {
        uint64_t id = 0;
        int type = 0;
    };
    // One display's Spaces: its "Display Identifier", the "Current Space" and its "Spaces".
    struct DisplayEntry {
        std::string identifier;
        uint64_t current = 0;
        std::vector<Space> spaces;
    };

    static constexpr const char* kDefaultLibraryPath = "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";

    SimSpaces();

    // ---- The library and its symbols ----
    // Whether the library opens at all, and the only path at which it does.
    void setLibraryPresent(bool present);
    void setLibraryPath(std::string path);
    // Every SLS and CGS name of the three functions is exported until removed.
    void removeSymbol(const std::string& name);
    void setConnectionID(int32_t connection);

    // ---- What the functions report ----
    // Sets the displays' Spaces; the managed-display-spaces function returns them in the
    // window server's dictionary form (and no longer a result set below).
    void setDisplays(const std::vector<DisplayEntry>& displays);
    // Replaces that function's result by any value, or by nothing.
    void setManagedDisplaySpacesResult(std::optional<PlistValue> result);
    // The Spaces holding a window.
    void setWindowSpaces(uint32_t windowNumber, std::vector<uint64_t> spaces);
    // Replaces the Spaces-of-windows result by any value, or by nothing.
    void setSpacesForWindowsResult(std::optional<PlistValue> result);

    // ---- Live state ----
    std::vector<DisplayEntry> displays() const;
    std::optional<DisplayEntry> display(const std::string& identifier) const;
    // Shows the Space on its display; false when no display has that Space.
    bool switchTo(uint64_t space);
    // A display comes and goes with its Spaces (the monitor plugged in or out); removing
    // gives the entry that was there.
    void addDisplay(DisplayEntry display);
    std::optional<DisplayEntry> removeDisplay(const std::string& identifier);
    // The Spaces a window was put on; none when it never was.
    std::optional<std::vector<uint64_t>> windowSpaces(uint32_t windowNumber) const;
    // Whether the window shows now: it was never put on a Space, or one of its Spaces is
    // current on some display.
    bool isOnCurrentSpace(uint32_t windowNumber) const;
    // Called after the live state changed: the displays' Spaces set, one shown, a display's
    // Spaces added or removed, a window put on Spaces. On the changing thread, no lock held.
    SubscriptionToken observeChanges(std::function<void()> handler);
    // The desktops (Spaces of type 0) of a display, in order; empty for an unknown display.
    std::vector<uint64_t> desktops(const std::string& identifier) const;

    // ---- User defaults ----
    void setUserDefault(const std::string& suite, const std::string& key, std::optional<PlistValue> value);

    // ---- What was asked ----
    int libraryOpenCount() const;
    std::vector<std::string> openedPaths() const;
    int mainConnectionCallCount() const;
    // The connection each managed-display-spaces call was given.
    std::vector<int32_t> managedDisplaySpacesCalls() const;
    struct WindowsCall {
        int32_t connection;
        int32_t mask;
        PlistValue windows;
    };
    std::vector<WindowsCall> spacesForWindowsCalls() const;

    // SpacesServices
    std::shared_ptr<SpacesLibrary> openLibrary(const std::string& path) override;
    std::optional<PlistValue> userDefault(const std::string& suite, const std::string& key) override;

    struct State;

private:
    std::shared_ptr<State> state_;
    ObserverList<> changes_;
};

} // namespace qb
