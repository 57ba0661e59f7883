#pragma once
// The content of the use-case set-up window, in two steps: the user picks kinds of work
// from eight tiles (the order of picking matters: the first pick decides the grids), then
// reviews what will change before applying it. Everything shown is worked out here anew on
// every call, from the picks and the model as they are now; the widgets only draw it.
#include "Platform/AppWindows.h"
#include "Platform/ApplicationLocator.h"
#include "Platform/Subscription.h"
#include "WindowCore/UseCasePresets.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class UseCaseView : public AppWindowContent {
public:
    static constexpr const char* kQuestion = "What do you mainly use this Mac for?";
    static constexpr const char* kQuestionX11 = "What do you mainly use this computer for?";
    static constexpr const char* kExplanation =
        "Pick as many as you like. Quorbelle sets up grids for your monitors, app shapes and starter projects to "
        "match. The first one you pick decides the grids.";
    static constexpr const char* kContinue = "Continue";
    static constexpr const char* kReviewTitle = "Here’s what will be set up";
    static constexpr const char* kGridsSwitch = "Change the grids of my monitors";
    static constexpr const char* kBack = "Back";
    static constexpr const char* kLaterNote = "You can change all of this later in Settings.";
    static constexpr const char* kApply = "Apply";
    static constexpr const char* kAlready = "(already)";
    static constexpr const char* kExists = "(exists, kept)";
    static constexpr const char* kNoShapes = "Nothing to change.";
    static constexpr const char* kNoProjects = "Not enough matching apps installed for a starter project.";
    static constexpr const char* kArrowSymbol = "arrow.right";
    // Grid rows while the grids switch is off.
    static constexpr double kDimmedOpacity = 0.4;

    // The tiles stand in rows of this many, in their order.
    static constexpr size_t kTileColumns = 4;
    enum class Arrow { left, right, up, down };
    // The tile an arrow key moves to from a tile, in the grid as drawn (left and right as the
    // reading direction has them); none at the grid's edge. Down onto a shorter last row
    // lands on its last tile.
    static std::optional<size_t> tileAfter(size_t index, size_t count, Arrow arrow);

    struct Tile {
        UseCase useCase;
        std::string title;
        std::string symbol;
        std::optional<int> badge;  // 1-based place among the picks; none when not picked
        bool operator==(const Tile&) const = default;
    };
    struct Section {
        std::string title;
        std::string symbol;
        bool operator==(const Section&) const = default;
    };
    struct GridRow {
        std::string monitorID;
        std::string monitorName;
        std::string gridName;
        bool already = false;  // the display uses this grid now
        double opacity = 1;
        bool operator==(const GridRow&) const = default;
    };
    struct ShapeRow {
        std::string bundleID;
        std::string appName;
        std::string shapeName;
        bool operator==(const ShapeRow&) const = default;
    };
    struct App {
        std::string bundleID;
        std::string name;  // also the icon's tool tip
        bool operator==(const App&) const = default;
    };
    struct ProjectRow {
        std::string name;
        std::vector<App> apps;
        bool exists = false;  // a project of that name is kept as it is
        bool operator==(const ProjectRow&) const = default;
    };
    struct Review {
        OnboardingPlan plan;
        std::vector<GridRow> grids;
        std::vector<ShapeRow> shapes;        // by bundle identifier
        std::optional<std::string> noShapes; // shown instead of shape rows
        std::vector<ProjectRow> projects;
        std::optional<std::string> noProjects;
    };

    // The three sections of the review, in order.
    static const std::vector<Section>& sections();

    UseCaseView(AppModel& model, bool firstRun, std::function<void()> close, std::vector<UseCase> picks);

    // The question over the tiles: it names the computer the way the system in use does.
    std::string question() const;

    bool firstRun() const { return firstRun_; }
    const std::vector<UseCase>& picks() const { return picks_; }
    int step() const { return step_; }
    bool setGrids() const { return setGrids_; }

    // ---- Step 1
    std::vector<Tile> tiles() const;
    // Picks a use case at the end, or drops it; later picks move up.
    void toggle(UseCase useCase);
    // "Skip" when the program opened the window by itself, else "Cancel".
    std::string dismissTitle() const;
    void dismiss();
    bool canContinue() const { return !picks_.empty(); }
    void pressContinue();

    // ---- Step 2
    // The plan for the picks and the displays as they are now.
    OnboardingPlan plan() const;
    Review review() const;
    void setSetGrids(bool on) { setGrids_ = on; }
    void back() { step_ = 1; }
    // Applies the plan as the review shows it now, then closes the window.
    void pressApply();

    // Return: the step's default button.
    void pressReturn();
    // Runs the handler after every change the model publishes.
    SubscriptionToken observe(std::function<void()> handler) const;
    // The installed applications, for the rows' icons.
    std::shared_ptr<ApplicationLocator> applications() const;

private:
    AppModel& model_;
    bool firstRun_;
    std::function<void()> close_;
    std::vector<UseCase> picks_;
    int step_ = 1;
    bool setGrids_ = true;
};

} // namespace qb
