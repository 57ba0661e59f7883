#pragma once
// Every platform service the application uses, handed to the model when it is created.
// The model calls them without checking, so every member must be set. The start command
// fills it with Qt and Linux services over the simulated desktop (`makeAppEnvironment`);
// tests fill it with simulated ones.
#include "Platform/Accessibility.h"
#include "Platform/AccessibilityObservers.h"
#include "Platform/Alerts.h"
#include "Platform/AppWindows.h"
#include "Platform/ApplicationLocator.h"
#include "Platform/Bookmarks.h"
#include "Platform/DisplayServices.h"
#include "Platform/FileSystem.h"
#include "Platform/GlobalHotKeys.h"
#include "Platform/InputEvents.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/MenuTracking.h"
#include "Platform/Opener.h"
#include "Platform/PanelHost.h"
#include "Platform/Pasteboard.h"
#include "Platform/Pointer.h"
#include "Platform/RunLoop.h"
#include "Platform/Spaces.h"
#include "Platform/SyntheticInput.h"
#include "Platform/Scripting.h"
#include "Platform/TextServices.h"
#include "Platform/UIPreferences.h"
#include "Platform/UUIDSource.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"
#include "Quorbelle/Menus/MenuPopup.h"

#include <filesystem>
#include "Platform/Subscription.h"

#include <functional>
#include <memory>

namespace qb {

class HighlightSettings;

struct AppServices {
    std::shared_ptr<RunLoop> runLoop;
    std::shared_ptr<FileSystem> fileSystem;
    std::shared_ptr<UUIDSource> uuids;
    std::shared_ptr<TextServices> text;
    std::shared_ptr<DisplayServices> displays;
    std::shared_ptr<Workspace> workspace;
    // Installed applications: where they lie, their icons and names.
    std::shared_ptr<ApplicationLocator> applications;
    std::shared_ptr<Accessibility> accessibility;
    std::shared_ptr<AccessibilityObservers> accessibilityObservers;
    std::shared_ptr<WindowServer> windowServer;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<GlobalHotKeys> hotKeys;
    std::shared_ptr<InputEvents> inputEvents;
    std::shared_ptr<KeyboardLayout> keyboardLayout;
    std::shared_ptr<MenuTracking> menuTracking;
    // Menus popped up at the pointer.
    std::shared_ptr<MenuPopup> menuPopup;
    std::shared_ptr<Opener> opener;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<Alerts> alerts;
    std::shared_ptr<UIPreferences> uiPreferences;
    // The program's own windows.
    std::shared_ptr<AppWindowHost> windows;
    // The window server's Spaces and the system's desktop shortcuts.
    std::shared_ptr<SpacesServices> spaces;
    // Mouse and key events posted as the user's, and the waits between them.
    std::shared_ptr<SyntheticInput> syntheticInput;
    std::shared_ptr<Sleeper> gestureSleeper;
    // Floating panels: overlays, toasts, tool panels.
    std::shared_ptr<PanelHost> panels;
    std::shared_ptr<Pointer> pointer;
    std::shared_ptr<Bookmarks> bookmarks;
    std::shared_ptr<Scripting> scripting;
    // While the token lives, every key comes to the program's local monitors, those the window
    // manager or another program holds among them (on X11 the keyboard is grabbed), so a
    // recorder learns of them. Unset where the system hands keys on by itself.
    std::function<SubscriptionToken()> holdAllKeys;
    // Where this program itself lies, shown in the file manager when access must be
    // granted again.
    std::filesystem::path bundlePath;
    // The program manages the windows of a real X session, not the simulated system: texts
    // that name the simulated system's computer say "this computer" or "the system", and
    // what has no counterpart there (Spaces) says it is not available.
    bool x11Session = false;
    // Draws the highlight gallery (every highlight style side by side) into a PNG file at
    // the path; the drawing side fills it in. Without it the gallery hook does nothing.
    std::function<void(HighlightSettings&, const std::string& path)> writeHighlightGallery;
    // Draws the radial ring's diagnostic picture into a PNG file at the path; the drawing
    // side fills it in. Without it the picture is not written.
    std::function<void(const std::string& path)> writeRadialImage;
};

} // namespace qb
