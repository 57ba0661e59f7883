#pragma once
// The use-case set-up window's owner: builds a new window on every show (closing the one
// before), and applies the reviewed plan to the stores: the picks, a grid for each
// monitor, application shapes, and starter projects on the largest monitor.
#include "Platform/AppWindows.h"
#include "Platform/ApplicationLocator.h"
#include "Platform/UserDefaults.h"
#include "WindowCore/AppShape.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/Projects.h"
#include "WindowCore/UseCasePresets.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;
class UseCaseView;

class UseCaseOnboarding {
public:
    static constexpr const char* kTitle = "Set Up Quorbelle";
    static constexpr Size kContentSize{760, 600};
    static constexpr const char* kUseCasesKey = "useCases";

    explicit UseCaseOnboarding(AppModel& model);
    ~UseCaseOnboarding();

    // firstRun: the program opened the window by itself (not a visit from the settings).
    void show(bool firstRun);
    // Marks the set-up as seen and closes the window ("Skip", "Cancel", "Apply").
    void close();

    // Whether an application with the bundle identifier is installed.
    bool isInstalled(const std::string& bundleID) const;
    // The shape the shape store gives the application now.
    std::optional<AppShape> currentShape(const std::string& bundleID) const;
    // The installed application the desktop offers for a kind of a preset's group (see
    // `standInFor`), for groups whose own applications are another system's.
    std::optional<std::string> standIn(const AppKind& kind) const;
    // The plan for the picks on the displays, as the review shows it and "Apply" applies it.
    OnboardingPlan plan(const std::vector<UseCase>& picks, const std::vector<Display>& displays) const;
    // The application's display name without ".app", else the bundle identifier.
    std::string applicationName(const std::string& bundleID) const;

    void apply(const OnboardingPlan& plan, const std::vector<UseCase>& picks, bool setGrids);
    // One application of a starter project: the zone at the position (wrapping round) of
    // the grid on the display.
    ProjectItem starterItem(int index, const std::string& bundleID, const GridSpec& grid, const Display& display) const;

    // Of the offered applications, the first of the kind's common identifiers (in its order,
    // any case), else the first offered one in a category of the kind (categories in its order).
    static std::optional<std::string> standInFor(const AppKind& kind, const std::vector<OfferedApplication>& offered);
    // The name shown for an application: its display name with every ".app" taken out, or
    // the bundle identifier when the application cannot be found.
    static std::string shownName(const std::optional<std::string>& displayName, const std::string& bundleID);
    // The stored picks, in order; texts naming no use case are skipped.
    static std::vector<UseCase> storedPicks(UserDefaults& defaults);
    // "Set up for Design, Coding · 2 starter projects". Picks the plan gave no starter project
    // (`withoutProject`) are told why: "… · no starter project: not enough matching apps
    // installed" when none has one, else "… · none for Admin & email: not enough …".
    static constexpr const char* kNotEnoughApps = ": not enough matching apps installed";
    static std::string resultText(const std::vector<UseCase>& picks, int createdProjects,
                                  const std::vector<UseCase>& withoutProject = {});

    // The current window and its view; none before the first show.
    const std::shared_ptr<AppWindow>& window() const { return window_; }
    const std::shared_ptr<UseCaseView>& view() const { return view_; }

private:
    AppModel& model_;
    std::shared_ptr<AppWindow> window_;
    std::shared_ptr<UseCaseView> view_;
    // The view's close action holds the owner through this.
    std::shared_ptr<UseCaseOnboarding*> self_;
};

} // namespace qb
