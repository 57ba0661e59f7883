#pragma once
// The bridge between the window restorer and the monitor setups: the restorer asks it for
// the connect policy and the saved layout of a setup, and tells it of every setup that
// connected; it logs the connection, asks the user through a small floating prompt when the
// setup's policy says so, and opens the setup's project a little later. It also serves the
// "setuptest" diagnostic. Everything runs on the main loop.
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Platform/Types.h"
#include "Quorbelle/Published.h"
#include "WindowCore/MonitorSetups.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace qb {

class AppModel;

// What the prompt shows and what its buttons do; the prompt's view observes it.
class SetupPromptState {
public:
    ChangeNotifier changed;
    Published<std::string> title{"", &changed};
    // The connected setup has a saved layout: "Saved Layout" is offered.
    Published<bool> hasLayout{false, &changed};
    // The widest the prompt may be, in its points: its display's visible width less a margin.
    Published<double> maxWidth{std::numeric_limits<double>::infinity(), &changed};
    // Screen units per point of the prompt's layout: the scale of the program's interface on
    // the display it shows on.
    Published<double> scale{1, &changed};
    // The three answers; replaced on every show.
    std::function<void()> apply = [] {};
    std::function<void()> restore = [] {};
    std::function<void()> ignore = [] {};
};

class SetupsController {
public:
    // A connected setup's project opens this long after the connection.
    static constexpr double kProjectDelay = 5.5;
    // An unanswered prompt goes away after this long; the diagnostic's sooner.
    static constexpr double kHideDelay = 15;
    static constexpr double kTestHideDelay = 3;
    static constexpr double kFadeIn = 0.15;
    // The prompt: centred at the top of the primary display's visible frame, this far below
    // it; 520 × 96 unless its texts need more room.
    static constexpr double kTopGap = 16;

    explicit SetupsController(AppModel& model);
    ~SetupsController();
    SetupsController(const SetupsController&) = delete;
    SetupsController& operator=(const SetupsController&) = delete;

    // Installs the three hooks on the model's restorer; each holds this controller weakly.
    void start();

    // A settled display change connected the setup of the key; the policy is what the
    // connect-policy hook answered, the date when the restorer froze its snapshots.
    void handleConnect(const std::string& key, ConnectPolicy policy, std::optional<Date> date);
    void showPrompt(const std::string& key, const std::string& displayName, bool hasLayout, std::optional<Date> date);

    // The prompt's answers.
    void applySaved(const std::string& key);
    void restoreLast(std::optional<Date> date);
    void hide();

    // The "setuptest" diagnostic: every known setup in the log, and the prompt for 3 s.
    void runTest();

    SetupPromptState& prompt() { return prompt_; }
    // The prompt's panel: made at the first show, then kept.
    const std::shared_ptr<Panel>& panel() const { return panel_; }
    // The pending hide of the prompt: cancelled by each show and each hide, never cleared.
    const CancellableHandle& hideTask() const { return hideTask_; }
    // The prompt's panel: level 25, never activating this program, on every desktop,
    // transient, beside full-screen applications; clear, without a shadow.
    static PanelSpec panelSpec();
    // Where the prompt goes, in screen coordinates.
    Rect promptFrame() const;
    // The visible frame the prompt shows in.
    Rect promptArea() const;
    // The widest the prompt may be in that area (a margin on either side).
    static double maxPromptWidth(const Rect& area);

private:
    AppModel& model_;
    // The state outlives the panel, whose content shows it.
    SetupPromptState prompt_;
    std::shared_ptr<Panel> panel_;
    CancellableHandle hideTask_;
    std::shared_ptr<SetupsController*> self_ = std::make_shared<SetupsController*>(this);
};

} // namespace qb
