#pragma once
// How the simulated window server answers mouse and key input, the way a user's hands at
// the mouse and keyboard would: a left press on a window's title bar, on the window's own
// surface rather than one of its buttons, grabs the window; drags move it with the
// pointer; a press on the right or bottom edge resizes it instead; releasing lets it go. The system's desktop shortcuts that are on in the
// "com.apple.symbolichotkeys" value (⌃1…⌃9 switch to a desktop, ⌃← and ⌃→ move one
// desktop) switch a display's desktop and carry a held window along.
//
// Input reaches it from posted synthetic events and from the desktop view's own mouse and
// keys, through the same entry points. Points are in global display coordinates (origin at
// the top left of the primary display, y down). Safe to call from several threads.
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimSpaces.h"
#include "Platform/Sim/SimWorkspace.h"
#include "Platform/SyntheticInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qb {

class SimWindowServerInput {
public:
    // The strip at the top of a window that a press can grab it by.
    static constexpr double kTitleBarHeight = 28;
    // How far inside its right and bottom edges a press resizes a window.
    static constexpr double kEdgeGrip = 5;
    // Where the desktop shortcuts are kept, and their numbers: 117 + n switches to desktop n,
    // 79 and 81 move one desktop left and right.
    static constexpr const char* kHotkeysSuite = "com.apple.symbolichotkeys";
    static constexpr const char* kHotkeysKey = "AppleSymbolicHotKeys";
    static constexpr int kMoveLeftHotkey = 79;
    static constexpr int kMoveRightHotkey = 81;
    static constexpr int kFirstDesktopHotkey = 117;
    // The digit keys 1…9 of the ANSI layout, and the arrows.
    static constexpr uint16_t kDesktopKeyCodes[9] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    static constexpr uint16_t kLeftArrow = 123;
    static constexpr uint16_t kRightArrow = 124;

    SimWindowServerInput(std::shared_ptr<SimDisplays> displays, std::shared_ptr<SimAccessibility> accessibility,
                         std::shared_ptr<SimSpaces> spaces, std::shared_ptr<SimWorkspace> workspace);

    // ---- The mouse ----
    Point pointer() const;
    // Moves the pointer; nothing else happens.
    void warpPointer(Point point);
    void mouseMoved(Point point, uint64_t flags);
    void leftMouseDown(Point point, uint64_t flags);
    void leftMouseDragged(Point point, uint64_t flags);
    void leftMouseUp(Point point, uint64_t flags);
    bool isLeftButtonDown() const;
    // The window a title-bar press holds.
    std::optional<SimWindowID> heldWindow() const;

    // ---- The keyboard ----
    // True when the key was one of the window server's own shortcuts, which no
    // application then sees.
    bool keyDown(uint16_t keyCode, uint64_t flags);
    void keyUp(uint16_t keyCode, uint64_t flags);
    // Whether one of the system's desktop shortcuts that is on is this key with these hot-key
    // modifiers (Control alone), whichever display it would act on: no hot key can have it.
    bool holdsShortcut(uint16_t keyCode, uint32_t hotKeyModifiers) const;

    // A synthetic event posted at the HID tap.
    void handle(const SyntheticEvent& event);

    // Told of every mouse event the window server handled, as other applications receive
    // it (location in screen coordinates, y up), on whichever thread the event came.
    void setMouseEventObserver(std::function<void(const InputEvent&)> observer);

    // ---- Desktops ----
    // Shows desktop n (1-based) of the display, carrying the held window there; false when
    // the display has no such desktop.
    bool switchDesktop(uint32_t displayID, int n);
    // The display a desktop shortcut acts on: that of the held window, else of the front
    // application's focused window, else the one under the pointer, else the first.
    std::optional<SimDisplay> activeDisplay() const;
    // Puts the window on the shown desktop of the display holding it, unless it is on one
    // of that display's Spaces already (a window moved to another display).
    void settleOnDisplay(SimWindowID window);
    // A window just opened joins the desktop shown on its display, as new windows do; one
    // already put on a Space stays there.
    void placeOpenedWindow(SimWindowID window);

private:
    struct Grab {
        SimWindowID window = 0;
        Point pointerAt;  // where the press was
        Point originAt;   // the window's origin then
        Size sizeAt;      // and its size
        bool resizes = false;
    };
    bool desktopShortcutOn(int entry) const;
    // 1-based desktop the shortcut goes to on the display; none when it is not one of them.
    std::optional<int> shortcutTarget(uint16_t keyCode, uint64_t flags, const SimDisplay& display) const;
    std::optional<SimDisplay> displayOfWindow(SimWindowID window) const;
    void notify(InputEventType type, Point point, uint64_t flags, uint32_t buttons);

    std::shared_ptr<SimDisplays> displays_;
    std::shared_ptr<SimAccessibility> accessibility_;
    std::shared_ptr<SimSpaces> spaces_;
    std::shared_ptr<SimWorkspace> workspace_;

    mutable std::mutex mutex_;
    Point pointer_{400, 300};
    bool buttonDown_ = false;
    std::optional<Grab> grab_;
    std::function<void(const InputEvent&)> observer_;
};

} // namespace qb
