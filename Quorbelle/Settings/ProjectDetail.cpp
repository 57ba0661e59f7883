#include "Quorbelle/Settings/ProjectDetail.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Projects/ProjectRunner.h"
#include "Quorbelle/Settings/AddURLSheet.h"
#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"
#include "WindowCore/ShownName.h"

#include <filesystem>

namespace qb {

ProjectDetail::ProjectDetail(Project project, AppModel& model, std::function<void(bool)> setAddingURL)
    : project_(std::move(project)), model_(model), setAddingURL_(std::move(setAddingURL)) {}

std::optional<KeyCombo> ProjectDetail::combo() const {
    if (!project_.hasHotKey()) return std::nullopt;
    return KeyCombo{*project_.keyCode, *project_.modifiers};
}

std::vector<ItemRow> ProjectDetail::rows() const {
    std::vector<ItemRow> out;
    for (const auto& item : project_.items) out.emplace_back(item, project_, model_);
    return out;
}

std::vector<RunningApplication> ProjectDetail::runningApps() const {
    // Only what the desktop's own launcher would offer: no helper that stays out of it.
    auto apps = model_.runningApps();
    auto& locator = *model_.services().applications;
    std::erase_if(apps, [&](const RunningApplication& app) { return !locator.isOfferedByLauncher(*app.bundleIdentifier); });
    return apps;
}

void ProjectDetail::rename(const std::string& name) {
    Project copy = project_;
    copy.name = name;
    storeProject(model_, copy);
}

void ProjectDetail::setShortcut(std::optional<KeyCombo> combo) {
    Project copy = project_;
    copy.keyCode = combo ? std::optional<uint32_t>(combo->keyCode) : std::nullopt;
    copy.modifiers = combo ? std::optional<uint32_t>(combo->modifiers) : std::nullopt;
    storeProject(model_, copy);
}

void ProjectDetail::openNow() { model_.projectRunner().run(project_); }

Placement ProjectDetail::nextPlacement() const { return model_.defaultPlacement(int(project_.items.size())); }

void ProjectDetail::append(ProjectItem item) {
    Project copy = project_;
    copy.items.push_back(std::move(item));
    storeProject(model_, copy);
}

void ProjectDetail::addRunningApp(const RunningApplication& app) {
    if (!app.bundleIdentifier) return;
    const auto& s = model_.services();
    const std::string& id = *app.bundleIdentifier;
    const std::string name = app.localizedName.value_or(id);
    ProjectItem item = ProjectItem::make(*s.uuids, ProjectItem::Kind::app, id, name, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, nextPlacement());
    // One that cannot be started again is no item.
    if (!ProjectRunner::keepStartCommand(*s.workspace, item, app.pid)) {
        log::info(format("project: %s has no application entry and no command line to start it", name.c_str()));
        model_.lastResult = "Couldn’t add " + isolatedName(name) + kCannotStart;
        return;
    }
    append(std::move(item));
}

void ProjectDetail::whenChosen(OpenPanel::Content content, void (ProjectDetail::*add)(const std::string&)) {
    // The panel answers after this editor may have been rebuilt or dropped, and the project
    // edited meanwhile: the choice goes into the project as it is stored then.
    std::weak_ptr<AppModel> weak = model_.weak_from_this();
    model_.services().alerts->runOpenPanel(
        {content}, [weak, id = project_.id, add](std::optional<std::string> chosen) {
            auto model = weak.lock();
            if (!model || !chosen) return;
            auto stored = model->projects().project(id);
            if (!stored) return;  // deleted while the panel was open
            ProjectDetail current(std::move(*stored), *model, [](bool) {});
            (current.*add)(*chosen);
        });
}

void ProjectDetail::addOtherApp() { whenChosen(OpenPanel::Content::applications, &ProjectDetail::addChosenApp); }

void ProjectDetail::addDocument() { whenChosen(OpenPanel::Content::anyFile, &ProjectDetail::addChosenDocument); }

void ProjectDetail::addChosenApp(const std::string& chosen) {
    const auto& s = model_.services();
    auto id = s.applications->bundleIdentifier(chosen);
    if (!id) return;
    append(ProjectItem::make(*s.uuids, ProjectItem::Kind::app, *id, applicationName(*s.applications, chosen),
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, nextPlacement()));
}

void ProjectDetail::addChosenDocument(const std::string& chosen) {
    const auto& s = model_.services();
    auto app = s.applications->defaultApplication(chosen);
    std::optional<std::string> id;
    if (app) id = s.applications->bundleIdentifier(*app);
    if (!id) {
        // Said where the user looks, not dropped without a word.
        const std::string name = std::filesystem::path(chosen).filename().string();
        log::info(format("project: no application opens %s", name.c_str()));
        model_.lastResult = "Couldn’t add " + isolatedName(name) + kNoApplication;
        return;
    }
    // A document that cannot be bookmarked is still found by its path.
    std::optional<Bytes> bookmark;
    if (auto made = s.bookmarks->makeBookmark(chosen)) bookmark = Bytes{*made};
    append(ProjectItem::make(*s.uuids, ProjectItem::Kind::file, *id, applicationName(*s.applications, *app), chosen,
                             bookmark, std::nullopt, std::nullopt, nextPlacement()));
}

void ProjectDetail::addWebPage() { setAddingURL_(true); }

void ProjectDetail::finishWebPage(std::optional<ProjectItem> item) {
    // Storing rebuilds the editor, which may replace this one: the pane's setter is kept.
    auto setAddingURL = setAddingURL_;
    if (item) append(std::move(*item));
    setAddingURL(false);
}

} // namespace qb
