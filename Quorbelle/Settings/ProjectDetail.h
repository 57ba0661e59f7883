#pragma once
// The editor of one project: its name, its hot key, "Open Project Now", its items in
// opening order, and the ways to add an application, a document or a web page. It works
// on the project as stored when it was built; every change stores a changed copy, and the
// model's change notification builds the editor again from the store.
#include "Platform/Alerts.h"
#include "Platform/Workspace.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/Settings/ItemRow.h"
#include "WindowCore/Projects.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class ProjectDetail {
public:
    static constexpr const char* kNameLabel = "Name";
    static constexpr const char* kShortcutLabel = "Shortcut";
    static constexpr const char* kOpenNow = "Open Project Now";
    static constexpr const char* kOpenNowSymbol = "play.fill";
    static constexpr const char* kItemsHeader = "Opens, in this order";
    static constexpr const char* kNoItems = "Nothing yet — add apps, documents or web pages below.";
    static constexpr const char* kAddApp = "Add App";
    static constexpr const char* kOtherApp = "Other App…";
    static constexpr const char* kAddDocument = "Add Document…";
    static constexpr const char* kAddWebPage = "Add Web Page…";
    // After "Couldn’t add NAME" when nothing would start a running program again.
    static constexpr const char* kCannotStart = ": no desktop entry or command line starts it again";
    // After "Couldn’t add NAME" when no application opens the chosen document.
    static constexpr const char* kNoApplication = ": no application opens this kind of document";

    // `setAddingURL` is the pane's: true while the Add Web Page sheet is open.
    ProjectDetail(Project project, AppModel& model, std::function<void(bool)> setAddingURL);

    const Project& project() const { return project_; }
    AppModel& model() const { return model_; }
    // The project's combination when it has both parts.
    std::optional<KeyCombo> combo() const;
    bool canOpenNow() const { return !project_.items.empty(); }
    bool showsNoItemsText() const { return project_.items.empty(); }
    std::vector<ItemRow> rows() const;
    // The entries of "Add App" before its divider: the running applications, read anew.
    std::vector<RunningApplication> runningApps() const;
    // The title of a running application's entry (empty without a name).
    static std::string entryTitle(const RunningApplication& app) { return app.localizedName.value_or(""); }

    // Every keystroke of the name field: the text as typed, also empty.
    void rename(const std::string& name);
    // The hot key recorder's setter: none clears both parts.
    void setShortcut(std::optional<KeyCombo> combo);
    void openNow();
    // Adds the application; a program no installed application stands for is added with
    // the command line it runs, or refused in `lastResult` when it has none.
    void addRunningApp(const RunningApplication& app);
    // Each runs an open panel; a cancelled panel or an unknown choice adds nothing.
    void addOtherApp();
    void addDocument();
    void addWebPage();
    // The sheet's `done`: the item joins the project; the sheet closes in every case.
    void finishWebPage(std::optional<ProjectItem> item);
    // Where the sheet's item goes: the default place for the next item.
    Placement nextPlacement() const;

private:
    void append(ProjectItem item);
    // Runs the open panel; its choice is added by `add` to the project as stored when it comes.
    void whenChosen(OpenPanel::Content content, void (ProjectDetail::*add)(const std::string&));
    void addChosenApp(const std::string& chosen);
    void addChosenDocument(const std::string& chosen);

    Project project_;
    AppModel& model_;
    std::function<void(bool)> setAddingURL_;
};

} // namespace qb
