#pragma once
// The one application model: owns every store, every controller and every status value
// for the life of the process. Published fields notify on every assignment; `changed` is
// the model's own change notification. Controllers of the kind "on first use" are made by
// their accessor the first time it is called and kept from then on.
#include "Platform/RunLoop.h"
#include "Quorbelle/AppServices.h"
#include "Quorbelle/DragKey.h"
#include "Quorbelle/FocusTracker.h"
#include "Quorbelle/HotKeyCenter.h"
#include "Quorbelle/Placeholders.h"
#include "Quorbelle/Published.h"
#include "Quorbelle/RadialTrigger.h"
#include "Quorbelle/ShortcutAction.h"
#include "Quorbelle/ShortcutStore.h"
#include "WindowCore/AppRules.h"
#include "WindowCore/Display.h"
#include "WindowCore/DisplayWatcher.h"
#include "WindowCore/GridStore.h"
#include "WindowCore/MonitorSetups.h"
#include "WindowCore/Projects.h"
#include "WindowCore/RememberedSizes.h"
#include "WindowCore/WindowController.h"
#include "WindowCore/WindowRestorer.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    DragSnapController& dragSnap();
    RadialMenuController& radial();
    AppRuleStore& rules() { return *rules_; }
    ArrangeController& arranger();
    ProjectStore& projects() { return *projects_; }
    ProjectRunner& projectRunner();
    FocusMode& focusMode();
    SetupStore& setups() { return *setups_; }
    SizeMemory& sizes() { return *sizes_; }
    Published<bool> rememberSizes{true, &changed};
    Published<bool> reopenWhereLast{false, &changed};
    UseCaseOnboarding& useCaseSetup();
    SpacesController& spaces();
    Published<bool> spacesEnabled{false, &changed};
    Toasts& toasts();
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

    // ---- Start-up and hot keys ----
    // Wires the application together once launching has finished.
    void start();
    // Registers every project hot key and every shortcut action's hot key again.
    void registerHotkeys();
    // The body of a project hot key: runs the project when it still exists.
    void runProject(const UUID& id);

    // ---- Actions ----
    // Performs a shortcut action on the window the source means. Until the dispatcher is
    // built, the request is only recorded in `performed`.
    void perform(ShortcutAction action, Source source);
    std::vector<std::pair<ShortcutAction, Source::Kind>> performed;

    const AppServices& services() const { return services_; }

private:
    explicit AppModel(AppServices services);

    AppServices services_;
    std::unique_ptr<FocusTracker> focus_;
    std::shared_ptr<DisplayWatcher> watcher_;  // shared with the restorer
    std::unique_ptr<GridStore> grids_;
    std::unique_ptr<ShortcutStore> shortcuts_;
    std::unique_ptr<HotKeyCenter> hotkeys_;
    std::unique_ptr<ZoneOverlay> overlay_;
    std::unique_ptr<AppRuleStore> rules_;
    std::unique_ptr<ProjectStore> projects_;
    std::unique_ptr<SetupStore> setups_;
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
};

} // namespace qb
