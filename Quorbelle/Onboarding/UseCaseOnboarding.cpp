#include "Quorbelle/Onboarding/UseCaseOnboarding.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Quorbelle/Settings.h"
#include "Quorbelle/Settings/AppIcon.h"

#include <algorithm>
#include <cctype>

namespace qb {

UseCaseOnboarding::UseCaseOnboarding(AppModel& model)
    : model_(model), self_(std::make_shared<UseCaseOnboarding*>(this)) {}

UseCaseOnboarding::~UseCaseOnboarding() = default;

std::vector<UseCase> UseCaseOnboarding::storedPicks(UserDefaults& defaults) {
    std::vector<UseCase> picks;
    auto stored = defaults.object(kUseCasesKey);
    const auto* array = stored ? std::get_if<DefaultsArray>(&stored->v) : nullptr;
    if (!array) return picks;
    for (const auto& value : *array) {
        auto text = value.asString();
        if (!text) continue;
        if (auto useCase = UseCases::fromRawValue(*text)) picks.push_back(*useCase);
    }
    return picks;
}

void UseCaseOnboarding::show(bool firstRun) {
    auto host = model_.services().windows;
    if (!host) return;
    if (window_) window_->close();

    const auto spec = AppWindowSpec::fixed(kTitle, kContentSize);
    std::weak_ptr<UseCaseOnboarding*> owner = self_;
    auto view = std::make_shared<UseCaseView>(
        model_, firstRun,
        [owner] {
            if (auto o = owner.lock()) (*o)->close();
        },
        storedPicks(*model_.services().defaults));
    // The previous window goes with its view once the new one takes its place.
    window_ = host->makeWindow(spec, view);
    view_ = std::move(view);
    window_->center();
    host->activateApplication();
    window_->makeKeyAndOrderFront();
}

void UseCaseOnboarding::close() {
    model_.services().defaults->set(setting::kDidOnboardUseCase, true);
    if (window_) window_->close();
}

bool UseCaseOnboarding::isInstalled(const std::string& bundleID) const {
    auto& applications = model_.services().applications;
    return applications && applications->isInstalled(bundleID);
}

std::optional<std::string> UseCaseOnboarding::standInFor(const AppKind& kind,
                                                         const std::vector<OfferedApplication>& offered) {
    auto lower = [](std::string text) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const auto& id : kind.ids)
        for (const auto& app : offered)
            if (lower(app.bundleID) == lower(id)) return app.bundleID;
    for (const auto& category : kind.categories)
        for (const auto& app : offered)
            if (std::find(app.categories.begin(), app.categories.end(), category) != app.categories.end())
                return app.bundleID;
    return std::nullopt;
}

std::optional<std::string> UseCaseOnboarding::standIn(const AppKind& kind) const {
    auto& applications = model_.services().applications;
    if (!applications) return std::nullopt;
    return standInFor(kind, applications->offeredApplications());
}

OnboardingPlan UseCaseOnboarding::plan(const std::vector<UseCase>& picks, const std::vector<Display>& displays) const {
    // The desktop's applications are read once for the whole plan.
    std::vector<OfferedApplication> offered;
    if (auto& applications = model_.services().applications) offered = applications->offeredApplications();
    return OnboardingPlan::make(
        picks, displays, [this](const std::string& id) { return isInstalled(id); },
        [this](const std::string& id) { return currentShape(id); },
        [&offered](const AppKind& kind) { return standInFor(kind, offered); });
}

std::optional<AppShape> UseCaseOnboarding::currentShape(const std::string& bundleID) const {
    return model_.shapes().shape(bundleID);
}

std::string UseCaseOnboarding::applicationName(const std::string& bundleID) const {
    auto& applications = model_.services().applications;
    return shownName(applications ? applicationDisplayName(*applications, bundleID) : std::nullopt, bundleID);
}

std::string UseCaseOnboarding::shownName(const std::optional<std::string>& displayName, const std::string& bundleID) {
    if (!displayName) return bundleID;
    std::string name = *displayName;
    static const std::string suffix = ".app";
    for (size_t at = name.find(suffix); at != std::string::npos; at = name.find(suffix, at)) name.erase(at, suffix.size());
    return name;
}

