#pragma once
// Focus mode: every connected display is dimmed except for a hole with rounded corners
// around the focused window, and the hole follows that window while the mode is on. With
// `focusCentre` on, turning the mode on also moves a window on an ultrawide display into a
// centred column of its application's reading width, and turning it off puts it back.
// Everything runs on the main loop.
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Platform/Types.h"
#include "Platform/Workspace.h"
#include "WindowCore/AppShape.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;
class AXWindow;

// What one dim panel shows: its display's whole area in black at an opacity, with a clear
// rounded hole where the focused window is (even-odd: the hole is left out of the fill).
class FocusDim : public PanelContent {
public:
    static constexpr double kCornerRadius = 12;

    // The display's size, the hole in the display's own coordinates (origin at its bottom
    // left, y up; none: dimmed whole) and the opacity of the black, all at once.
    void draw(Size size, std::optional<Rect> hole, double alpha);
    void setAlpha(double alpha);

    Size size() const { return size_; }
    const std::optional<Rect>& hole() const { return hole_; }
    double alpha() const { return alpha_; }
    // The hole in panel coordinates (from the top left, y down), where the painter cuts it.
    std::optional<Rect> holeInPanel() const;

private:
    Size size_;
    std::optional<Rect> hole_;
    double alpha_ = 0;
};

class FocusMode {
public:
    static constexpr double kTrackInterval = 0.05;
    static constexpr double kFade = 0.2;
    // The hole reaches this far beyond the window on every side.
    static constexpr double kHoleGrowth = 2;
    // Reading width: at least this many millimetres, a canvas this many, inside the visible
    // frame inset by the margin.
    static constexpr double kMinimumReadingWidth = 200;
    static constexpr double kCanvasReadingWidth = 600;
    static constexpr double kReadingMargin = 8;
    // The texts do not follow the user's combo for the action: the wording is fixed.
    static constexpr const char* kOnText = "Focus mode on · ⌃⌥Z to leave";
    static constexpr const char* kOffText = "Focus mode off";
    static constexpr const char* kReadingWidthLabel = "Focus: reading width";
    static constexpr const char* kMoveBackLabel = "Focus mode off";

    // A dim panel: level 1 (under the menu bar), on every desktop, stationary, out of
    // window cycling, not beside full-screen applications; clicks pass through to the
    // windows beneath.
    static PanelSpec panelSpec();
    // The reading width in millimetres of an application's shape (none: no shape known),
    // before the minimum is applied.
    static double readingWidth(std::optional<AppShape> shape, const ShapeWidths& widths);

    explicit FocusMode(AppModel& model);
    ~FocusMode();
    FocusMode(const FocusMode&) = delete;
    FocusMode& operator=(const FocusMode&) = delete;

    // Nothing when already on: otherwise the reading-width move, the dim panels faded in,
    // tracking every 0.05 s and the result text.
    void turnOn();
    // Nothing when already off: otherwise tracking stops, the panels fade out, a window moved
    // to reading width goes back, and the result text.
    void turnOff();
    // Re-colours every dim (shown or not) at the model's `focusDim`.
    void refreshDim();
    bool isOn() const { return isOn_; }
    // Redraws the dim panels; without `force` only when the focused window's frame or the
    // list of displays changed since the last redraw. A display's dim not shown yet is shown
    // at once unless `showNew` is off (turning on shows them itself, fading in).
    void update(bool force, bool showNew = true);
    // Moves the focused window on an ultrawide display to its reading width, when the
    // model's `focusCentre` is on.
    void centreReadingWidth();

    // One display's dim, kept across off and on until its display goes.
    struct DimPanel {
        std::shared_ptr<Panel> panel;
        std::shared_ptr<FocusDim> layer;
    };
    // The window moved to reading width and the frame it had before (screen coordinates).
    struct Centred {
        std::shared_ptr<AXWindow> window;
        RunningApplication app;
        Rect frame;
    };
    // By monitor identifier.
    const std::map<std::string, DimPanel>& panels() const { return panels_; }
    const CancellableHandle& timer() const { return timer_; }
    const std::optional<Rect>& lastFrame() const { return lastFrame_; }
    const std::vector<std::string>& lastDisplays() const { return lastDisplays_; }
    const std::optional<Centred>& centred() const { return centred_; }

    AppModel& model;

private:
    bool reduceMotion() const;
    // The focused window's frame in screen coordinates, with its entry; none when there is
    // no focused window or its frame cannot be read.
    std::optional<Rect> focusedFrame() const;

    std::map<std::string, DimPanel> panels_;
    CancellableHandle timer_;
    std::optional<Rect> lastFrame_;
    std::vector<std::string> lastDisplays_;
    std::optional<Centred> centred_;
    bool isOn_ = false;
    // Counts the times the mode was turned off; a fade-out's end only hides the panels when
    // the mode is still off from that same turn.
    uint64_t offs_ = 0;
    // Timer ticks and fade completions hold this weakly: they do nothing once the mode is gone.
    std::shared_ptr<FocusMode*> alive_;
};

} // namespace qb
