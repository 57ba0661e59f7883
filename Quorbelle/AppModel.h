#pragma once
// The one application model: owns every store, every controller and every status value
// for the life of the process. Published fields notify on every assignment; `changed` is
// the model's own change notification. Controllers of the kind "on first use" are made by
// their accessor the first time it is called and kept from then on.
#include "Platform/RunLoop.h"
#include "Quorbelle/Feedback/NoticingFileSystem.h"
#include "Quorbelle/PlatformWords.h"
#include "Quorbelle/AppRulesController.h"
#include "Quorbelle/AppServices.h"
#include "Quorbelle/Diagnostics/DiagnosticHooks.h"
#include "Quorbelle/DragKey.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/Feedback/ZoneOverlay.h"
#include "Quorbelle/Editor/GridEditorWindow.h"
#include "Quorbelle/FocusTracker.h"
#include "Quorbelle/HotKeyCenter.h"
#include "Quorbelle/Onboarding/OnboardingWindow.h"
#include "Quorbelle/Onboarding/UseCaseOnboarding.h"
#include "Quorbelle/Projects/ProjectCapture.h"
#include "Quorbelle/Projects/ProjectRunner.h"
#include "Quorbelle/Published.h"
#include "Quorbelle/RadialTrigger.h"
#include "Quorbelle/ShortcutAction.h"
#include "Quorbelle/ShortcutStore.h"
#include "Quorbelle/Settings/SettingsWindow.h"
#include "Quorbelle/Tools/ArrangeController.h"
#include "Quorbelle/Tools/CursorMenu.h"
#include "Quorbelle/Tools/DragSnapController.h"
#include "Quorbelle/Tools/FocusMode.h"
#include "Quorbelle/Tools/RadialMenuController.h"
#include "Quorbelle/Tools/SetupsController.h"
#include "Quorbelle/Tools/SpacesController.h"
#include "WindowCore/AppRules.h"
#include "WindowCore/CorrectionStore.h"
#include "WindowCore/Display.h"
#include "WindowCore/DisplayWatcher.h"
#include "WindowCore/GridEngine.h"
#include "WindowCore/GridStore.h"
#include "WindowCore/LayoutEngine.h"
#include "WindowCore/MonitorSetups.h"
#include "WindowCore/Projects.h"
#include "WindowCore/RememberedSizes.h"
#include "WindowCore/ShapeStore.h"
#include "WindowCore/WindowController.h"
#include "WindowCore/WindowRestorer.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qb {

class AppModel : public std::enable_shared_from_this<AppModel> {
public:
    // Which window an action means.
    struct Source {
        enum class Kind { captured, hotkey, menu };
        Kind kind = Kind::hotkey;
        std::optional<FocusTracker::Entry> entry;  // only for `captured`

        static Source capturedEntry(FocusTracker::Entry e) { return {Kind::captured, std::move(e)}; }
        static Source hotkey() { return {Kind::hotkey, std::nullopt}; }
        static Source menu() { return {Kind::menu, std::nullopt}; }
    };

    // Builds every store and constant part; installs no observers, timers or hot keys.
    static std::shared_ptr<AppModel> make(AppServices services);
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // One window move: a window action, a grid action, or a target frame in screen
    // coordinates.
    using MoveRequest = std::variant<WindowAction, GridAction, Rect>;
    // One window of a batch move, with its target in screen coordinates.
    struct BatchMove {
        std::shared_ptr<AXWindow> window;
        RunningApplication app;
        Rect target;
    };

