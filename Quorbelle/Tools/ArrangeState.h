#pragma once
// The arrange panel's model: the suggestion cards, which one is selected, and what the
// miniatures show. The arrange controller fills it; the panel's painter draws it. The
// pointer's hovers and clicks over the panel reach the cards through the two callbacks.
// Changes of the published fields redraw the panel.
#include "Platform/ApplicationLocator.h"
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Platform/UIPreferences.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/Spring.h"
#include "Quorbelle/Published.h"
#include "WindowCore/LayoutSuggester.h"

#include <functional>
#include <string>
#include <vector>

namespace qb {

class ArrangeState : public PanelContent, public std::enable_shared_from_this<ArrangeState> {
public:
    using Suggestion = LayoutSuggester::Suggestion;

    // A change of the selected card springs over to the new one, unless Reduce Motion is on.
    static constexpr Spring kSelectionSpring{0.25, 0.7};
    static constexpr double kFrameInterval = 1.0 / 60;

    // Without a run loop the selection changes at once; without a highlight look the selected
    // card's edge takes the default look.
    explicit ArrangeState(std::shared_ptr<RunLoop> runLoop = nullptr, std::shared_ptr<UIPreferences> preferences = nullptr,
                          const HighlightSettings* highlight = nullptr);
    ~ArrangeState() override;

    ChangeNotifier changed;

    Published<std::vector<Suggestion>> suggestions{{}, &changed};
    // The selected card: a suggestion's position, or −1 for "Keep as is".
    Published<int> selected{0, &changed};
    Published<std::string> title{{}, &changed};
    // The keys the panel answers to, as the session names them.
    static constexpr const char* kHint = "1–3 or ← → · ↩ apply · ⎋ cancel";
    std::string hint = kHint;
    // The screen's width ÷ height, for the miniatures.
    Published<double> aspect{16.0 / 9.0, &changed};
    Published<double> scale{1, &changed};
    // The number of windows taken into account.
    Published<int> total{0, &changed};
    // More windows stand on the screen than were taken into account (the collection's limit).
    Published<bool> beyondLimit{false, &changed};

    // Per window index: the application's icon as the platform describes it (the painter
    // turns it into pixels; none when the application cannot be found), and its name.
    std::vector<std::optional<IconReference>> icons;
    std::vector<std::string> names;
    // A card was clicked; the pointer entered a card.
    std::function<void(int)> onPick = [](int) {};
    std::function<void(int)> onHover = [](int) {};

    // The look of lit edges (the selected card's), the program's one.
    const HighlightSettings* highlight() const { return highlight_; }

    // How far the selection has come to the selected card: 0 right after a change, 1 once the
    // spring has settled (a little past 1 on the way, as springs overshoot).
    double selectionProgress() const;
    // The card selected before the latest change, while the spring runs.
    std::optional<int> previousSelected() const;

    // ---- The pointer, in panel coordinates ----
    // Entering a card hovers it once; moving within it or off it calls nothing.
    void mouseMoved(std::optional<Point> at) override;
    void mouseDown(Point at) override;
    // A click picks the card it began and ended on.
    void mouseUp(Point at) override;

private:
    std::optional<int> cardAt(Point at) const;
    void selectionChanged(int now);
    void tick();

    struct Motion {
        int from = 0;
        double start = 0;
    };
    std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<UIPreferences> preferences_;
    const HighlightSettings* highlight_;
    int lastSelected_ = 0;
    std::optional<Motion> motion_;
    CancellableHandle ticker_;
    SubscriptionToken selection_;

    std::optional<int> hovered_;
    std::optional<int> pressed_;
    SubscriptionToken redraw_;
};

// "All N windows", or "N front windows · K stay behind" ("… · the rest stay behind" when
// more windows stand than were counted); " · learned" when learned corrections shaped the
// suggestion.
std::string suggestionSubtitle(const LayoutSuggester::Suggestion& suggestion, const ArrangeState& state);

} // namespace qb
