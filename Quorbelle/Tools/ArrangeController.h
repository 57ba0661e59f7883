#pragma once
// Arrange and Shuffle. Arrange collects the front-most windows of one screen, asks the layout
// suggester for up to three arrangements and offers them as cards in a key-capable panel,
// previewing the selected one on the zone overlay; picking a card moves the windows together
// and remembers the arrangement as the plan. Shuffle changes which windows sit in the plan's
// pieces. For 30 minutes after either, a watch turns the user's own moves of the placed
// windows into learned corrections.
#include "Platform/InputEvents.h"
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Platform/Workspace.h"
#include "Quorbelle/Tools/ArrangeState.h"
#include "WindowCore/AXWindow.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class ArrangeController {
public:
    // One window taking part in an arrangement.
    struct Item {
        std::shared_ptr<AXWindow> window;
        RunningApplication app;
        std::string bundleID;  // as the window inventory gives it
    };
    // The last applied arrangement.
    struct Plan {
        std::string monitorID;
        GridSpec grid;
        std::vector<CellRange> pieces;
        std::vector<Item> all;   // every window collected for it, front to back
        int offset = 0;          // Shuffle's rotation offset
        std::vector<Item> shown; // the placed windows, front to back
        std::string setupKey;    // the monitor combination when it was made
        std::vector<int> area;   // per window of `shown`: the index of the piece it occupies
    };

    static constexpr int kMaxWindows = 8;
    static constexpr int kSuggestionLimit = 3;
    // How long after the panel shows its first card is previewed (seconds): a frame.
    static constexpr double kPreviewDelay = 1.0 / 60;
    static constexpr double kWatchInterval = 2;
    static constexpr double kWatchDuration = 1800;
    static constexpr double kLearnTolerance = 16;

    explicit ArrangeController(AppModel& model);
    ~ArrangeController();
    ArrangeController(const ArrangeController&) = delete;
    ArrangeController& operator=(const ArrangeController&) = delete;

    AppModel& model;
    std::shared_ptr<ArrangeState> state;  // the panel's content, kept for the controller's life
    std::shared_ptr<Panel> panel;  // made on first show and reused
    SubscriptionToken keyMonitor;  // while the panel is shown
    std::vector<Item> items;       // the latest collection, front to back
    // More windows stood on the screen than were collected (the limit of kMaxWindows): how
    // many stay behind was not counted, and no text may name a number for them.
    bool beyondLimit = false;
    std::optional<Display> display;
    std::optional<RunningApplication> focusedApp;
    std::optional<Plan> plan;
    CancellableHandle watchTimer;
    Date watchUntil;  // the distant past until the first watch

    // ---- Arrange ----
    void arrange();
    void collectWindows(const Display& display, double primaryHeight);
    void showPanel(const Display& display);
    // Selects a card (−1: keep as is) and previews it; out-of-range and unchanged indexes
    // are ignored.
    void select(int index);
    void preview();
    // One key-down of the panel; true when it was used (the event is swallowed).
    bool handleKey(uint32_t keyCode);
    void apply();
    void close();
    // The panel lost key status (a click elsewhere, another application in front).
    void windowDidResignKey();

    // ---- Shuffle and learning ----
    void shuffle();
    void startWatch();
    void watchTick();
    void learnCorrections();

    // ---- Diagnostic hooks ----
    void runTest(double delay);
    // "Notes→x100 w800": the application, the frame's left edge and width, whole numbers.
    std::string describePlacement(int windowIndex, const LayoutSuggester::Suggestion& suggestion) const;
    void snapshotTest(const std::string& folder);
    void writePanelImage(const std::string& folder);

    // The panel's scale on a display: its points per millimetre ÷ 5, within 1 to 1.9, times
    // the scale of the program's interface there (see densePanelScale).
    static double panelScale(const Display& display, double interfaceScale = 1);
    // The panel's frame on a display: centred, 12 % of the visible height above its bottom.
    static Rect panelFrame(const Display& display, double scale);

private:
    // The suggestion at the selected card, when it fits the collected windows.
    const LayoutSuggester::Suggestion* selectedSuggestion() const;
    bool fitsItems(const LayoutSuggester::Suggestion& suggestion) const;
    std::string setupKey() const;
    std::optional<Display> planDisplay() const;
    std::string appName(const Item& item) const;

    SubscriptionToken resignObserver_;
    bool closing_ = false;
    // Callbacks hold this weakly and do nothing once the controller is gone.
    std::shared_ptr<ArrangeController*> self_;
};

// The name of a cell range in a grid: the zone with exactly these cells, else the range's
// own name ("Top Left", "Top Left – Bottom Middle").
std::string areaName(const CellRange& cells, const GridSpec& grid);

} // namespace qb
