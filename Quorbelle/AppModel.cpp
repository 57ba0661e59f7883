#include "Quorbelle/AppModel.h"

#include "Quorbelle/Feedback/SettingsFileNotice.h"
#include "Quorbelle/Settings.h"
#include "WindowCore/AccessibilityPermission.h"
#include "WindowCore/StoredApplication.h"
#include "WindowCore/Logger.h"

#include <algorithm>

namespace qb {

std::shared_ptr<AppModel> AppModel::make(AppServices services) {
    auto model = std::shared_ptr<AppModel>(new AppModel(std::move(services)));
    // A refused save may come from the save queue's thread: the user hears of it on the
    // main loop.
    std::weak_ptr<AppModel> weak = model;
    std::weak_ptr<RunLoop> loop = model->services_.runLoop;
    model->noticingFiles_->setHandler([weak, loop](const NoticingFileSystem::Refusal& refusal) {
        auto main = loop.lock();
        if (!main) return;
        main->async([weak, text = NoticingFileSystem::notice(refusal)] {
            if (auto self = weak.lock()) self->tellFileNotice(text);
        });
    });
    return model;
}

void AppModel::tellFileNotice(const std::string& text) {
    // A save refused again and again (a full disk) is told once.
    auto notices = fileNotices.get();
    if (std::find(notices.begin(), notices.end(), text) != notices.end()) return;
    notices.push_back(text);
    fileNotices = notices;
    toasts().showNotice(text);
}

AppModel::AppModel(AppServices services) : services_(std::move(services)) {
    auto& s = services_;
    // 1-2. Access: the probe decides; the add-again case is trusted with a failing probe.
    isTrusted.set(AccessibilityPermission::probe(*s.accessibility, *s.workspace));
    needsReAdd.set(AccessibilityPermission::isTrusted(*s.accessibility) &&
                   !AccessibilityPermission::probe(*s.accessibility, *s.workspace));
    // 3.
    lastResult.set(std::nullopt);
    // 4.
    focus_ = std::make_unique<FocusTracker>(s.accessibility, s.workspace, s.accessibilityObservers, s.menuTracking,
                                            s.runLoop);
    // Every store reaches its file through this, so that a refused save reaches the user.
    noticingFiles_ = std::make_shared<NoticingFileSystem>(s.fileSystem);
    s.fileSystem = noticingFiles_;
    // What interrupted saves left behind goes before any store reads its file.
    jsonfile::removeStaleTemporaries(*s.fileSystem);
    // 5.
    auto registry = std::make_shared<MonitorRegistry>(JSONFile<std::vector<KnownMonitor>>(s.fileSystem, "monitors.json"));
    watcher_ = std::make_shared<DisplayWatcher>(registry, 0.8, s.runLoop, s.displays, s.workspace);
    // 6-8.
    grids_ = std::make_unique<GridStore>(s.fileSystem);
    shortcuts_ = std::make_unique<ShortcutStore>(s.fileSystem);
    hotkeys_ = std::make_unique<HotKeyCenter>(s.hotKeys, PlatformWords(s.x11Session));
    // 9.
    highlight_ = std::make_unique<HighlightSettings>(s.defaults, s.uiPreferences);
    overlay_ = std::make_unique<ZoneOverlay>(s.panels, s.runLoop, s.uiPreferences, *highlight_);
    // 10. Each store reads its file once, here.
    rules_ = std::make_unique<AppRuleStore>(JSONFile<std::vector<AppRule>>(s.fileSystem, "rules.json"), s.text);
    if (auto apps = s.applications)
        rules_->formerKey = [apps](const std::string& stored, const std::string& bundleID) {
            return storedapp::names(*apps, stored, bundleID);
        };
    shapes_ = std::make_unique<ShapeStore>(JSONFile<ShapeStore::Data>(s.fileSystem, "shapes.json"));
    projects_ = std::make_unique<ProjectStore>(JSONFile<std::vector<Project>>(s.fileSystem, "projects.json"), s.text);
    setups_ = std::make_unique<SetupStore>(JSONFile<SetupStore::Map>(s.fileSystem, "setups.json"));
    corrections_ = std::make_unique<CorrectionStore>(JSONFile<CorrectionStore::Data>(s.fileSystem, "corrections.json"));
    saves_ = std::make_shared<jsonfile::SaveQueue>(s.fileSystem, s.runLoop);
    sizes_ = std::make_unique<SizeMemory>(JSONFile<SizeMemory::Table>(s.fileSystem, "sizes.json", saves_));

    // 11. Settings in field order; their observers are installed afterwards, so reading
    // writes nothing back.
    auto& d = *s.defaults;
    rememberSizes.set(setting::readDefaultOn(d, setting::kRememberSizes));
    reopenWhereLast.set(setting::readDefaultOff(d, setting::kReopenWhereLast));
    spacesEnabled.set(setting::readDefaultOff(d, setting::kSpacesEnabled));
    showToasts.set(setting::readDefaultOn(d, setting::kShowToasts));
    focusModeOn.set(false);
    focusDim.set(setting::readFocusDim(d));
    focusCentre.set(setting::readDefaultOff(d, setting::kFocusCentre));
    radialTrigger.set(setting::readRadialTrigger(d));
    dragSnapEnabled.set(setting::readDefaultOn(d, setting::kDragSnapEnabled));
    dragKey.set(setting::readDragKey(d));
    animateMoves.set(setting::readDefaultOn(d, setting::kAnimateMoves));
    // 12.
    displays.set({});
    lastMonitorChange.set(std::nullopt);
    restoreStatus.set({});
    autoRestore.set(setting::readDefaultOn(d, setting::kAutoRestore));
    trustTimer = nullptr;
    requestedPane.set(std::nullopt);

    // Write-back of every setting on assignment. The two with side effects reach their
    // controller through the model, which owns these fields, so `this` cannot dangle.
    auto defaults = s.defaults;
    setting::writeBack(rememberSizes, defaults, setting::kRememberSizes);
    setting::writeBack(reopenWhereLast, defaults, setting::kReopenWhereLast);
    setting::writeBack(spacesEnabled, defaults, setting::kSpacesEnabled);
    setting::writeBack(showToasts, defaults, setting::kShowToasts);
    setting::writeBack(focusDim, defaults, setting::kFocusDim, [this](double) { focusMode().refreshDim(); });
    setting::writeBack(focusCentre, defaults, setting::kFocusCentre);
    setting::writeBack(radialTrigger, defaults, setting::kRadialTrigger);
    setting::writeBack(dragSnapEnabled, defaults, setting::kDragSnapEnabled);
    setting::writeBack(dragKey, defaults, setting::kDragKey);
    setting::writeBack(animateMoves, defaults, setting::kAnimateMoves);
    setting::writeBack(autoRestore, defaults, setting::kAutoRestore, [this](bool on) { restorer().isEnabled = on; });
}

AppModel::~AppModel() {
    if (trustTimer) trustTimer->cancel();
}

// ---- On first use -------------------------------------------------------------------

CursorMenu& AppModel::cursorMenu() {
    if (!cursorMenu_) cursorMenu_ = std::make_unique<CursorMenu>(*this);
    return *cursorMenu_;
}
SettingsWindow& AppModel::settings() {
    if (!settings_) settings_ = std::make_unique<SettingsWindow>(*this);
    return *settings_;
}
DragSnapController& AppModel::dragSnap() {
    if (!dragSnap_) dragSnap_ = std::make_unique<DragSnapController>(*this);
    return *dragSnap_;
}
RadialMenuController& AppModel::radial() {
    if (!radial_) radial_ = std::make_unique<RadialMenuController>(*this);
    return *radial_;
}
ArrangeController& AppModel::arranger() {
    if (!arranger_) arranger_ = std::make_unique<ArrangeController>(*this);
    return *arranger_;
}
ProjectRunner& AppModel::projectRunner() {
    if (!projectRunner_) projectRunner_ = std::make_unique<ProjectRunner>(*this);
    return *projectRunner_;
}
FocusMode& AppModel::focusMode() {
    if (!focusMode_) focusMode_ = std::make_unique<FocusMode>(*this);
    return *focusMode_;
}
UseCaseOnboarding& AppModel::useCaseSetup() {
    if (!useCaseSetup_) useCaseSetup_ = std::make_unique<UseCaseOnboarding>(*this);
    return *useCaseSetup_;
}
SpacesController& AppModel::spaces() {
    if (!spaces_) spaces_ = std::make_unique<SpacesController>(*this);
    return *spaces_;
}
Toasts& AppModel::toasts() {
    if (!toasts_) toasts_ = std::make_unique<Toasts>(*this);
    return *toasts_;
}
SetupsController& AppModel::setupsController() {
    if (!setupsController_) setupsController_ = std::make_unique<SetupsController>(*this);
    return *setupsController_;
}
AppRulesController& AppModel::ruleController() {
    if (!ruleController_) ruleController_ = std::make_unique<AppRulesController>(*this);
    return *ruleController_;
}
GridEditorWindow& AppModel::gridEditor() {
    if (!gridEditor_) gridEditor_ = std::make_unique<GridEditorWindow>(*this);
    return *gridEditor_;
}
WindowController& AppModel::controller() {
    if (!controller_) {
        std::weak_ptr<AppModel> weak = weak_from_this();
        auto ax = services_.accessibility;
        auto displayServices = services_.displays;
        // Every move sees the screens as they are now, resolved to their monitors.
        auto displaysNow = [weak, displayServices] {
            auto read = DisplayProvider::displays(*displayServices);
            auto model = weak.lock();
            if (!model) return read;
            return model->watcher().registry().resolve(read, model->services_.runLoop->now());
        };
        auto focusedWindow = [ax](int pid) -> WindowElementRef { return AXWindow::focused(ax, pid); };
        auto isTrustedNow = [ax] { return AccessibilityPermission::isTrusted(*ax); };
        controller_ = std::make_unique<WindowController>(services_.runLoop, displaysNow, focusedWindow, isTrustedNow);
        // Off under the system's Reduce Motion, read at every move.
        controller_->animate = [weak] {
            auto model = weak.lock();
            if (!model || !model->animateMoves.get()) return false;
            auto& prefs = model->services_.uiPreferences;
            return !(prefs && prefs->reduceMotion());
        };
    }
    return *controller_;
}

WindowRestorer& AppModel::restorer() {
    if (!restorer_) {
        // "snapshots.json" is opened here, when the restorer is first needed, not at init.
        auto ax = services_.accessibility;
        restorer_ = std::make_unique<WindowRestorer>(
            watcher_, SnapshotStore(JSONFile<SnapshotStore::Map>(services_.fileSystem, "snapshots.json", saves_)),
            [ax] { return AccessibilityPermission::isTrusted(*ax); }, WindowRestorer::kDefaultInterval,
            WindowRestorer::Services{services_.runLoop, services_.workspace, services_.accessibility,
                                     services_.displays, services_.text});
        if (services_.x11Session) {
            // systemd-logind's words: the machine suspends and resumes.
            restorer_->sleepingReason = "system suspending";
            restorer_->wokeReason = "system resumed";
        }
    }
    return *restorer_;
}
DiagnosticHooks& AppModel::diagnostics() {
    if (!diagnostics_) diagnostics_ = std::make_unique<DiagnosticHooks>(*this);
    return *diagnostics_;
}
OnboardingWindow& AppModel::onboarding() {
    if (!onboarding_) onboarding_ = std::make_unique<OnboardingWindow>(weak_from_this());
    return *onboarding_;
}

// ---- Start-up and hot keys ------------------------------------------------------------

void AppModel::start() {
    std::weak_ptr<AppModel> weak = weak_from_this();
    // 1. Focus first, so the window in front when the program starts is in the history.
    focus().start();
    // 2-3. The one hot-key handler, and what a press of a shortcut action does.
    hotkeys().installHandler();
    hotkeys().onPress = [weak](ShortcutAction action) {
        if (auto model = weak.lock()) model->perform(action, Source::hotkey());
    };
    // 4.
    registerHotkeys();
    // Another window manager takes its own keys and lets go of the last one's: the refused
    // ones are asked for again, and views showing them hear of it.
    keyHolders_ = services_.hotKeys->observeHolders([weak] {
        auto model = weak.lock();
        if (!model || model->hotkeys().failed().empty()) return;
        if (!model->hotkeys().retryFailed(model->shortcuts()).empty()) model->changed.notify();
    });
    // 5. Each controller is made here by its first use.
    dragSnap().start();
    radial().start();
    ruleController().start();
    // 6. Both hooks are in place before the watcher starts.
    watcher().onBurstStart = [weak] {
        if (auto model = weak.lock()) model->restorer().displaysChanging();
    };
    watcher().onSettled = [weak](const DisplayWatcher::Event& event) {
        auto model = weak.lock();
        if (!model) return;
        model->displaysChanged(event);
        model->restorer().displaysChanged(event);
    };
    // 7.
    watcher().start();
    displays = watcher().displays();
    // 8.
    restorer().isEnabled = autoRestore.get();
    restorer().onStatus = [weak](const WindowRestorer::Status& status) {
        if (auto model = weak.lock()) model->restoreStatus = status;
    };
    // 9-10.
    setupsController().start();
    toasts().start();
    // Every store has read its file by now: the user hears once of a file set aside or
    // left alone.
    if (auto notice = settingsFileNotice(services_.fileSystem->takeNotes())) tellFileNotice(*notice);
    // Keys the desktop refused would otherwise fail silently: the user hears which, unless
    // the notice about their files holds the place (the Shortcuts pane names the keys too).
    else if (auto keys = refusedKeysNotice()) toasts().showNotice(*keys);
    // 11. Every snapshot also updates the remembered sizes.
    restorer().onSnapshot = [weak](const WindowSnapshot& snapshot) {
        if (auto model = weak.lock()) model->sizes().record(snapshot);
    };
    // 12.
    restorer().start();
    // 13.
    if (!isTrusted) onboarding().show();
    // 14.
    scheduleTrustTimer();
    // 15.
    runSelfTests();
    // 16. A first run with working access offers the use-case set-up, unless a diagnostic
    // hook drives this launch.
    if (!isTrusted) return;
    useCaseSetup();
    if (services_.defaults->boolValue(setting::kDidOnboardUseCase) || selfTestRequested()) return;
    services_.runLoop->asyncAfter(kOnboardingDelayAtStart, [weak] {
        if (auto model = weak.lock()) model->useCaseSetup().show(true);
    });
}

void AppModel::registerHotkeys() {
    std::vector<HotKeyCenter::Extra> extras;
    std::weak_ptr<AppModel> weak = weak_from_this();
    for (const auto& project : projects().projects()) {
        if (!project.keyCode || !project.modifiers) continue;  // only a complete combo gets a hot key
        UUID id = project.id;
        extras.push_back({KeyCombo{*project.keyCode, *project.modifiers}, [weak, id] {
                              if (auto model = weak.lock()) model->runProject(id);
                          }});
    }
    hotkeys().registerAll(shortcuts(), extras);
}

std::optional<std::string> AppModel::refusedKeysNotice() {
    const auto& failed = hotkeys().failed();
    if (failed.empty()) return std::nullopt;
    std::vector<KeyCombo> combos;
    for (ShortcutAction action : failed)
        if (auto combo = shortcuts().effectiveCombo(action)) combos.push_back(*combo);
    const PlatformWords names = words();
    std::string text = names.x11() ? "Keys taken by the window manager or another app: " : "Keys taken by another app or macOS: ";
    return text + names.comboList(combos) + ". Pick others in Settings → Shortcuts.";
}

void AppModel::runProject(const UUID& id) {
    // A project removed since the hot keys were registered does nothing.
    if (auto project = projects().project(id)) projectRunner().run(*project);
}

// ---- Access poll ----------------------------------------------------------------------

void AppModel::scheduleTrustTimer() {
    if (trustTimer) trustTimer->cancel();
    std::weak_ptr<AppModel> weak = weak_from_this();
    double interval = isTrusted ? kTrustPollWorking : kTrustPollMissing;
    trustTimer = services_.runLoop->scheduleRepeating(interval, 0, [weak] {
        if (auto model = weak.lock()) model->checkTrust();
    });
}

void AppModel::checkTrust() {
    bool works = AccessibilityPermission::probe(*services_.accessibility, *services_.workspace);
    bool trusted = AccessibilityPermission::isTrusted(*services_.accessibility);
    // Assigned on every tick, so observers hear of every poll.
    needsReAdd = trusted && !works;
    if (isTrusted.get() == works) return;
    isTrusted = works;
    if (works) {
        onboarding().closeSoon();
        useCaseSetup();
        if (!services_.defaults->boolValue(setting::kDidOnboardUseCase)) {
            // Held weakly like every other delayed block: the run loop that keeps the block
            // belongs to the model, so a strong hold would keep both for ever.
            std::weak_ptr<AppModel> weak = weak_from_this();
            services_.runLoop->asyncAfter(kOnboardingDelayAfterGrant, [weak] {
                if (auto model = weak.lock()) model->showUseCaseOnboarding();
            });
        }
    }
    // Losing access only speeds the poll up; the next action that needs access opens the
    // permission window.
    scheduleTrustTimer();
}

void AppModel::openAccessibilitySettings() {
    AccessibilityPermission::prompt(*services_.accessibility);
    services_.opener->openURL(AccessibilityPermission::settingsURL());
    if (!needsReAdd) return;
    std::weak_ptr<AppModel> weak = weak_from_this();
    services_.runLoop->asyncAfter(kRevealDelay, [weak] {
        if (auto model = weak.lock()) model->services_.opener->revealInFileManager({model->services_.bundlePath});
    });
}

void AppModel::showUseCaseOnboarding() { useCaseSetup().show(true); }

void AppModel::runSelfTests() { diagnostics().runSelfTests(); }
bool AppModel::selfTestRequested() { return diagnostics().selfTestRequested(); }

// ---- Display changes ------------------------------------------------------------------

void AppModel::displaysChanged(const DisplayWatcher::Event& event) {
    displays = event.displays;
    const auto& change = event.change;
    if (change.added.empty() && change.removed.empty()) return;  // only reshaped: the text stays
    auto name = [this](const std::string& id) -> std::string {
        auto known = watcher().registry().known(id);
        return known ? known->displayName() : "Monitor";
    };
    std::string text;
    auto add = [&](const std::string& piece) { text += (text.empty() ? "" : ", ") + piece; };
    for (const auto& id : change.added) add(name(id) + " connected");
    for (const auto& id : change.removed) add(name(id) + " disconnected");
    lastMonitorChange = text + " · " + services_.text->shortTime(services_.runLoop->now());
}

} // namespace qb
