#pragma once
// What the simulated-desktop view shows, worked out without drawing: the displays at their
// arrangement scaled into the view, every window on them front to back with its labels,
// the focused one, and the platform's menu bar on the primary display with the program's
// item. The widget only paints this, and asks it what a click hit.
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct SimulatedDesktopParts;

// The simulated desktop at one instant, as far as the view needs it.
struct SimDesktopState {
    struct Screen {
        uint32_t id = 0;
        std::string name;
        Rect frame;         // screen coordinates: origin bottom-left of the primary display, y up
        Rect visibleFrame;  // without the menu bar
        std::optional<std::string> desktop;  // the desktop shown ("Desktop 2 of 3")
        bool operator==(const Screen&) const = default;
    };
    struct Window {
        SimWindowID id = 0;
        int pid = 0;
        std::optional<std::string> title;
        std::string app;  // the application's name, else its bundle identifier
        Rect frame;       // accessibility coordinates: origin top-left of the primary display, y down
        bool operator==(const Window&) const = default;
    };

    std::vector<Screen> screens;  // in the platform's order
    std::vector<Window> windows;  // front to back; minimized, off-screen and hidden desktops' windows left out
    std::optional<int> frontmostPid;
    std::string frontmostName;
    // The frontmost application's focused window.
    std::optional<SimWindowID> focused;

    bool operator==(const SimDesktopState&) const = default;

    static SimDesktopState read(const SimulatedDesktopParts& desktop);
};

class SimDesktopScene {
public:
    // Space kept free around the arrangement, in view pixels.
    static constexpr double kMargin = 16;
    // The menu bar is drawn at least this high, so the program's item stays clickable
    // however small the arrangement is scaled; a bar that would be lower grows upwards,
    // making the primary display that much taller in the view, never covering a window.
    static constexpr double kMinMenuBarHeight = 22;
    // A window's title bar: its height in points, and the bounds of its height in the view.
    static constexpr double kTitleBarPoints = 28;
    static constexpr double kMinTitleBar = 16, kMaxTitleBar = 24;
    // A display's label (its name and the desktop it shows) is a line this high under the
    // display, in the margin, where no panel of the display is ever drawn.
    static constexpr double kLabelHeight = kMargin;
    // The scale the program's panels are drawn at, at least, in the program's own view
    // (view pixels a point): a toast's 14 points come out at 10 pixels, not 4, however small
    // the arrangement is drawn.
    static constexpr double kLegiblePanelScale = 0.75;

    struct Display {
        uint32_t id = 0;
        std::string name;
        Rect frame;  // view pixels, y down; the primary's includes the menu bar grown upwards
        bool primary = false;
        std::optional<std::string> desktop;  // the desktop shown
        // Where the name and the desktop go: under the display, or inside its bottom edge
        // where another display lies right below it.
        Rect label;
    };
    struct Window {
        SimWindowID id = 0;
        int pid = 0;
        Rect frame;       // view pixels, y down
        Rect titleBar;    // the top strip of frame
        std::string caption;   // the title; the application's name for an untitled window
        std::string subtitle;  // the application's name under a title; empty otherwise
        bool focused = false;
    };
    struct MenuBar {
        Rect frame;     // across the top of the primary display
        Rect item;      // the program's item: the part of the bar a click opens the menu from
        Rect icon;      // the grid icon, centred in the item
        Rect system;    // the simulated system's item, left of the program's
        std::string appName;  // the frontmost application, at the left as the platform shows it
    };

    // `panelScale`: the least scale panels are drawn at (0: at their frames, whatever the
    // arrangement's scale).
    SimDesktopScene(const SimDesktopState& state, Size viewport, double panelScale = 0);

    // View pixels per point; 0 when there is no display.
    double scale() const { return scale_; }
    const std::vector<Display>& displays() const { return displays_; }
    // Front to back: paint them in reverse.
    const std::vector<Window>& windows() const { return windows_; }
    const std::optional<MenuBar>& menuBar() const { return menuBar_; }
    std::optional<Window> focusedWindow() const;

    // A rectangle in screen coordinates (y up), or in accessibility coordinates (y down from
    // the primary display's top), in view pixels; edges are rounded to whole pixels.
    Rect fromScreen(const Rect& r) const;
    Rect fromAccessibility(const Rect& r) const;
    // The screen point (y up) under a view point, unrounded; the origin without a display.
    Point toScreen(Point p) const;
    // Where a panel with this frame (screen coordinates) is drawn: its frame in the view,
    // grown about its centre to the scene's least panel scale where the arrangement is drawn
    // smaller, and kept within the displays' bounds. A panel as wide as the display
    // it lies on (an overlay, a dim) is the display's own layer and is never grown.
    Rect panelRect(const Rect& frame) const;
    // The screen point of a view point over a panel of this frame drawn at `drawn`.
    static Point panelScreenPoint(const Rect& frame, const Rect& drawn, Point viewPoint);

    // The front-most window under a view point; none on the menu bar (it is in front of
    // every window) or on the empty desk.
    std::optional<Window> windowAt(Point p) const;
    bool isOnMenuItem(Point p) const;
    bool isOnSystemItem(Point p) const;

private:
    double scale_ = 0;
    double panelScale_ = 0;
    double originX_ = 0, originY_ = 0;  // view position of the arrangement's left and top
    double left_ = 0, top_ = 0;         // the arrangement's left edge and top (screen y) in points
    double primaryHeight_ = 0;
    std::vector<Display> displays_;
    std::vector<Window> windows_;
    std::optional<MenuBar> menuBar_;
};

} // namespace qb
