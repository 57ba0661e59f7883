#include "Quorbelle/Settings/AddURLSheet.h"

#include "Platform/ApplicationLocator.h"
#include "Quorbelle/AppModel.h"
#include "WindowCore/WebAddress.h"

#include <filesystem>

namespace qb {

namespace {

// Every occurrence of ".app", case mattering.
std::string withoutAppSuffix(std::string name) {
    const std::string suffix = ".app";
    for (size_t at = name.find(suffix); at != std::string::npos; at = name.find(suffix, at)) name.erase(at, suffix.size());
    return name;
}

} // namespace

std::string applicationName(ApplicationLocator& applications, const std::string& location) {
    auto shown = applications.displayName(location);
    return withoutAppSuffix(shown ? *shown : std::filesystem::path(location).filename().string());
}

std::vector<InstalledBrowser> installedBrowsers(ApplicationLocator& applications) {
    std::vector<InstalledBrowser> out;
    for (const auto& id : Browsers::known()) {
        auto location = applications.location(id);
        if (!location) continue;
        out.push_back({id, applicationName(applications, *location)});
    }
    return out;
}

AddURLSheet::AddURLSheet(AppModel& model, Done done, Placement placement, std::optional<ProjectItem> editing)
    : model_(model), done_(std::move(done)), placement_(std::move(placement)), editing_(std::move(editing)) {}

void AddURLSheet::setBrowser(const std::string& id) {
    if (id == browser_) return;
    browser_ = id;
    profile_.clear();
}

std::vector<InstalledBrowser> AddURLSheet::browsers() const { return installedBrowsers(*model_.services().applications); }

std::vector<Browsers::Profile> AddURLSheet::profiles() const {
    const auto& s = model_.services();
    return Browsers::installedProfiles(browser_, *s.fileSystem, *s.text);
}

std::vector<AddURLSheet::ProfileOption> AddURLSheet::profileOptions() const {
    auto list = profiles();
    if (list.empty()) return {};
    std::vector<ProfileOption> out{{kLastUsed, ""}};
    for (const auto& p : list) out.push_back({p.name, p.folder});
    return out;
}

void AddURLSheet::prefill() {
    auto list = browsers();
    browser_ = list.empty() ? std::string() : list.front().id;
    profile_.clear();
    if (!editing_) return;
    url_ = editing_->url.value_or(kStartAddress);
    for (const auto& b : list)
        if (b.id == editing_->bundleID) {
            browser_ = b.id;
            profile_ = editing_->browserProfile.value_or("");
        }
}

bool AddURLSheet::addressHasHost(const std::string& text) { return WebAddress::pageAddress(text).has_value(); }

bool AddURLSheet::canAdd() const { return !browser_.empty() && addressHasHost(url_); }

std::string AddURLSheet::reason() const {
    const auto check = WebAddress::checkPage(url_);
    switch (check.problem) {
    case WebAddress::PageProblem::none: break;
    case WebAddress::PageProblem::notWeb: return kOnlyWeb;
    case WebAddress::PageProblem::notAnAddress: return kNoScheme;
    case WebAddress::PageProblem::blanks: return kBlanks;
    case WebAddress::PageProblem::badPort: return kBadPort;
    case WebAddress::PageProblem::badHost: return kBadHost;
    case WebAddress::PageProblem::noHost: {
        // "https://" as the sheet opens, or as left after clearing what followed it.
        const auto slashes = url_.find("://");
        const bool nothingTyped = slashes != std::string::npos &&
                                  url_.find_first_not_of(" \t", slashes + 3) == std::string::npos;
        if (!nothingTyped) return kNoHost;
        break;
    }
    }
    return browser_.empty() ? kNoBrowser : std::string();
}

void AddURLSheet::add() {
    if (!canAdd()) return;
    // Exactly the text the check accepted: a pasted line break would otherwise be stored
    // and the page never open.
    const std::string address = *WebAddress::pageAddress(url_);
    std::string name = kFallbackBrowserName;
    for (const auto& b : browsers())
        if (b.id == browser_) {
            name = b.name;
            break;
        }
    std::optional<std::string> profile;
    if (!profile_.empty()) profile = profile_;
    if (editing_) {
        // The page keeps its identity and its place; only what the sheet shows changes.
        ProjectItem page = *editing_;
        page.url = address;
        page.bundleID = browser_;
        page.appName = name;
        page.browserProfile = profile;
        done_(std::move(page));
        return;
    }
    auto item = ProjectItem::make(*model_.services().uuids, ProjectItem::Kind::url, browser_, name, std::nullopt,
                                  std::nullopt, address, profile, placement_);
    done_(std::move(item));
}

void AddURLSheet::cancel() { done_(std::nullopt); }

} // namespace qb
