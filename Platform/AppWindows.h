#pragma once
// The program's own windows (the permission window, the set-up window, ...), as opposed to
// the other applications' windows it moves. Each is made from a description and a content,
// then centred, brought to the front and closed by its owner. Closing only hides a window:
// the owner decides whether the same window is shown again or a new one replaces it. The
// content is a plain object of the application; each implementation shows the kinds of
// content it was taught.
#include "Platform/Types.h"

#include <functional>
#include <memory>
#include <string>

namespace qb {

struct AppWindowSpec {
    std::string title;
    Size contentSize;  // points
    bool closable = true;
    bool resizable = false;
    bool miniaturizable = false;
    // The content runs up under a transparent title bar.
    bool fullSizeContent = false;
    // 0 is a normal window; a higher level floats above every lower one (the zone
    // overlay's panels float at 25).
    int level = 0;
    bool operator==(const AppWindowSpec&) const = default;

    // A window of a fixed size that can only be closed, its content under the title bar.
    static AppWindowSpec fixed(std::string title, Size contentSize) {
        return AppWindowSpec{std::move(title), contentSize, true, false, false, true};
    }
};

// What a window shows: the plain view object, never a widget.
class AppWindowContent {
public:
    virtual ~AppWindowContent() = default;
};

class AppWindow {
public:
    virtual ~AppWindow() = default;

    // Centres the window on the screen.
    virtual void center() = 0;
    // Shows the window in front of the program's other windows and gives it the keys.
    virtual void makeKeyAndOrderFront() = 0;
    // Hides the window; it can be shown again.
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    // The top-left corner of the window, in the host's screen coordinates.
    virtual Point position() const = 0;
    // The window's outer size.
    virtual Size frameSize() const = 0;
    // Places the window's bottom-left corner at a point of the displays' screen
    // coordinates (y up); a host that cannot show that point centres the window instead.
    virtual void setFrameOrigin(Point origin) = 0;
    // The window's frame is kept in the user defaults under this name from now on, and a
    // frame kept there before is taken at once.
    virtual void setFrameAutosaveName(const std::string& name) = 0;
    // Runs every time the window closes while it shows: by its owner's close or by the
    // user's close button.
    virtual void setCloseHandler(std::function<void()> handler) = 0;
};

class AppWindowHost {
public:
    virtual ~AppWindowHost() = default;

    // A new hidden window; the caller owns it, and it goes when the last owner lets it go.
    virtual std::shared_ptr<AppWindow> makeWindow(const AppWindowSpec& spec,
                                                  std::shared_ptr<AppWindowContent> content) = 0;
    // Brings the program in front of the other applications.
    virtual void activateApplication() = 0;
};

} // namespace qb
