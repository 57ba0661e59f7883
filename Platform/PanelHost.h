#pragma once
// Floating panels of this program: overlays, toasts, key-capable tool panels, dims. Each
// panel floats at a window level over other applications' windows, never activates this
// program, and shows a plain content model that the drawing side of the host knows how to
// paint. Controllers stay free of any toolkit: they make a panel from a spec, place it, fade
// it, and hand it content.
#include "Platform/Subscription.h"
#include "Platform/Support/ObserverList.h"
#include "Platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qb {

// Window levels of the panels, lowest first. Level 1 lies under the menu bar; the others
// float above it.
namespace PanelLevel {
inline constexpr int floatingDim = 1;
inline constexpr int status = 25;
inline constexpr int popUpMenu = 101;
} // namespace PanelLevel

// Collection-behaviour bits: how a panel takes part in desktops (Spaces), window cycling and
// full-screen applications.
namespace PanelCollection {
inline constexpr uint32_t canJoinAllSpaces = 0x1;
inline constexpr uint32_t transient = 0x8;
inline constexpr uint32_t stationary = 0x10;
inline constexpr uint32_t ignoresCycle = 0x40;
inline constexpr uint32_t fullScreenAuxiliary = 0x100;
inline constexpr uint32_t fullScreenNone = 0x200;
} // namespace PanelCollection

// How a panel is made; recorded as given and never changed afterwards.
struct PanelSpec {
    int level = PanelLevel::status;
    bool nonActivating = true;   // showing or clicking it never activates this program
    bool canBecomeKey = false;   // it can take the keyboard (key-capable panels)
    bool ignoresMouse = false;   // clicks pass through to the windows beneath
    uint32_t collectionBehavior = 0;
    bool clear = true;           // not opaque, clear background: only the content draws
    bool hasShadow = false;

    bool operator==(const PanelSpec&) const = default;

    // A click-through panel at a level, with the given collection bits.
    static PanelSpec clickThrough(int level, uint32_t collection) {
        PanelSpec s;
        s.level = level;
        s.collectionBehavior = collection;
        s.ignoresMouse = true;
        return s;
    }
    // A key-capable panel: level 101, on every desktop, transient, beside full-screen
    // applications; it takes the mouse and the keyboard without activating this program.
    static PanelSpec keyable() {
        PanelSpec s;
        s.level = PanelLevel::popUpMenu;
        s.canBecomeKey = true;
        s.collectionBehavior =
            PanelCollection::canJoinAllSpaces | PanelCollection::transient | PanelCollection::fullScreenAuxiliary;
        return s;
    }
};

// What the drawing of a panel's content may depend on, besides the content itself.
struct PanelEnvironment {
    double displayScale = 1;        // device pixels per point of the panel's display
    // Screen units one point of the program's own interface takes where the panel shows
    // (PanelHost::scaleAt): what a panel sized in screen units draws its texts and symbols at.
    double interfaceScale = 1;
    bool reduceTransparency = false;
    bool reduceMotion = false;
    Color accent;                   // the user interface's accent colour
    bool operator==(const PanelEnvironment&) const = default;
};

// What a panel shows. Subclasses are plain models; the host's drawing side has a painter for
// each kind it shows. Positions are in panel coordinates: points from the panel's top-left
// corner, y down.
class PanelContent {
public:
    virtual ~PanelContent() = default;

    // The host redraws the panel after each change notification.
    SubscriptionToken observeChanges(std::function<void()> handler) { return changes_.add(std::move(handler)); }

    // Input, for panels that take the mouse or become key. The pointer moved over the panel
    // (none: it left the panel).
    virtual void mouseMoved(std::optional<Point> at) { (void)at; }
    virtual void mouseDown(Point at) { (void)at; }
    virtual void mouseUp(Point at) { (void)at; }
    // A key typed while the panel is key (virtual key code, modifier flags); true when the
    // content took it, false lets it pass on to the desktop.
    virtual bool keyDown(uint16_t keyCode, uint64_t modifierFlags) {
        (void)keyCode;
        (void)modifierFlags;
        return false;
    }

protected:
    // Subclasses call this whenever what they show changed.
    void notifyChanged() const { changes_.post(); }

private:
    ObserverList<> changes_;
};

class Panel {
public:
    virtual ~Panel() = default;

    virtual const PanelSpec& spec() const = 0;

    // Screen coordinates: origin at the bottom left of the primary display, y up. Setting it
    // redisplays the content.
    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;

    // Brings the panel in front of the other panels of its level, whichever application is
    // active; this program is not activated.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;

    // Opacity, 0 to 1. Setting it ends a running fade at once; that fade's completion still
    // runs when its duration is over.
    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Animates the opacity to `to` over `seconds` (0: at once), then runs the completion on
    // the main loop when the time is over, whatever happened meanwhile. A later fade or
    // alpha takes over the opacity; the earlier completion still runs at its own end.
    virtual void fadeAlpha(double to, double seconds, std::function<void()> completion = nullptr) = 0;
    // True while a fade is animating the opacity.
    virtual bool isFading() const = 0;

    // Makes the panel key (it gets the keys typed) and brings it to the front, without
    // activating this program: the application in front stays frontmost and active. Only a
    // panel whose spec can become key becomes key; others are only ordered front.
    virtual void makeKeyAndOrderFront() = 0;
    virtual bool isKey() const = 0;
    // Called when the panel stops being key (ordered out, another panel made key, or the user
    // clicked elsewhere).
    virtual SubscriptionToken observeResignKey(std::function<void()> handler) = 0;

    virtual void setContent(std::shared_ptr<PanelContent> content) = 0;
    virtual std::shared_ptr<PanelContent> content() const = 0;

    // Writes the content, drawn at the panel's size, as a PNG file at the path, replacing
    // any file there; creates no folder. False when there is no content or anything fails.
    virtual bool writePNG(const std::string& path) = 0;
};

class PanelHost {
public:
    virtual ~PanelHost() = default;
    // A new panel: hidden, at a zero frame, alpha 1, no content. The caller keeps it.
    virtual std::shared_ptr<Panel> makePanel(const PanelSpec& spec) = 0;
    // Screen units per point of a panel shown over the area (the display under its centre):
    // the scale the program's own windows are drawn at there, asked anew each time, so a
    // change of monitors or of the desktop's scale is followed. 1 where screen coordinates
    // count points already.
    virtual double scaleAt(const Rect& area) const {
        (void)area;
        return 1;
    }
};

} // namespace qb
