#pragma once
// The state of floating panels, shared by the simulated host and the Qt one: frames,
// visibility, stacking by level, opacity with fades on the run loop, the key panel, content,
// and the routing of the desktop's pointer and keys to the panel under them. What differs
// (recording calls, drawing, PNG files, repaint ticks) is left to the subclasses.
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Platform/Support/ObserverList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class BasicPanelHost;

class BasicPanel : public Panel, public std::enable_shared_from_this<BasicPanel> {
public:
    const PanelSpec& spec() const override { return spec_; }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isVisible() const override { return visible_; }
    double alpha() const override;
    void setAlpha(double alpha) override;
    void fadeAlpha(double to, double seconds, std::function<void()> completion = nullptr) override;
    bool isFading() const override { return fade_.has_value(); }
    void makeKeyAndOrderFront() override;
    bool isKey() const override;
    SubscriptionToken observeResignKey(std::function<void()> handler) override { return resign_.add(std::move(handler)); }
    void setContent(std::shared_ptr<PanelContent> content) override;
    std::shared_ptr<PanelContent> content() const override { return content_; }
    bool writePNG(const std::string& path) override;

    // 1 for the first panel the host made, then 2, 3, …
    int number() const { return number_; }
    // The value a running fade goes to; none when no fade runs.
    std::optional<double> fadeTarget() const;

    BasicPanel(std::weak_ptr<BasicPanelHost> host, int number, PanelSpec spec);

private:
    friend class BasicPanelHost;
    struct Fade {
        double from = 0, to = 0, start = 0, seconds = 0;
        uint64_t id = 0;
    };
    void changed() const;
    void record(const std::string& call) const;
    double now() const;
    void resignKeyNow();

    std::weak_ptr<BasicPanelHost> host_;
    int number_;
    PanelSpec spec_;
    Rect frame_;
    bool visible_ = false;
    double alpha_ = 1;
    std::optional<Fade> fade_;
    uint64_t nextFade_ = 1;
    uint64_t stacking_ = 0;  // higher: nearer the front within its level
    std::shared_ptr<PanelContent> content_;
    SubscriptionToken contentChanges_;
    ObserverList<> resign_;
};

class BasicPanelHost : public PanelHost, public std::enable_shared_from_this<BasicPanelHost> {
public:
    explicit BasicPanelHost(std::shared_ptr<RunLoop> runLoop) : runLoop_(std::move(runLoop)) {}
    ~BasicPanelHost() override;

    std::shared_ptr<Panel> makePanel(const PanelSpec& spec) override;
    // The scale of an area as the source gives it; 1 without a source or a usable value.
    double scaleAt(const Rect& area) const override;
    // Where screen coordinates count device pixels, the drawing side tells the scale its
    // windows take over an area.
    void setScaleSource(std::function<double(const Rect& area)> source) { scaleSource_ = std::move(source); }

    // Every panel made and still held by someone, in the order made.
    std::vector<std::shared_ptr<BasicPanel>> panels() const;
    // The visible panels back to front: by level, and within a level in the order brought
    // to the front.
    std::vector<std::shared_ptr<BasicPanel>> visiblePanelsBackToFront() const;
    std::shared_ptr<BasicPanel> keyPanel() const { return key_.lock(); }

    // Called after any change of a panel that shows (frame, order, opacity, content) and of
    // the key panel, and on every frame of a running fade when frame ticks are on.
    SubscriptionToken observeChanges(std::function<void()> handler) { return changes_.add(std::move(handler)); }

    // ---- The desktop's input, in screen coordinates ----
    // The front-most visible panel under the point that takes the mouse; a panel that
    // ignores the mouse lets the point through to what lies beneath. With the point in panel
    // coordinates.
    std::optional<std::pair<std::shared_ptr<BasicPanel>, Point>> panelAt(Point screen) const;
    // A press: true when a panel took it (its content gets it; a key-capable panel becomes
    // key). Elsewhere the key panel resigns and false lets the press reach the desktop.
    bool mouseDown(Point screen);
    // A release: goes to the panel that took the press; true when one did.
    bool mouseUp(Point screen);
    // The pointer moved: the content under it gets hover, the one it left hears it left.
    void mouseMoved(Point screen);
    // A key typed on the desktop: to the key panel's content first; true when it took it.
    bool keyDown(uint16_t keyCode, uint64_t modifierFlags);
    // The key panel stops being key (the user works elsewhere).
    void resignKey();

    // Panel coordinates (points from the top-left, y down) of a screen point.
    static Point toPanel(const Rect& frame, Point screen) { return {screen.x - frame.minX(), frame.maxY() - screen.y}; }

protected:
    // Seconds between repaint notifications while a fade runs; 0 posts none (the simulated
    // host: tests read the opacity at any instant instead).
    void setFrameInterval(double seconds) { frameInterval_ = seconds; }
    // A call on a panel, for a host that keeps a record.
    virtual void record(const BasicPanel& panel, const std::string& call) {
        (void)panel;
        (void)call;
    }
    // Draws the content at the panel's size into a PNG file.
    virtual bool renderPNG(const BasicPanel& panel, const std::string& path) = 0;

    RunLoop& runLoop() const { return *runLoop_; }

private:
    friend class BasicPanel;
    void postChange();
    void fadesChanged();

    std::shared_ptr<RunLoop> runLoop_;
    std::function<double(const Rect&)> scaleSource_;
    std::vector<std::weak_ptr<BasicPanel>> panels_;
    std::weak_ptr<BasicPanel> key_;
    std::weak_ptr<BasicPanel> pressed_;
    std::weak_ptr<BasicPanel> hovered_;
    uint64_t nextStacking_ = 1;
    int made_ = 0;
    ObserverList<> changes_;
    double frameInterval_ = 0;
    CancellableHandle ticker_;
};

} // namespace qb
