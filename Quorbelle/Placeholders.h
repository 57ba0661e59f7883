#pragma once
// Stand-ins for the parts of the application that later work builds: each keeps the
// model's ownership and start-up order right and does nothing more yet. Every one is
// replaced by the real controller, panel or window of the same role.
#include <string>
#include <vector>

namespace qb {

class AppModel;

// Per-display zone overlay (constant of the model).
class ZoneOverlay {
public:
    ZoneOverlay() = default;
};

// Menu at the pointer.
class CursorMenu {
public:
    explicit CursorMenu(AppModel& model) : model(model) {}
    AppModel& model;
};

// Settings window.
class SettingsWindow {
public:
    explicit SettingsWindow(AppModel& model) : model(model) {}
    AppModel& model;
};

// Drag to snap.
class DragSnapController {
public:
    explicit DragSnapController(AppModel& model) : model(model) {}
    AppModel& model;
};

// Radial menu.
class RadialMenuController {
public:
    explicit RadialMenuController(AppModel& model) : model(model) {}
    AppModel& model;
};

// Arrange and shuffle.
class ArrangeController {
public:
    explicit ArrangeController(AppModel& model) : model(model) {}
    AppModel& model;
};

// Opens projects; records the projects it was asked to run until it can open them.
class ProjectRunner {
public:
    explicit ProjectRunner(AppModel& model) : model(model) {}
    AppModel& model;
    std::vector<std::string> requestedProjectIDs;
};

// Focus mode.
class FocusMode {
public:
    explicit FocusMode(AppModel& model) : model(model) {}
    AppModel& model;
    // Re-colours the dimming layers; nothing is shown yet, so it only counts.
    void refreshDim() { ++refreshCount; }
    int refreshCount = 0;
};

// Use-case onboarding window.
class UseCaseOnboarding {
public:
    explicit UseCaseOnboarding(AppModel& model) : model(model) {}
    AppModel& model;
};

// Moves windows between desktops.
class SpacesController {
public:
    explicit SpacesController(AppModel& model) : model(model) {}
    AppModel& model;
};

// Toasts.
class Toasts {
public:
    explicit Toasts(AppModel& model) : model(model) {}
    AppModel& model;
};

// Monitor-setup hooks and prompt.
class SetupsController {
public:
    explicit SetupsController(AppModel& model) : model(model) {}
    AppModel& model;
};

// Applies app rules on launch.
class AppRulesController {
public:
    explicit AppRulesController(AppModel& model) : model(model) {}
    AppModel& model;
};

// Grid editor window.
class GridEditorWindow {
public:
    explicit GridEditorWindow(AppModel& model) : model(model) {}
    AppModel& model;
};

// Accessibility-permission window (holds the model weakly when built).
class OnboardingWindow {
public:
    OnboardingWindow() = default;
};

} // namespace qb