    // ---- Fields, in declaration order ----
    ChangeNotifier changed;  // the model's change notification
    Published<bool> isTrusted{false, &changed};
    Published<bool> needsReAdd{false, &changed};
    Published<std::optional<std::string>> lastResult{std::nullopt, &changed};
    FocusTracker& focus() { return *focus_; }
    DisplayWatcher& watcher() { return *watcher_; }
    GridStore& grids() { return *grids_; }
    ShortcutStore& shortcuts() { return *shortcuts_; }
    HotKeyCenter& hotkeys() { return *hotkeys_; }
    CursorMenu& cursorMenu();
    SettingsWindow& settings();
    ZoneOverlay& overlay() { return *overlay_; }
    // The look of every lit zone edge; one for the process.
    HighlightSettings& highlight() { return *highlight_; }
    DragSnapController& dragSnap();
    RadialMenuController& radial();
    AppRuleStore& rules() { return *rules_; }
    ShapeStore& shapes() { return *shapes_; }
    ArrangeController& arranger();
    ProjectStore& projects() { return *projects_; }
    ProjectRunner& projectRunner();
    FocusMode& focusMode();
    SetupStore& setups() { return *setups_; }
    CorrectionStore& corrections() { return *corrections_; }
    SizeMemory& sizes() { return *sizes_; }
    Published<bool> rememberSizes{true, &changed};
    Published<bool> reopenWhereLast{false, &changed};
    UseCaseOnboarding& useCaseSetup();
    SpacesController& spaces();
    Published<bool> spacesEnabled{false, &changed};
    Toasts& toasts();
    // What happened to the user's settings files this session (set aside, unreadable, not
    // saved), each told once as a notice toast and kept here for Diagnostics.
    Published<std::vector<std::string>> fileNotices{{}, &changed};
    void tellFileNotice(const std::string& text);
    Published<bool> showToasts{true, &changed};
    SetupsController& setupsController();
    Published<bool> focusModeOn{false, &changed};
    Published<double> focusDim{0.55, &changed};
    Published<bool> focusCentre{false, &changed};
    AppRulesController& ruleController();
    Published<RadialTrigger> radialTrigger{RadialTrigger::rightOption, &changed};
    Published<bool> dragSnapEnabled{true, &changed};
    Published<DragKey> dragKey{DragKey::shift, &changed};
    GridEditorWindow& gridEditor();
    WindowController& controller();
    Published<bool> animateMoves{true, &changed};
    Published<std::vector<Display>> displays{{}, &changed};
    Published<std::optional<std::string>> lastMonitorChange{std::nullopt, &changed};
    WindowRestorer& restorer();
    Published<WindowRestorer::Status> restoreStatus{{}, &changed};
    Published<bool> autoRestore{true, &changed};
    CancellableHandle trustTimer;
    OnboardingWindow& onboarding();
    Published<std::optional<std::string>> requestedPane{std::nullopt, &changed};

    // ---- Start-up, hot keys, access and display changes ----
    static constexpr double kTrustPollMissing = 1.0;
    static constexpr double kTrustPollWorking = 5.0;
    static constexpr double kOnboardingDelayAtStart = 1.0;
    static constexpr double kOnboardingDelayAfterGrant = 1.5;
    static constexpr double kRevealDelay = 0.6;

    // Wires the application together once launching has finished; called once.
    void start();
    // Registers every project hot key and every shortcut action's hot key again.
    void registerHotkeys();
    // The notice that names the refused combinations and where to pick others; none when
    // every one was taken.
    std::optional<std::string> refusedKeysNotice();
    // The body of a project hot key: runs the project when it still exists.
    void runProject(const UUID& id);
    // The access poll: every 1 s while access is missing, every 5 s once it works.
    void scheduleTrustTimer();
    void checkTrust();
    // The permission window's button: the system prompt, the system settings page, and
    // (when access must be granted again) this program shown in the file manager.
    void openAccessibilitySettings();
    // The model's part of a settled display change.
    void displaysChanged(const DisplayWatcher::Event& event);
    void showUseCaseOnboarding();
    // Diagnostic hooks: scheduled from the launch arguments; see DiagnosticHooks.
    void runSelfTests();
    bool selfTestRequested();

