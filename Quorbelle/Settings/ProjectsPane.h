#pragma once
// The "Projects" pane: the list of projects with buttons to make an empty one, delete the
// selected one or capture the windows on screen, and the editor of the selected project
// (or a short explanation when none is selected). It keeps no copy of the projects: every
// read goes to the store, and every change goes there at once.
#include "Platform/Subscription.h"
#include "Quorbelle/PlatformWords.h"
#include "Quorbelle/Published.h"
#include "Quorbelle/Settings/ProjectDetail.h"
#include "WindowCore/Projects.h"
#include "WindowCore/UUID.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class ProjectsPane {
public:
    static constexpr const char* kTitle = "Projects";
    static constexpr double kListWidth = 220;
    static constexpr const char* kNewSymbol = "plus";
    static constexpr const char* kNewHelp = "New empty project";
    static constexpr const char* kDeleteSymbol = "minus";
    static constexpr const char* kDeleteHelp = "Delete project";
    static constexpr const char* kCapture = "Capture…";
    static constexpr const char* kCaptureHelp = "Save the windows on screen now as a project";
    static constexpr const char* kNewName = "Project";
    static constexpr const char* kEmptySymbol = "square.stack.3d.up";
    static constexpr const char* kEmptyText = "A project opens a set of apps, documents and web pages, each in its place.";
    // With "**bold**" spans.
    static constexpr const char* kEmptyHint = "Arrange your windows, then **Capture…** — or **+** to build one by hand.";

    struct Row {
        UUID id;
        std::string name;
        std::string caption;
        bool operator==(const Row&) const = default;
    };

    explicit ProjectsPane(AppModel& model) : model_(model) {}

    AppModel& model() const { return model_; }
    // One per project, in the store's order.
    std::vector<Row> rows() const;
    // The item count ("1 item", "3 items"), and " · " with the hot key when the project has one.
    static std::string caption(const Project& project, const PlatformWords& words);

    const std::optional<UUID>& selection() const { return selection_; }
    // A click on a row.
    void select(std::optional<UUID> id);
    bool canDelete() const { return selection_.has_value(); }
    // The project the editor shows; none shows the explanation.
    std::optional<Project> selectedProject() const;
    // The editor of the selected project, bound to this pane's `addingURL`.
    std::optional<ProjectDetail> detail();

    bool addingURL() const { return addingURL_; }
    void setAddingURL(bool on);

    void newProject();
    void deleteProject();
    void capture();
    // The pane comes on screen: the first project is selected when none is.
    void selectFirst();

    // The selection or `addingURL` changed.
    ChangeNotifier changed;

private:
    AppModel& model_;
    std::optional<UUID> selection_;
    bool addingURL_ = false;
};

} // namespace qb
