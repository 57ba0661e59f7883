#include "Quorbelle/Settings/GeneralPane.h"

#include "Quorbelle/AppModel.h"

#include <algorithm>
#include <cmath>

namespace qb {

GeneralPane::State GeneralPane::state() const {
    State s;
    AppModel& m = model_;
    s.autoRestore = m.autoRestore;
    s.restoreStatus = m.restoreStatusText();
    s.spacesEnabled = m.spacesEnabled;
    s.animateMoves = m.animateMoves;
    s.showToasts = m.showToasts;
    const auto& preferences = m.services().uiPreferences;
    s.motionCaption = motionCaption(preferences && preferences->reduceMotion());
    s.focusDim = m.focusDim;
    s.focusDimSlider = int(std::lround(std::clamp(s.focusDim, kFocusDimMin, kFocusDimMax) * kFocusDimScale));
    s.focusDimText = focusDimText(s.focusDim);
    s.focusCentre = m.focusCentre;
    s.dragSnapEnabled = m.dragSnapEnabled;
    s.dragKey = m.dragKey;
    // Greyed while drag to snap is off; the stored key still shows.
    s.dragKeyEnabled = s.dragSnapEnabled;
    const bool x11 = m.services().x11Session;
    s.dragCaption = x11 ? dragCaptionX11(s.dragKey) : dragCaption(s.dragKey);
    s.workCaption = x11 ? kWorkCaptionX11 : kWorkCaption;
    s.spacesCaption = x11 ? kSpacesCaptionX11 : kSpacesCaption;
    s.radialTrigger = m.radialTrigger;
    s.accessValue = m.isTrusted ? kWorking : kNotGranted;
    s.showsPermission = m.words().hasAccessPermission();
    s.showsGrantAccess = !m.isTrusted && s.showsPermission;
    return s;
}

std::string GeneralPane::focusDimText(double fraction) {
    // Truncated toward zero: 0.29 × 100 falls just short of 29 and shows 28.
    return std::to_string(static_cast<long long>(std::trunc(fraction * 100))) + " %";
}

std::string GeneralPane::motionCaption(bool reduceMotion) { return reduceMotion ? kMotionCaptionReduced : kMotionCaption; }

namespace {

std::string dragCaptionIn(DragKey key, const PlatformWords& words) {
    const std::string held = words.key(key);
    return "Drag a window by its title bar, hold " + held + ", drop it on a zone. Add " + words.spanKey(key) +
           " to stretch across several zones. Let go of " + held + " before dropping to cancel.";
}

} // namespace

std::string GeneralPane::dragCaption(DragKey key) { return dragCaptionIn(key, PlatformWords(false)); }

std::string GeneralPane::dragCaptionX11(DragKey key) {
    const PlatformWords words(true);
    const std::string held = words.key(key);
    return dragCaptionIn(key, words) + " Some window managers won’t start a drag while " + held +
           " is held: then press " + held + " once the window moves.";
}

std::vector<GeneralPane::Option<DragKey>> GeneralPane::dragKeyOptions(const PlatformWords& words) {
    std::vector<Option<DragKey>> options;
    for (DragKey key : dragkey::allCases) options.push_back({words.keyLabel(key), key});
    return options;
}

std::vector<GeneralPane::Option<RadialTrigger>> GeneralPane::radialTriggerOptions(const PlatformWords& words) {
    std::vector<Option<RadialTrigger>> options;
    for (RadialTrigger trigger : radialtrigger::allCases)
        if (words.reportsTrigger(trigger)) options.push_back({words.triggerLabel(trigger), trigger});
    return options;
}

void GeneralPane::setAutoRestore(bool on) { model_.autoRestore = on; }
void GeneralPane::setSpacesEnabled(bool on) { model_.spacesEnabled = on; }
void GeneralPane::setAnimateMoves(bool on) { model_.animateMoves = on; }
void GeneralPane::setShowToasts(bool on) { model_.showToasts = on; }
void GeneralPane::setFocusDim(double fraction) { model_.focusDim = std::clamp(fraction, kFocusDimMin, kFocusDimMax); }
void GeneralPane::setFocusCentre(bool on) { model_.focusCentre = on; }
void GeneralPane::setDragSnapEnabled(bool on) { model_.dragSnapEnabled = on; }
void GeneralPane::setDragKey(DragKey key) { model_.dragKey = key; }
void GeneralPane::setRadialTrigger(RadialTrigger trigger) { model_.radialTrigger = trigger; }
void GeneralPane::setUpForMyWork() { model_.useCaseSetup().show(/*firstRun=*/false); }
void GeneralPane::grantAccess() { model_.onboarding().show(); }

} // namespace qb
