#pragma once
// Turns the windows on screen into a new project: one item per window worth keeping (a web
// page when a browser says which page the window shows, a document when the window reports
// its file, else the application once), named by the user in a small dialog.
#include "WindowCore/Display.h"
#include "WindowCore/Projects.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class ProjectCapture {
public:
    // One page a browser window shows.
    struct Page {
        std::string title;
        std::string url;
        bool operator==(const Page&) const = default;
    };

    explicit ProjectCapture(AppModel& model) : model_(model) {}

    // The whole action: collect, ask for a name, store and report.
    void capture();
    // The items for the windows on screen, back to front, so that the front window opens
    // last and stays in front.
    std::vector<ProjectItem> captureProjectItems(const std::vector<Display>& displays);
    // The pages shown in the windows of one browser, one per window; none when the browser
    // cannot be asked or refuses.
    std::vector<Page> browserTabs(const std::string& bundleID);
    // The address of the page that belongs to a window title, or none. Case is ignored.
    static std::optional<std::string> matchBrowserTab(const std::string& title, const std::vector<Page>& pages,
                                                      TextServices& text);

private:
    AppModel& model_;
};

} // namespace qb
