#pragma once
// The program's own windows (the settings window, the grid editor): the plain controllers
// ask for a window with its traits and root view and then drive it through this seam. The
// Qt layer makes real windows; tests use a recording fake. A window is never destroyed by
// closing it: closing runs its close handler and hides it.
#include "Platform/Types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qb {

class GridEditorView;
class SettingsView;

struct WindowTraits {
    bool titled = true;
    bool closable = true;
    bool miniaturizable = true;
    bool resizable = true;
    bool fullSizeContent = true;
    bool operator==(const WindowTraits&) const = default;
};

class AppWindow {
public:
    virtual ~AppWindow() = default;

    virtual void setTitle(const std::string& title) = 0;
    virtual std::string title() const = 0;
    // 0 is a normal window; a higher level floats above every lower one.
    virtual void setLevel(int level) = 0;
    // The window's frame is kept in the user defaults under this name from now on, and a
    // frame kept there before is taken at once.
    virtual void setFrameAutosaveName(const std::string& name) = 0;
    // Centred on its screen.
    virtual void center() = 0;
    virtual Size frameSize() const = 0;
    // Places the bottom-left corner, in the screen coordinates of the displays (y up).
    virtual void setFrameOrigin(Point origin) = 0;
    // Brings the program forward and this window to the front as the key window.
    virtual void activateAndOrderFront() = 0;
    // Closes the window by the program's request; the close handler runs as for the
    // title bar's close button.
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    // Runs every time the window closes, by any means.
    virtual void setCloseHandler(std::function<void()> handler) = 0;
};

class AppWindows {
public:
    virtual ~AppWindows() = default;

    // A window of the content size and traits, showing the root view; not yet shown.
    virtual std::shared_ptr<AppWindow> makeSettingsWindow(Size contentSize, WindowTraits traits, SettingsView& root) = 0;
    virtual std::shared_ptr<AppWindow> makeGridEditorWindow(Size contentSize, WindowTraits traits,
                                                            GridEditorView& root) = 0;
};

// A window frame as the user defaults keep it: "x y width height", whole numbers.
std::string frameAutosaveText(const Rect& frame);
// None unless the text holds four finite numbers with a width and height above 0.
std::optional<Rect> parseFrameAutosaveText(const std::string& text);

} // namespace qb
