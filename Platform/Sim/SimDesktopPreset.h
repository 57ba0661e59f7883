#pragma once
// The simulated desktop the start command shows: a built-in 14-inch laptop panel with the
// menu bar, and an external 27-inch monitor to its right, bottom edges aligned.
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimSpaces.h"
#include "Platform/Sim/SimWorkspace.h"

#include <string>
#include <utility>
#include <vector>

namespace qb::SimDesktopPreset {

inline constexpr uint32_t kLaptopID = 1;
inline constexpr uint32_t kExternalID = 2;

// 1512 × 982 points (3024 × 1964 pixels, 302 × 196 mm), menu bar 24 points.
SimDisplay laptop();
// 2560 × 1440 points and pixels, 597 × 336 mm, at x = 1512, menu bar 24 points.
SimDisplay external27();
// Both, laptop first.
std::vector<SimDisplay> defaultDisplays();

// A running application of the desktop with its windows, front window first. Frames are in
// accessibility coordinates: origin at the top left of the laptop panel, y down, so the
// external monitor's area runs from y = −458 (its top) to 982.
struct PresetApplication {
    int pid = 0;
    std::string bundleID;
    std::string name;
    std::vector<SimWindow> windows;
};

// Finder (no windows), then a browser (its window shows a page) and a mail window on the
// external monitor, and a notes window and a terminal on the laptop.
std::vector<PresetApplication> defaultApplications();
// Which preset application opens a document, by its extension ("." included), as the
// imitated platform's own would: pages in the browser, notes and plain text in Notes,
// scripts in Terminal, saved mail in Mail.
std::vector<std::pair<std::string, std::string>> defaultDocumentApplications();
// The application in front when the desktop starts, with its first window focused.
inline constexpr int kFrontmostPID = 602;

// Puts the applications and their windows on the desktop: every application is installed
// in "/Applications/NAME.app" and runs, every window has focus in its own application, and
// the front one is kFrontmostPID's.
void populate(SimWorkspace& workspace, SimAccessibility& accessibility,
              const std::vector<PresetApplication>& applications = defaultApplications());

// Three desktops on each display, the first shown: Spaces 1, 2 and 3 on the laptop panel,
// 11, 12 and 13 on the external monitor.
std::vector<SimSpaces::DisplayEntry> defaultSpaces();
// The system's desktop shortcuts as "com.apple.symbolichotkeys" keeps them: ⌃1, ⌃2, ⌃3
// and ⌃← ⌃→ on, ⌃4 to ⌃9 off.
PlistValue defaultDesktopShortcuts();
// Puts the Spaces and the shortcuts on the desktop, and every window on the shown desktop
// of the display that holds it.
void populateSpaces(SimSpaces& spaces, const SimAccessibility& accessibility, const std::vector<SimDisplay>& displays,
                    const std::vector<SimSpaces::DisplayEntry>& entries = defaultSpaces());

} // namespace qb::SimDesktopPreset
