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

// What a group of a preset stands for, as a desktop that names its applications by desktop
// entries knows it: where none of the group's applications is installed (they are another
// system's), the desktop's own entry of that kind takes the group's place.
struct AppKind {
    std::vector<std::string> ids;         // common entry identifiers of the kind, most preferred first
    std::vector<std::string> categories;  // desktop-entry Categories of the kind, most telling first
    std::optional<AppShape> shape;        // the preset's shape for an application of the kind
    bool operator==(const AppKind&) const = default;
};

struct UseCasePreset {
    std::map<MonitorKind, std::string> grids;         // built-in grid identifier per monitor kind
    std::map<std::string, AppShape> shapes;            // bundle identifier → shape
    std::vector<std::vector<std::string>> project;     // groups of alternatives, most preferred first
    std::vector<AppKind> kinds;                        // what each group of `project` stands for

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

    // The installed application of a kind, when the desktop knows one.
    using StandIn = std::function<std::optional<std::string>(const AppKind&)>;

    // Pure: changes nothing. The callbacks are called synchronously. With `standIn`, a group
    // none of whose applications is installed takes the desktop's own application of its
    // kind, which also gets the kind's shape.
    static OnboardingPlan make(const std::vector<UseCase>& picks, const std::vector<Display>& displays,
                               const std::function<bool(const std::string&)>& isInstalled,
                               const std::function<std::optional<AppShape>(const std::string&)>& currentShape,
                               const StandIn& standIn = nullptr);
};

} // namespace qb
