#include "Quorbelle/Settings/ProjectsPane.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/ShownName.h"

namespace qb {

std::vector<ProjectsPane::Row> ProjectsPane::rows() const {
    std::vector<Row> out;
    for (const auto& p : model_.projects().projects()) out.push_back({p.id, shownName(p.name), caption(p, model_.words())});
    return out;
}

std::string ProjectsPane::caption(const Project& project, const PlatformWords& words) {
    const size_t count = project.items.size();
    std::string text = std::to_string(count) + (count == 1 ? " item" : " items");
    if (project.hasHotKey()) text += " · " + words.combo(KeyCombo{*project.keyCode, *project.modifiers});
    return text;
}

void ProjectsPane::select(std::optional<UUID> id) {
    if (id == selection_) return;
    selection_ = std::move(id);
    changed.notify();
}

std::optional<Project> ProjectsPane::selectedProject() const {
    if (!selection_) return std::nullopt;
    return model_.projects().project(*selection_);
}

std::optional<ProjectDetail> ProjectsPane::detail() {
    auto project = selectedProject();
    if (!project) return std::nullopt;
    return ProjectDetail(std::move(*project), model_, [this](bool on) { setAddingURL(on); });
}

void ProjectsPane::setAddingURL(bool on) {
    if (on == addingURL_) return;
    addingURL_ = on;
    changed.notify();
}

void ProjectsPane::newProject() {
    auto& store = model_.projects();
    Project project = Project::make(*model_.services().uuids, store.uniqueName(kNewName), {});
    store.upsert(project);
    model_.registerHotkeys();
    model_.changed.notify();
    select(project.id);
}

void ProjectsPane::deleteProject() {
    if (!selection_) return;
    model_.projects().remove(*selection_);
    model_.registerHotkeys();
    model_.changed.notify();
    select(std::nullopt);
}

void ProjectsPane::capture() {
    model_.captureProject();
    const auto& list = model_.projects().projects();
    select(list.empty() ? std::nullopt : std::optional<UUID>(list.back().id));
}

void ProjectsPane::selectFirst() {
    if (selection_) return;
    const auto& list = model_.projects().projects();
    if (!list.empty()) select(list.front().id);
}

} // namespace qb
