#pragma once
// What the radial ring shows: the grid of one monitor laid out as a hub and slots, the lit
// zone and the pointer's direction. The controller writes it and publishes its changes (and,
// while an animation runs, a redraw at every tracking step); the ring's painter reads it and
// never writes.
#include "Platform/PanelHost.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Tools/RingAnimation.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/RadialLayout.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qb {

class RadialState : public PanelContent {
public:
    std::optional<GridSpec> spec;
    RadialLayout::Layout layout;
    std::optional<int> highlighted;  // index into spec's zones
    std::string monitorName;
    std::string appName;
    int monitorCount = 1;
    // The footer's key hints, with the keys as the session names them.
    std::string otherMonitorHint = "⇥ other monitor";
    std::string cancelHint = "⎋ cancel";
    double scale = 1.0;
    // Degrees, 0 pointing right, counter-clockwise; never wrapped.
    double pointerAngle = 0;
    bool pointerOut = false;
    // The hot-key label of a zone index; none by default.
    std::function<std::optional<std::string>(int)> combo = [](int) { return std::nullopt; };
    // The look of a lit pill's edge: the shared highlight values and their colour; none draws
    // the pill without an edge.
    struct EdgeLook {
        HighlightSettings::Values values;
        Color color;
    };
    std::function<std::optional<EdgeLook>()> edgeLook = [] { return std::nullopt; };

    // What moves between two states; none draws every value as it is (samples, snapshots).
    std::shared_ptr<RingAnimation> animation;

    // Sets off the animations of the values that changed and tells the painter to draw again.
    void publish() const {
        if (animation) animation->update(*this);
        notifyChanged();
    }
};

} // namespace qb