    // ---- Actions and window moves ----
    // Performs a shortcut action on the window the source means.
    void perform(ShortcutAction action, Source source);
    // Moves one window and reports: a log line, a snapshot and `lastResult` on an outcome,
    // the failure's text otherwise. A move runs on the main loop's timer; one asked for while
    // another is under way waits for it (and ends it early when both are for one window).
    // False when the move failed before it could start, or ended at once without an outcome;
    // true when it produced an outcome or is under way or waiting (its report comes later).
    bool performMove(const std::string& title, const FocusTracker::Entry& entry, const MoveRequest& request);
    bool moveWindow(const std::string& title, const FocusTracker::Entry& entry, const Rect& frame);
    // A window action on the focused window, under its own titles; no access check.
    void performWindowAction(WindowAction action);
    // Places the window by its application's shape; true when a move was started.
    bool fitShape(const FocusTracker::Entry& entry);
    // Into the zone with the 0-based index in the grid of the window's display.
    void moveToZone(int index, Source source);
    // A frame chosen by drag to snap or the radial menu.
    // No window: nothing moves.
    // `app`: the window's application as the caller took it with the window (it may have
    // quit since); else asked now.
    void snap(const std::shared_ptr<AXWindow>& window, const Rect& frame,
              const std::optional<RunningApplication>& app = std::nullopt);
    // The running application of the window's process, else this program itself.
    RunningApplication applicationOf(const AXWindow& window);
    // Several windows at once: one log line each and one snapshot once they end; no result
    // text. Answers how many moves will produce an outcome (none without access), so that the
    // caller does not report a batch that moves nothing. A batch asked for while a move is
    // under way waits for it; `then` runs once the batch has ended.
    int applyMoves(const std::vector<BatchMove>& moves, const std::string& label, std::function<void()> then = {});
    // Runs the action now when no move is under way, else once the moves before it have
    // ended: a tool that reads window frames never reads them half way through an animation.
    void afterMoves(std::function<void()> action);
    // A move is under way (its frames are running), or moves and actions wait for one.
    bool isMoving() const { return moveUnderWay_ || !queuedMoves_.empty(); }
    // The window a source means, if any.
    std::optional<FocusTracker::Entry> entry(const Source& source);
    // Saves the windows on screen as a new project, named by the user.
    void captureProject();

    // ---- Remembered place and monitor names ----
    // "Always Open This App Here".
    void rememberPlace(Source source);
    // Nickname, else the monitor's fingerprint name, else the display's own name.
    std::string monitorName(const Display& display);
    // The zone at the index (modulo the zone count) of the main display's grid.
    Placement defaultPlacement(int index);

    // ---- Services for menus and settings ----
    // Setup keys with snapshots or profiles, and the current one; the current key first.
    std::vector<std::string> knownSetupKeys();
    // The setup's own name, else its monitors.
    std::string setupName(const std::string& key);
    // The setup's monitors, whatever its name.
    std::string describeSetup(const std::string& key);
    void saveLayoutForSetup();
    void applyLayoutForSetup();
    std::string placementDescription(const Placement& placement);
    std::string ruleDestination(const AppRule& rule);
    bool isRuleMonitorConnected(const AppRule& rule);
    // A rule that puts the application's windows into the zone of the display's grid.
    void addRule(const RunningApplication& app, const Display& display, int zoneIndex);
    // The window the menu acts on, and its display.
    std::optional<FocusTracker::Entry> menuTargetEntry();
    std::optional<Display> menuTargetDisplay();
    void resetShortcuts();
    std::string restoreStatusText();
    // Asks for a nickname for the display's monitor and stores it.
    void renameMonitor(const Display& display);
    // Puts a report of the connected monitors on the pasteboard.
    void copyMonitorInfo();
    std::string monitorLine(const Display& display);
    std::string displaySummary(const Display& display);
    std::string gridFamilyLabel(const std::string& family, const Display& display);
    // The width in points on every display.
    std::string pointsText(double millimetres);
    // The applications a rule can name, by name.
    std::vector<RunningApplication> runningApps();
    void showSettingsFolder();

    const AppServices& services() const { return services_; }
    // How keys, sizes and other programs are named in this session.
    PlatformWords words() const { return PlatformWords(services_.x11Session); }

private:
    explicit AppModel(AppServices services);
    std::string currentSetupKey() const;
    // A monitor identifier as rules and placements name it.
    std::string monitorIDName(const std::string& monitorID);

