#include "Quorbelle/Projects/ProjectCapture.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Projects/ProjectRunner.h"
#include "WindowCore/Format.h"
#include "WindowCore/Browsers.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/Logger.h"
#include "WindowCore/WebAddress.h"
#include "WindowCore/WindowInventory.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <map>
#include <set>

namespace qb {

namespace {

std::string trimmedOfSpacesAndTabs(const std::string& text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

void ProjectCapture::capture() {
    if (!model_.isTrusted) {
        model_.onboarding().show();
        return;
    }
    auto items = captureProjectItems(model_.displays);
    if (items.empty()) {
        model_.lastResult = std::string("No windows to capture");
        return;
    }
    long n = long(items.size());
    long d = std::count_if(items.begin(), items.end(), [](const ProjectItem& i) { return i.kind == ProjectItem::Kind::file; });
    long w = std::count_if(items.begin(), items.end(), [](const ProjectItem& i) { return i.kind == ProjectItem::Kind::url; });
    long a = n - d - w;

    TextFieldAlert alert;
    alert.message = "Save Current Layout as a Project";
    alert.informativeText = std::to_string(n) + " windows: " + std::to_string(a) + " apps, " + std::to_string(d) +
                            " documents, " + std::to_string(w) + " web pages. Each will reopen in the same place.";
    alert.fieldValue = model_.projects().uniqueName("Project");
    alert.fieldSize = Size{280, 24};
    alert.buttons = {"Save", "Cancel"};
    // The answer comes after this action has returned; the model may be gone by then.
    std::weak_ptr<AppModel> weak = model_.weak_from_this();
    model_.services().alerts->runTextFieldAlert(alert, [weak, n, items = std::move(items)](AlertAnswer answer) mutable {
        auto model = weak.lock();
        if (!model || answer.button != 0) return;  // Cancel: nothing stored, nothing said
        std::string name = trimmedOfSpacesAndTabs(answer.text);
        if (name.empty()) name = model->projects().uniqueName("Project");
        model->projects().upsert(Project::make(*model->services().uuids, name, std::move(items)));
        model->registerHotkeys();
        model->changed.notify();
        model->lastResult = "Saved project “" + isolatedName(name) + "” · " + std::to_string(n) + " windows";
    });
}

std::vector<ProjectItem> ProjectCapture::captureProjectItems(const std::vector<Display>& displays) {
    const auto& s = model_.services();
    // 1-2.
    double primaryHeight = Geometry::primaryHeight(displays);
    auto windows = WindowInventory::windows(s.accessibility, WindowInventory::regularApps(*s.workspace));
    std::erase_if(windows, [](const LiveWindow& w) { return w.descriptor.isMinimized || w.descriptor.isFullscreen; });

    // 3. Back to front; windows not on screen first, in the inventory's order.
    auto order = WindowInventory::onScreenOrder(*s.windowServer);
    auto position = [&](const LiveWindow& w) -> std::optional<size_t> {
        uint32_t number = w.descriptor.windowNumber.value_or(0);
        auto it = std::find(order.begin(), order.end(), number);
        if (it == order.end()) return std::nullopt;
        return size_t(it - order.begin());
    };
    std::stable_sort(windows.begin(), windows.end(), [&](const LiveWindow& x, const LiveWindow& y) {
        auto px = position(x), py = position(y);
        if (!py) return false;
        if (!px) return true;
        return *px > *py;
    });

    // 4-5.
    std::map<std::string, std::vector<Page>> pagesByBrowser;
    std::set<std::string> appsWithItem;
    const auto& known = Browsers::known();
    std::vector<ProjectItem> items;
    for (const auto& w : windows) {
        const auto& desc = w.descriptor;
        Rect screen = Geometry::flipped(desc.frame, primaryHeight);
        auto display = Geometry::display(screen, displays);
        if (!display) continue;
        Placement placement = Placement::captured(*display, screen);
        std::string appName = desc.appName.empty() ? desc.bundleID : desc.appName;

        if (std::find(known.begin(), known.end(), desc.bundleID) != known.end()) {
            auto cached = pagesByBrowser.find(desc.bundleID);
            // An empty answer is kept too: each browser is asked at most once.
            if (cached == pagesByBrowser.end()) cached = pagesByBrowser.emplace(desc.bundleID, browserTabs(desc.bundleID)).first;
            if (auto url = matchBrowserTab(desc.title, cached->second, *s.text)) {
                items.push_back(ProjectItem::make(*s.uuids, ProjectItem::Kind::url, desc.bundleID, appName, std::nullopt,
                                                  std::nullopt, *url, std::nullopt, placement));
                continue;
            }
        }
        std::optional<std::string> path;
        if (auto document = w.window->documentURL()) path = WebAddress::filePath(*document);
        if (path) {
            std::optional<Bytes> bookmark;
            if (auto made = s.bookmarks->makeBookmark(*path)) bookmark = Bytes{made.value()};
            items.push_back(ProjectItem::make(*s.uuids, ProjectItem::Kind::file, desc.bundleID, appName, *path,
                                              std::move(bookmark), std::nullopt, std::nullopt, placement));
            continue;
        }
        if (appsWithItem.insert(desc.bundleID).second) {
            auto item = ProjectItem::make(*s.uuids, ProjectItem::Kind::app, desc.bundleID, appName, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, placement);
            if (!ProjectRunner::keepStartCommand(*s.workspace, item, w.window->pid())) {
                log::info(format("capture: left out %s: no application entry and no command line to start it",
                                 appName.c_str()));
                continue;
            }
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::vector<ProjectCapture::Page> ProjectCapture::browserTabs(const std::string& bundleID) {
    std::string source;
    if (bundleID == "com.apple.Safari")
        source = "tell application id \"com.apple.Safari\" to get {name, URL of current tab} of every window";
    else if (Browsers::chromium().count(bundleID))
        source = "tell application id \"" + bundleID + "\" to get {title of active tab, URL of active tab} of every window";
    else
        return {};

    ScriptRun run = model_.services().scripting->run(source);
    if (run.kind == ScriptRun::Kind::notCreated) return {};
    if (run.kind == ScriptRun::Kind::error) {
        log::info("capture: " + bundleID + " pages unavailable " + run.error->description());
        return {};
    }
    // Two lists: the titles, then the addresses; anything else says nothing.
    const auto* both = run.result.asList();
    if (!both || both->size() != 2) return {};
    const auto* titles = (*both)[0].asList();
    const auto* urls = (*both)[1].asList();
    if (!titles || !urls) return {};
    std::vector<Page> pages;
    for (size_t i = 0; i < std::min(titles->size(), urls->size()); ++i) {
        const std::string* url = (*urls)[i].asText();
        if (!url || url->empty()) continue;
        const std::string* title = (*titles)[i].asText();
        pages.push_back({title ? *title : std::string(), *url});
    }
    return pages;
}

std::optional<std::string> ProjectCapture::matchBrowserTab(const std::string& title, const std::vector<Page>& pages,
                                                           TextServices& text) {
    if (pages.empty()) return std::nullopt;
    std::string lowered = text.lowercased(title);
    for (const auto& page : pages)
        if (text.lowercased(page.title) == lowered) return page.url;
    for (const auto& page : pages) {
        // An empty title is in every text: it tells nothing about the page either way.
        if (page.title.empty() || lowered.empty()) continue;
        std::string pageTitle = text.lowercased(page.title);
        if (lowered.find(pageTitle) != std::string::npos || pageTitle.find(lowered) != std::string::npos)
            return page.url;
    }
    if (pages.size() == 1) return pages.front().url;
    return std::nullopt;
}

} // namespace qb
