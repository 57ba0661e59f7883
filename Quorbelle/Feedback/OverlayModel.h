#pragma once
// What one display's overlay panel shows: the content and the display, each assignment a
// change the panel redraws on, and a change of the highlight look redraws it too. A drop
// target that moves springs to its new cells, unless Reduce Motion is on.
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Platform/UIPreferences.h"
#include "Quorbelle/Feedback/Spring.h"
#include "Quorbelle/Feedback/ZoneOverlay.h"

#include <memory>
#include <optional>

namespace qb {

class OverlayModel : public PanelContent, public std::enable_shared_from_this<OverlayModel> {
public:
    // The drop target's spring.
    static constexpr Spring kTargetSpring{0.14, 0.85};
    static constexpr double kFrameInterval = 1.0 / 60;

    OverlayModel(std::shared_ptr<RunLoop> runLoop, std::shared_ptr<UIPreferences> preferences,
                 HighlightSettings& highlight, double radius);
    ~OverlayModel() override;

    const std::optional<ZoneOverlay::Content>& content() const { return content_; }
    const std::optional<Display>& display() const { return display_; }
    void setContent(std::optional<ZoneOverlay::Content> content);
    void setDisplay(std::optional<Display> display);

    double radius() const { return radius_; }
    HighlightSettings& highlight() const { return highlight_; }

    // The drop target's frame as drawn now (screen coordinates): on its way while it springs,
    // else the frame of its cells. None without a drop target (a swap target wins).
    std::optional<Rect> dropTargetFrame() const;
    bool isSpringing() const;

private:
    // The frame of the drop target's cells in the display's visible frame.
    std::optional<Rect> targetCellsFrame() const;
    void tick();

    std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<UIPreferences> preferences_;
    HighlightSettings& highlight_;
    double radius_;
    std::optional<ZoneOverlay::Content> content_;
    std::optional<Display> display_;
    SubscriptionToken highlightChanges_;
    struct Motion {
        Rect from;
        double start = 0;
    };
    std::optional<Motion> motion_;
    CancellableHandle ticker_;
};

} // namespace qb