std::string UseCaseOnboarding::resultText(const std::vector<UseCase>& picks, int createdProjects,
                                          const std::vector<UseCase>& withoutProject) {
    std::string text = "Set up for ";
    for (size_t i = 0; i < picks.size(); ++i) text += (i ? ", " : "") + std::string(UseCases::title(picks[i]));
    if (createdProjects >= 1) {
        text += " · " + std::to_string(createdProjects) + " starter project";
        if (createdProjects != 1) text += "s";
    }
    if (!withoutProject.empty()) {
        if (withoutProject.size() == picks.size()) {
            text += std::string(" · no starter project") + kNotEnoughApps;
        } else {
            text += " · none for ";
            for (size_t i = 0; i < withoutProject.size(); ++i)
                text += (i ? ", " : "") + std::string(UseCases::title(withoutProject[i]));
            text += kNotEnoughApps;
        }
    }
    return text;
}

ProjectItem UseCaseOnboarding::starterItem(int index, const std::string& bundleID, const GridSpec& grid,
                                           const Display& display) const {
    // A grid without zones (a stored grid with no columns or rows) has no zone to offer:
    // the item then names only the monitor, as a project's default placement does.
    Placement placement;
    placement.monitorID = display.monitorID;
    const auto zones = grid.zones();
    if (!zones.empty()) {
        const long n = long(zones.size());
        const Zone& zone = zones[size_t(((long(index) % n) + n) % n)];
        placement = Placement::inZone(grid, zone.cells, zone.name, display.monitorID);
    }
    return ProjectItem::make(*model_.services().uuids, ProjectItem::Kind::app, bundleID, applicationName(bundleID),
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::move(placement));
}

void UseCaseOnboarding::apply(const OnboardingPlan& plan, const std::vector<UseCase>& picks, bool setGrids) {
    // 1. The picks, in pick order.
    DefaultsArray stored;
    for (UseCase useCase : picks) stored.emplace_back(std::string(UseCases::rawValue(useCase)));
    model_.services().defaults->set(kUseCasesKey, DefaultsValue(std::move(stored)));

    // 2. A grid for each planned display, shown briefly on it.
    const std::vector<Display> displays = model_.displays.get();
    if (setGrids && !plan.grids.empty()) {
        for (const Display& display : displays) {
            auto planned = plan.grids.find(display.monitorID);
            if (planned == plan.grids.end()) continue;
            model_.grids().assign(planned->second, display.monitorID);
            model_.changed.notify();
            model_.overlay().flash(ZoneOverlay::Content::of(model_.grids().grid(display)), display,
                                   ZoneOverlay::kFlashSeconds);
        }
    }

    // 3. Shapes.
    for (const auto& [bundleID, shape] : plan.shapes) {
        model_.shapes().setShape(shape, bundleID);
        model_.changed.notify();
    }

    // 4. Starter projects need a display to place their windows on.
    if (displays.empty()) return;

    // 5. The largest display by its full frame; the first listed wins a tie.
    const Display* largest = &displays.front();
    for (const Display& display : displays)
        if (display.frame.width() * display.frame.height() > largest->frame.width() * largest->frame.height())
            largest = &display;
    const GridSpec grid = model_.grids().grid(*largest);

    // 6. Starter projects whose name is free.
    int created = 0;
    for (const auto& starter : plan.projects) {
        const auto& existing = model_.projects().projects();
        bool taken = false;
        for (const Project& project : existing) taken |= project.name == starter.name;
        if (taken) continue;
        std::vector<ProjectItem> items;
        for (size_t k = 0; k < starter.bundleIDs.size(); ++k)
            items.push_back(starterItem(int(k), starter.bundleIDs[k], grid, *largest));
        model_.projects().upsert(Project::make(*model_.services().uuids, starter.name, std::move(items)));
        model_.registerHotkeys();
        model_.changed.notify();
        ++created;
    }

    // 7.
    // Picks the plan has no starter project for: too few of their applications are installed.
    std::vector<UseCase> withoutProject;
    for (UseCase pick : picks) {
        const std::string name = std::string(UseCases::title(pick)) + " (starter)";
        if (std::none_of(plan.projects.begin(), plan.projects.end(),
                         [&](const OnboardingPlan::StarterProject& p) { return p.name == name; }))
            withoutProject.push_back(pick);
    }
    model_.lastResult = resultText(picks, created, withoutProject);
}

} // namespace qb
