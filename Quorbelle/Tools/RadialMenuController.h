#pragma once
// The radial menu: holding the trigger key (a right-hand modifier or fn) on its own for a
// moment opens a ring of the zones of the focused window's monitor around the pointer;
// the pointer's direction lights a zone and previews it; releasing the key moves the window
// there. Tab and the arrows show another monitor's grid, Escape closes without a move. Any
// other key, modifier or click while the trigger is held and the ring is not yet open
// spoils the gesture, so the key keeps its use in chords.
#include "Platform/InputEvents.h"
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Quorbelle/FocusTracker.h"
#include "Quorbelle/RadialTrigger.h"
#include "Quorbelle/Tools/RadialState.h"
#include "WindowCore/Display.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class RadialMenuController {
public:
    // Left mouse down, key down, flags changed; the local monitor only the keys.
    static constexpr InputEventMask kGlobalMask = 0x1402;
    static constexpr InputEventMask kLocalMask = 0x1400;
    static constexpr double kArmDelay = 0.22;
    static constexpr double kTrackInterval = 1.0 / 60;
    static constexpr double kDeadRadius = 26;
    // Smaller changes of the pointer's direction are not published.
    static constexpr double kAngleStep = 0.5;
    static constexpr double kFadeIn = 0.1;
    // The ring's canvas in points, before scaling; the panel is taller than the canvas.
    static constexpr double kPanelWidth = 700;
    static constexpr double kPanelHeight = 420;
    static constexpr double kDropBelowPointer = 15;
    static constexpr uint32_t kTabKey = 48, kEscapeKey = 53, kLeftArrowKey = 123, kRightArrowKey = 124;

    struct TriggerKey {
        std::optional<uint32_t> keyCode;
        uint64_t flag = 0;
    };
    static TriggerKey triggerKey(RadialTrigger trigger);

    explicit RadialMenuController(AppModel& model);
    ~RadialMenuController();
    RadialMenuController(const RadialMenuController&) = delete;
    RadialMenuController& operator=(const RadialMenuController&) = delete;

    // Installs the global and the local monitor; a second call does nothing.
    void start();
    // True when the event is used up (only keys typed while the ring is open).
    bool handleEvent(const InputEvent& event);
    void open();
    void close(bool commit);
    void switchDisplay(int delta);
    void updatePointer(bool force);

    // Diagnostics: opens the ring with the first slot lit and writes "radial.png" into the
    // folder 0.8 s later; opens it and logs what it shows, closing after `seconds`.
    void snapshotTest(const std::string& folder);
    void logTest(double seconds);
    // Diagnostics: two sample rings on a gradient into a PNG file (drawn by the Qt side).
    void renderImage(const std::string& path);

    const std::shared_ptr<RadialState>& state() const { return state_; }
    const std::shared_ptr<Panel>& panel() const { return panel_; }
    bool isOpen() const { return isOpen_; }
    bool isHeld() const { return heldSince_.has_value(); }
    bool isSpoiled() const { return spoiled_; }
    Point origin() const { return origin_; }
    int displayIndex() const { return displayIndex_; }
    const std::vector<Display>& displays() const { return displays_; }
    const std::optional<FocusTracker::Entry>& target() const { return target_; }

private:
    void triggerDown();
    void triggerUp();
    void arm();
    void spoil();
    void configure();
    bool appIsActive();
    std::optional<std::string> combo(int zoneIndex);

    AppModel& model_;
    std::shared_ptr<RadialState> state_;
    std::shared_ptr<Panel> panel_;
    std::vector<SubscriptionToken> monitors_;
    CancellableHandle tracking_;
    std::optional<Date> heldSince_;
    CancellableHandle armTask_;
    bool spoiled_ = false;
    // The other modifier keys down, by key code, as their flags changes said: a change of a
    // key not down is it going down, a change of a key down is it coming up.
    std::set<uint32_t> othersDown_;
    bool isOpen_ = false;
    Point origin_;
    std::optional<FocusTracker::Entry> target_;
    int displayIndex_ = 0;
    std::vector<Display> displays_;
    std::shared_ptr<RadialMenuController*> alive_;
};

} // namespace qb
