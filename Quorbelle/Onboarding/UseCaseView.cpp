#include "Quorbelle/Onboarding/UseCaseView.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Onboarding/UseCaseOnboarding.h"
#include "WindowCore/BuiltinGrids.h"

#include <algorithm>

namespace qb {

const std::vector<UseCaseView::Section>& UseCaseView::sections() {
    static const std::vector<Section> all = {
        {"Grids", "square.grid.3x2"},
        {"App shapes", "rectangle.3.group"},
        {"Starter projects", "square.stack.3d.up"},
    };
    return all;
}

UseCaseView::UseCaseView(AppModel& model, bool firstRun, std::function<void()> close, std::vector<UseCase> picks)
    : model_(model), firstRun_(firstRun), close_(std::move(close)), picks_(std::move(picks)) {}

std::optional<size_t> UseCaseView::tileAfter(size_t index, size_t count, Arrow arrow) {
    if (index >= count) return std::nullopt;
    const size_t column = index % kTileColumns;
    switch (arrow) {
    case Arrow::left:
        if (column == 0) return std::nullopt;
        return index - 1;
    case Arrow::right:
        if (column + 1 == kTileColumns || index + 1 >= count) return std::nullopt;
        return index + 1;
    case Arrow::up:
        if (index < kTileColumns) return std::nullopt;
        return index - kTileColumns;
    case Arrow::down: {
        const size_t rowStart = index - column + kTileColumns;
        if (rowStart >= count) return std::nullopt;
        return std::min(index + kTileColumns, count - 1);
    }
    }
    return std::nullopt;
}

std::string UseCaseView::question() const { return model_.services().x11Session ? kQuestionX11 : kQuestion; }

std::vector<UseCaseView::Tile> UseCaseView::tiles() const {
    std::vector<Tile> tiles;
    for (UseCase useCase : UseCases::allCases()) {
        Tile tile{useCase, UseCases::title(useCase), UseCases::symbol(useCase), std::nullopt};
        auto at = std::find(picks_.begin(), picks_.end(), useCase);
        if (at != picks_.end()) tile.badge = int(at - picks_.begin()) + 1;
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

void UseCaseView::toggle(UseCase useCase) {
    auto at = std::find(picks_.begin(), picks_.end(), useCase);
    if (at == picks_.end()) picks_.push_back(useCase);
    else picks_.erase(at);
}

std::string UseCaseView::dismissTitle() const { return firstRun_ ? "Skip" : "Cancel"; }

void UseCaseView::dismiss() {
    if (close_) close_();
}

void UseCaseView::pressContinue() {
    if (canContinue()) step_ = 2;
}

OnboardingPlan UseCaseView::plan() const {
    return model_.useCaseSetup().plan(picks_, model_.displays.get());
}

UseCaseView::Review UseCaseView::review() const {
    Review r;
    UseCaseOnboarding& owner = model_.useCaseSetup();
    const std::vector<Display> displays = model_.displays.get();
    r.plan = plan();

    for (const Display& display : displays) {
        auto planned = r.plan.grids.find(display.monitorID);
        if (planned == r.plan.grids.end()) continue;
        std::optional<GridSpec> grid;
        for (const GridSpec& offered : model_.grids().grids(display))
            if (offered.id == planned->second) {
                grid = offered;
                break;
            }
        if (!grid) grid = GridTemplates::grid(planned->second);
        if (!grid) continue;
        GridRow row;
        row.monitorID = display.monitorID;
        row.monitorName = model_.monitorName(display);
        row.gridName = grid->name;
        row.already = model_.grids().grid(display).id == grid->id;
        row.opacity = setGrids_ ? 1.0 : kDimmedOpacity;
        r.grids.push_back(std::move(row));
    }

    // The plan's map is ordered by bundle identifier already: plain byte comparison.
    for (const auto& [bundleID, shape] : r.plan.shapes)
        r.shapes.push_back({bundleID, owner.applicationName(bundleID), AppShapes::title(shape)});
    if (r.plan.shapes.empty()) r.noShapes = kNoShapes;

    const auto& existing = model_.projects().projects();
    for (const auto& starter : r.plan.projects) {
        ProjectRow row;
        row.name = starter.name;
        for (const auto& id : starter.bundleIDs) row.apps.push_back({id, owner.applicationName(id)});
        row.exists = std::any_of(existing.begin(), existing.end(),
                                 [&](const Project& p) { return p.name == starter.name; });
        r.projects.push_back(std::move(row));
    }
    if (r.plan.projects.empty()) r.noProjects = kNoProjects;
    return r;
}

void UseCaseView::pressApply() {
    model_.useCaseSetup().apply(plan(), picks_, setGrids_);
    if (close_) close_();
}

void UseCaseView::pressReturn() {
    if (step_ == 1) pressContinue();
    else pressApply();
}

SubscriptionToken UseCaseView::observe(std::function<void()> handler) const {
    return model_.changed.subscribe(std::move(handler));
}

std::shared_ptr<ApplicationLocator> UseCaseView::applications() const { return model_.services().applications; }

} // namespace qb
