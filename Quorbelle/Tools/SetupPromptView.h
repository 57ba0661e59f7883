#pragma once
// The setup prompt's content: shows the prompt state (title, whether "Saved Layout" is
// offered) in the prompt's layout and turns a click on a button into that answer. The
// panel redraws it whenever the state changes.
#include "Platform/PanelHost.h"
#include "Quorbelle/Tools/SetupPromptLayout.h"
#include "Quorbelle/Tools/SetupsController.h"

#include <optional>

namespace qb {

class SetupPromptView : public PanelContent {
public:
    explicit SetupPromptView(SetupPromptState& state);

    const SetupPromptState& state() const { return state_; }
    // The parts at their places for the state as it is now.
    SetupPromptLayout layout() const;
    // The button being pressed, while the mouse is down on it.
    std::optional<SetupPromptLayout::Answer> pressed() const { return pressed_; }

    // A click is a press and a release on the same button (points of the panel, which shows
    // the layout at the state's scale).
    void mouseDown(Point at) override;
    void mouseUp(Point at) override;

    // Text widths of the prompt's font, for the layout: the drawing side's own measure once
    // it has set one, else about 0.6 em a character (0.65 em bold).
    static double textWidth(const std::string& text, double size, bool bold);
    static void setTextWidth(SetupPromptLayout::TextWidth measure);

private:
    SetupPromptState& state_;
    SubscriptionToken changes_;
    std::optional<SetupPromptLayout::Answer> pressed_;
};

} // namespace qb
