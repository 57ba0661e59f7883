#pragma once
// The "General" pane: the model's simple settings (restoring, desktops, motion, focus mode,
// drag to snap, the radial menu), the way into the use-case set-up and the state of
// accessibility access. Every control writes its setting on the model at once; the pane
// keeps nothing and reads the model anew whenever it is asked.
#include "Quorbelle/DragKey.h"
#include "Quorbelle/PlatformWords.h"
#include "Quorbelle/RadialTrigger.h"
#include "Quorbelle/Settings/PickerOption.h"

#include <string>
#include <vector>

namespace qb {

class AppModel;

class GeneralPane {
public:
    static constexpr const char* kTitle = "General";

    static constexpr const char* kRestoreHeader = "Restore";
    static constexpr const char* kAutoRestore = "Restore windows after sleep and replug";

    static constexpr const char* kWorkHeader = "Your work";
    static constexpr const char* kSetUpForMyWork = "Set Up for My Work…";
    static constexpr const char* kWorkCaption =
        "Choose what you use this Mac for; Quorbelle suggests grids, app shapes and starter projects to match.";

    static constexpr const char* kWorkCaptionX11 =
        "Choose what you use this computer for; Quorbelle suggests grids, app shapes and starter projects to match.";

    static constexpr const char* kSpacesHeader = "Spaces";
    static constexpr const char* kSpacesEnabled = "Move windows between desktops (experimental)";
    static constexpr const char* kSpacesCaption =
        "macOS has no public way to do this. Quorbelle holds the window by an empty spot of its title bar and "
        "presses the Mission Control shortcut (⌃→, ⌃← or ⌃1–9), so the window travels with it, then checks it "
        "arrived. Needs those shortcuts on in System Settings → Keyboard → Shortcuts → Mission Control. Not for "
        "full-screen apps. ⌃⌥⇧→ / ⌃⌥⇧← move the focused window.";
    static constexpr const char* kSpacesCaptionX11 = "Spaces are not available on X11.";

    static constexpr const char* kMotionHeader = "Motion";
    static constexpr const char* kAnimateMoves = "Animate window moves";
    static constexpr const char* kShowToasts = "Show short confirmations (“Arranged 4 windows”)";
    static constexpr const char* kMotionCaptionReduced = "Off while Reduce Motion is on in System Settings → Accessibility.";
    static constexpr const char* kMotionCaption =
        "A short snap (about 0.2 s) when arranging, swapping, snapping and shuffling. Restore after sleep is never "
        "animated.";

    static constexpr const char* kFocusHeader = "Focus Mode (⌃⌥Z)";
    static constexpr const char* kDimOthers = "Dim others";
    static constexpr double kFocusDimMin = 0.2;
    static constexpr double kFocusDimMax = 0.85;
    // The slider works in thousandths of the fraction.
    static constexpr int kFocusDimScale = 1000;
    static constexpr double kPercentWidth = 44;
    static constexpr const char* kFocusCentre = "On an ultrawide, centre the window at reading width";
    static constexpr const char* kFocusCaption =
        "Everything but the window you’re in is dimmed; clicks still go through, and the bright spot follows you. "
        "With centring on, the window goes back where it was when you leave focus mode.";

    static constexpr const char* kDragHeader = "Drag to Snap";
    static constexpr const char* kDragSnapEnabled = "Show zones while dragging a window with a key held";
    static constexpr const char* kKeyToHold = "Key to hold";

    static constexpr const char* kRadialHeader = "Radial Menu";
    static constexpr const char* kHoldToOpen = "Hold to open";
    static constexpr const char* kRadialCaption =
        "Hold the key on its own: a ring of the current monitor’s zones appears around the pointer. Move towards a "
        "zone (the screen shows where the window will go) and let go. ⇥ switches monitor, ⎋ cancels. A quick tap, or "
        "typing while holding it, never opens the ring.";

    static constexpr const char* kPermissionHeader = "Permission";
    static constexpr const char* kAccessibility = "Accessibility";
    static constexpr const char* kWorking = "Working";
    static constexpr const char* kNotGranted = "Not granted";
    static constexpr const char* kGrantAccess = "Grant Access…";

    template <class Value>
    using Option = PickerOption<Value>;

    // Everything the pane shows, read from the model at one moment.
    struct State {
        bool autoRestore = true;
        std::string restoreStatus;
        bool spacesEnabled = false;
        bool animateMoves = true;
        bool showToasts = true;
        std::string motionCaption;
        double focusDim = 0.55;
        int focusDimSlider = 550;  // in thousandths
        std::string focusDimText;
        bool focusCentre = false;
        bool dragSnapEnabled = true;
        DragKey dragKey = DragKey::shift;
        bool dragKeyEnabled = true;
        std::string dragCaption;
        std::string workCaption;
        std::string spacesCaption;
        RadialTrigger radialTrigger = RadialTrigger::rightOption;
        std::string accessValue;
        bool showsGrantAccess = false;
        // Whether there is an access permission at all (not on an X session).
        bool showsPermission = true;
        bool operator==(const State&) const = default;
    };

    explicit GeneralPane(AppModel& model) : model_(model) {}

    AppModel& model() const { return model_; }
    // Reads the system's Reduce Motion setting each time.
    State state() const;

    // "55 %": the whole percent, truncated toward zero, a space and the sign.
    static std::string focusDimText(double fraction);
    // The Motion section's caption for the system's Reduce Motion setting.
    static std::string motionCaption(bool reduceMotion);
    // The Drag to Snap caption, naming the key to hold and the key that adds a span.
    static std::string dragCaption(DragKey key);
    // On a real X session, with the keys as its keyboard names them: the window manager may
    // refuse to start its own move while a modifier is held, and the caption says what to do then.
    static std::string dragCaptionX11(DragKey key);
    static std::vector<Option<DragKey>> dragKeyOptions(const PlatformWords& words = PlatformWords(false));
    static std::vector<Option<RadialTrigger>> radialTriggerOptions(const PlatformWords& words = PlatformWords(false));

    // ---- The controls, each assigning the model's setting ----
    void setAutoRestore(bool on);
    void setSpacesEnabled(bool on);
    void setAnimateMoves(bool on);
    void setShowToasts(bool on);
    // Kept within 0.2 to 0.85, as the slider is.
    void setFocusDim(double fraction);
    // The slider's position in thousandths.
    void setFocusDimSlider(int thousandths) { setFocusDim(double(thousandths) / kFocusDimScale); }
    void setFocusCentre(bool on);
    void setDragSnapEnabled(bool on);
    void setDragKey(DragKey key);
    void setRadialTrigger(RadialTrigger trigger);
    // "Set Up for My Work…": the use-case set-up, as a visit (not a first run).
    void setUpForMyWork();
    // "Grant Access…": the permission window.
    void grantAccess();

private:
    AppModel& model_;
};

} // namespace qb
