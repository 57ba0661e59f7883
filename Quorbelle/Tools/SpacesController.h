#pragma once
// Moves the focused or captured window to another desktop (Space) of its own monitor. The
// platform offers no call for that, so the mover does what a user does by hand: it holds
// the window by its title bar with a synthetic mouse press and, while holding it, presses
// the system's own desktop shortcut; the window travels along to the new desktop. Then it
// asks the window server which Spaces hold the window and reports in `lastResult`.
//
// Everything here runs on the main loop except the gesture, which sleeps between its
// events on a background queue of its own; `busy` keeps a second move from overlapping.
#include "Platform/RunLoop.h"
#include "Platform/SyntheticInput.h"
#include "Quorbelle/FocusTracker.h"
#include "WindowCore/AXWindow.h"
#include "WindowCore/Display.h"
#include "WindowCore/SpacesReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class SpacesController {
public:
    // Between making the window's application active and grabbing the window.
    static constexpr double kGrabDelay = 0.25;
    // Between the end of the gesture and the arrival check.
    static constexpr double kArrivalDelay = 0.35;
    // Between the two halves of the "spacesmove" diagnostic.
    static constexpr double kMoveTestReturnDelay = 3;
    static constexpr const char* kGestureQueueLabel = "quorbelle.spaces";
    // What a move and the desktop lines say on a real X session.
    static constexpr const char* kNotOnX11 = "Spaces are not available on X11";
    // A request while a move is under way.
    static constexpr const char* kMoveUnderWay = "No new move while one is under way";

    // The gesture's timetable, in seconds.
    static constexpr double kAfterMove = 0.060;
    static constexpr double kAfterDown = 0.150;
    static constexpr int kDragSteps = 6;
    static constexpr double kAfterDragStep = 0.020;
    static constexpr double kBeforeKeys = 0.120;
    static constexpr double kAfterKeyEvent = 0.040;
    static constexpr double kAfterKeyPress = 0.650;
    static constexpr double kAfterFinalDrag = 0.080;
    static constexpr double kAfterUp = 0.080;
    // How far right of the grab point the window is carried before it is let go.
    static constexpr double kCarried = 7;
    // Event flags: a desktop key carries control; an arrow key control, numeric pad and
    // function as the keyboard sends it.
    static constexpr uint64_t kDesktopKeyFlags = kEventFlagControl;
    static constexpr uint64_t kArrowKeyFlags = kEventFlagControl | kEventFlagNumericPad | kEventFlagFunction;
    static constexpr uint16_t kLeftArrowKey = 123;
    static constexpr uint16_t kRightArrowKey = 124;
    // The digit keys 1…9 of the ANSI layout, by desktop number.
    static constexpr uint16_t kDesktopKeyCodes[9] = {18, 19, 20, 21, 23, 22, 26, 28, 25};

    // What a move carries from its checks to its arrival check.
    struct MoveRequest {
        FocusTracker::Entry entry;
        Rect startFrame;  // accessibility coordinates, read before anything was done
        SpaceMovePlan::Step step;
        int from = 0;  // 1-based desktops of the monitor
        int to = 0;
        uint64_t targetSpace = 0;
        std::optional<uint32_t> windowNumber;
        std::string appName;
    };

    explicit SpacesController(AppModel& model);
    ~SpacesController();
    SpacesController(const SpacesController&) = delete;
    SpacesController& operator=(const SpacesController&) = delete;

    // A move is under way, from an accepted request to its arrival check.
    bool busy = false;
    // A window to move instead of the focused one; taken by the next request.
    std::optional<FocusTracker::Entry> override;

    // ---- The four forms of a move; each ends in `lastResult` or a scheduled move ----
    void moveBy(bool fromMenu, int delta);
    void moveNext(bool fromMenu);
    void movePrevious(bool fromMenu);
    void moveTo(bool fromMenu, int n);

    // One status line per display ("Studio 27: Desktop 2 of 3").
    std::vector<std::string> desktopLines();
    std::string desktopLine(const Display& display);
    // The display's Spaces, matched by UUID without regard to case.
    std::optional<DisplaySpaces> displaySpaces(const Display& display);

    // The two delayed stages of a move.
    void startMove(const MoveRequest& request);
    void checkArrival(const MoveRequest& request);

    // The "spacesmove" diagnostic: the application's window to the next desktop and, 3 s
    // later, back.
    void moveTest(const std::string& bundleID);
    // The "spacestest" diagnostic: what the mover sees, in the log.
    void diagnose();

    SpacesReader& reader() { return *reader_; }

    // ---- The hand: title-bar grab and desktop-switch gesture (no instance state) ----
    // The first point of the title bar that the window itself answers; main loop.
    static std::optional<Point> findGrabPoint(const AXWindow& window, const Rect& frame);
    // Presses on the title bar, drags a little, presses the desktop shortcut while holding,
    // lets go and puts the pointer back; blocks for the whole gesture. Background queue.
    static void performGesture(SyntheticInput& input, Sleeper& sleeper, const SpaceMovePlan::Step& step, Point grab);
    // Posts one left-button mouse event at the point (a drag with its whole-point delta
    // from the last point) and makes the point the last one, also when the event could not
    // be made; true when it was posted.
    static bool postMouseEvent(SyntheticInput& input, const SyntheticEventSource* source, SyntheticEventType type,
                               Point& last, Point point);

private:
    void move(bool fromMenu, const std::function<int(int from)>& target);

    AppModel& model_;
    std::unique_ptr<SpacesReader> reader_;
    std::shared_ptr<SerialQueue> queue_;
    // Delayed stages hold this weakly: once the controller is gone they do nothing.
    std::shared_ptr<SpacesController*> self_ = std::make_shared<SpacesController*>(this);
};

} // namespace qb
