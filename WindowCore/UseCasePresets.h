#pragma once
// Use-case presets: what the first-run set-up offers for each use of the Mac (grids per
// kind of monitor, application shapes, starter projects), and the plan that joins the
// user's picks with the connected displays and the installed applications.
#include "WindowCore/AppShape.h"
#include "WindowCore/Display.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb {

enum class UseCase { design, video, threeD, coding, writing, teaching, streaming, admin };

namespace UseCases {
// The eight use cases in declaration order (the order of the set-up window's tiles).
const std::vector<UseCase>& allCases();
// The stored string value, equal to the case name; also the use case's identifier.
const char* rawValue(UseCase useCase);
// Exactly the eight string values, case-sensitive.
std::optional<UseCase> fromRawValue(const std::string& text);
const char* title(UseCase useCase);
// The name of the system symbol image shown on its tile.
const char* symbol(UseCase useCase);
} // namespace UseCases

enum class MonitorKind { ultrawide, large, laptop, portrait };

namespace MonitorKinds {
const char* rawValue(MonitorKind kind);
// Built-in panels are laptops; otherwise by the full frame's width ÷ height (the width
// alone when the height is 1 point or less): 2.2 or more ultrawide, below 1 portrait.
MonitorKind classify(const Display& display);
} // namespace MonitorKinds

struct UseCasePreset {
    std::map<MonitorKind, std::string> grids;         // built-in grid identifier per monitor kind
    std::map<std::string, AppShape> shapes;            // bundle identifier → shape
    std::vector<std::vector<std::string>> project;     // groups of alternatives, most preferred first

    static const UseCasePreset& preset(UseCase useCase);
};

struct OnboardingPlan {
    struct StarterProject {
        std::string name;
        std::vector<std::string> bundleIDs;
        bool operator==(const StarterProject&) const = default;
    };

    std::map<std::string, std::string> grids;  // monitor identifier → built-in grid identifier
    std::map<std::string, AppShape> shapes;
    std::vector<StarterProject> projects;      // in pick order

    bool operator==(const OnboardingPlan&) const = default;

    // Pure: changes nothing. The callbacks are called synchronously.
    static OnboardingPlan make(const std::vector<UseCase>& picks, const std::vector<Display>& displays,
                               const std::function<bool(const std::string&)>& isInstalled,
                               const std::function<std::optional<AppShape>(const std::string&)>& currentShape);
};

} // namespace qb
