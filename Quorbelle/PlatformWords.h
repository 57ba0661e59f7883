#pragma once
// How the program names keys, screen sizes and other programs. The simulated desktop keeps
// the words of the system it imitates; on an X session keys are named as a PC keyboard
// labels them (Ctrl, Alt, Shift, Super), sizes are in pixels, and no application is named
// that only exists elsewhere.
#include "Quorbelle/DragKey.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/RadialTrigger.h"
#include "WindowCore/AppShape.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

class PlatformWords {
public:
    explicit PlatformWords(bool x11) : x11_(x11) {}
    bool x11() const { return x11_; }

    // A hot-key modifier mask as written before its key: "⌃⌥⇧⌘", or "Ctrl+Alt+Shift+Super+".
    std::string modifiers(uint32_t mask) const;
    // A key without its modifiers: "↩", or "Enter".
    std::string keyName(uint32_t keyCode) const;
    // "⌃⌥G", or "Ctrl+Alt+G".
    std::string combo(const KeyCombo& combo) const;
    // Combinations in a list joined by ", ": digits that run on under the same modifiers
    // read as one range ("Ctrl+Alt+1–9"); two in a row stay two.
    std::string comboList(const std::vector<KeyCombo>& combos) const;

    // A drag key in running text ("⌥", or "Alt") and in a list of choices ("⌥ Option", or "Alt").
    std::string key(DragKey key) const;
    std::string keyLabel(DragKey key) const;
    // The key that widens a snap to a span while `key` is the drag key.
    std::string spanKey(DragKey key) const;
    // The ring's trigger in a list of choices ("Right ⌥ Option") and in running text ("right ⌥").
    std::string triggerLabel(RadialTrigger trigger) const;
    std::string triggerName(RadialTrigger trigger) const;
    // Whether the session's keyboard reports the trigger: a PC keyboard keeps Fn to itself.
    bool reportsTrigger(RadialTrigger trigger) const { return !(x11_ && trigger == RadialTrigger::fn); }

    // A fixed text with keys written the simulated desktop's way ("⌃⌥G", "⇧-click", "⎋
    // cancels"), with the keys as this session names them ("Ctrl+Alt+G", "Shift-click", "Esc
    // cancels").
    std::string keysIn(const std::string& text) const;

    // The unit of screen lengths: "pt", or "px".
    std::string sizeUnit() const { return x11_ ? "px" : "pt"; }
    // What an app shape suits, with examples the user can know.
    std::string shapeBlurb(AppShape shape) const;
    // Whether windows are reached through an access permission the user grants.
    bool hasAccessPermission() const { return !x11_; }
    // Whether the session has Spaces a window can be carried to; an X session has none.
    bool hasSpaces() const { return !x11_; }

private:
    bool x11_;
};

} // namespace qb