    AppServices services_;
    std::unique_ptr<FocusTracker> focus_;
    std::shared_ptr<DisplayWatcher> watcher_;  // shared with the restorer
    std::unique_ptr<GridStore> grids_;
    std::unique_ptr<ShortcutStore> shortcuts_;
    std::unique_ptr<HotKeyCenter> hotkeys_;
    // Hears of another window manager taking over, which may free refused keys.
    SubscriptionToken keyHolders_;
    std::unique_ptr<HighlightSettings> highlight_;
    std::unique_ptr<ZoneOverlay> overlay_;
    std::unique_ptr<AppRuleStore> rules_;
    std::unique_ptr<ShapeStore> shapes_;
    std::unique_ptr<ProjectStore> projects_;
    std::unique_ptr<SetupStore> setups_;
    std::unique_ptr<CorrectionStore> corrections_;
    // Writes the files saved after every snapshot off the main thread.
    std::shared_ptr<jsonfile::SaveQueue> saves_;
    std::shared_ptr<NoticingFileSystem> noticingFiles_;
    std::unique_ptr<SizeMemory> sizes_;

    std::unique_ptr<CursorMenu> cursorMenu_;
    std::unique_ptr<SettingsWindow> settings_;
    std::unique_ptr<DragSnapController> dragSnap_;
    std::unique_ptr<RadialMenuController> radial_;
    std::unique_ptr<ArrangeController> arranger_;
    std::unique_ptr<ProjectRunner> projectRunner_;
    std::unique_ptr<FocusMode> focusMode_;
    std::unique_ptr<UseCaseOnboarding> useCaseSetup_;
    std::unique_ptr<SpacesController> spaces_;
    std::unique_ptr<Toasts> toasts_;
    std::unique_ptr<SetupsController> setupsController_;
    std::unique_ptr<AppRulesController> ruleController_;
    std::unique_ptr<GridEditorWindow> gridEditor_;
    std::unique_ptr<WindowController> controller_;
    std::unique_ptr<WindowRestorer> restorer_;
    std::unique_ptr<OnboardingWindow> onboarding_;
    DiagnosticHooks& diagnostics();
    std::unique_ptr<DiagnosticHooks> diagnostics_;
    std::unique_ptr<ProjectCapture> projectCapture_;

    // Moves and actions that arrive while a move is under way wait here, in order; a move on
    // the running move's window supersedes it. The queue runs once the move has ended.
    struct QueuedMove {
        std::string title;
        FocusTracker::Entry entry;
        MoveRequest request;
        // Set for an action waiting its turn (a batch, a tool); the fields above are unused.
        std::function<void()> action = {};
    };
    std::deque<QueuedMove> queuedMoves_;
    bool moveUnderWay_ = false;
    bool drainingMoves_ = false;
    // The target (screen coordinates) of a move that was superseded on its way: the newer
    // action on that window starts from it, as if the move had ended.
    std::optional<std::pair<std::shared_ptr<AXWindow>, Rect>> supersededTarget_;
    // Windows that could not shrink to the place they were moved to: that place, where they
    // ended and the visible frame they were kept within (accessibility coordinates, as the
    // move had them). While a window stays where it ended, the next move reckons from the
    // place it was asked into. The newest few windows.
    struct LimitedPlace {
        std::shared_ptr<AXWindow> window;
        Rect asked, reached;
        std::optional<Rect> within;
        // The window's frame now (accessibility coordinates) is still where the move left it,
        // the application's own later change of its size allowed for.
        bool holds(const Rect& frame) const;
    };
    std::vector<LimitedPlace> limitedPlaces_;
    bool moveQueuedFor(const AXWindow& window) const;
    // Keeps or forgets where the window was asked into and where it ended.
    void rememberLimitedPlace(const std::shared_ptr<AXWindow>& window, const MoveOutcome& outcome);
    // Starts one move; its report follows when it ends, then `finished` with whether it
    // produced an outcome, then the queue runs.
    void moveOnce(const std::string& title, const FocusTracker::Entry& entry, const MoveRequest& request,
                  std::function<void(bool)> finished);
    // Reports a single move's answer; true when it produced an outcome.
    bool reportMove(const std::string& title, const std::string& appName, const std::shared_ptr<AXWindow>& window,
                    const WindowControlResult& answer);
    void startBatch(const std::vector<BatchMove>& moves, const std::string& label, std::function<void()> then);
    void runQueuedMoves();
};

} // namespace qb
