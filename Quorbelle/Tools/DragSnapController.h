#pragma once
// Drag to snap: while the user drags another application's window by its title bar with the
// drag key held, the zone overlay shows the grid of the monitor under the pointer with the
// drop target lit; releasing the button with the key still held moves the window there. A
// second key (the span key) stretches the target over several zones; a target already
// filled by another window, or a window the last arrangement placed, makes the drop a swap.
//
// The window server's own drag moves the window; this controller only watches one global
// input monitor, never swallows an event, and applies the drop shortly after the release.
#include "Platform/InputEvents.h"
#include "Platform/RunLoop.h"
#include "Platform/Subscription.h"
#include "Platform/Workspace.h"
#include "WindowCore/AXWindow.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class AppModel;

class DragSnapController {
public:
    // Left mouse down, left mouse up, left mouse dragged, flags changed.
    static constexpr InputEventMask kEventMask = 0x1046;
    // The dragged window's frame is compared at most this often until the move is seen.
    static constexpr double kCheckInterval = 0.05;
    // A move shifts the origin by more than this, and the size by no more than kSizeSlack.
    static constexpr double kMoveThreshold = 3;
    static constexpr double kSizeSlack = 2;
    // A window fills the target when each edge lies this close.
    static constexpr double kOccupantTolerance = 16;
    static constexpr double kDropDelay = 0.05;

    struct Anchor {
        std::string monitorID;
        CellRange cells;
    };
    struct Target {
        Display display;
        CellRange cells;
    };
    struct Other {
        std::shared_ptr<AXWindow> window;
        RunningApplication app;
        Rect frame;  // screen coordinates, taken once per drag
    };
    struct Occupant {
        std::shared_ptr<AXWindow> window;
        RunningApplication app;
    };

    explicit DragSnapController(AppModel& model);
    ~DragSnapController();
    DragSnapController(const DragSnapController&) = delete;
    DragSnapController& operator=(const DragSnapController&) = delete;

    // Installs the global monitor; a second call does nothing.
    void start();
    void handle(const InputEvent& event);

    // The windows the last arrangement placed, front to back: the arrange controller's plan
    // (tests may answer it themselves).
    std::function<std::vector<std::shared_ptr<AXWindow>>()> planWindows;

    // ---- State, read by tests ----
    const std::optional<Point>& downAt() const { return downAt_; }
    const std::shared_ptr<AXWindow>& window() const { return window_; }
    bool moving() const { return moving_; }
    const std::optional<Anchor>& anchor() const { return anchor_; }
    const std::optional<Target>& target() const { return target_; }
    const std::optional<Occupant>& occupant() const { return occupant_; }
    const std::optional<Rect>& swapFrame() const { return swapFrame_; }
    size_t monitorCount() const { return monitors_.size(); }

private:
    bool keyHeld(uint64_t flags) const;
    void reset();
    // The window under the press point and its frame, once per press.
    void pressed();
    void dragged(uint64_t flags);
    void update(uint64_t flags);
    void drop(uint64_t flags);
    std::optional<Occupant> occupantFor(const Rect& frame);
    void otherWindows();
    void applyDrop(const std::shared_ptr<AXWindow>& window, const std::optional<Occupant>& occupant, const Rect& start,
                   const Rect& destination);
    // Clearing the target always takes its overlay down with it.
    void clearTarget();

    AppModel& model_;
    std::vector<SubscriptionToken> monitors_;
    std::optional<Point> downAt_;
    bool lookedUp_ = false;
    std::shared_ptr<AXWindow> window_;
    std::optional<Rect> startFrame_;
    bool moving_ = false;
    Date lastCheck_{-1e300};
    std::optional<Anchor> anchor_;
    std::optional<Target> target_;
    std::optional<std::vector<Other>> others_;
    std::optional<Occupant> occupant_;
    std::optional<Rect> swapFrame_;
    std::shared_ptr<DragSnapController*> alive_;
};

} // namespace qb
