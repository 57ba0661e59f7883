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

std::string trimmedSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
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

AddURLSheet::AddURLSheet(AppModel& model, Done done, Placement placement)
    : model_(model), done_(std::move(done)), placement_(std::move(placement)) {}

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
}

bool AddURLSheet::addressHasHost(const std::string& text) {
    // Spaces and control characters at the ends are dropped, and tabs and line breaks
    // inside, as browsers read what is typed; anything else must parse as it stands.
    std::string cleaned;
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t first = 0, end = cleaned.size();
    while (first < end && blank(cleaned[first])) ++first;
    while (end > first && blank(cleaned[end - 1])) --end;
    auto address = WebAddress::parse(cleaned.substr(first, end - first));
    return address && address->host;
}

bool AddURLSheet::canAdd() const { return !browser_.empty() && addressHasHost(url_); }

void AddURLSheet::add() {
    if (!canAdd()) return;
    std::string name = kFallbackBrowserName;
    for (const auto& b : browsers())
        if (b.id == browser_) {
            name = b.name;
            break;
        }
    std::optional<std::string> profile;
    if (!profile_.empty()) profile = profile_;
    auto item = ProjectItem::make(*model_.services().uuids, ProjectItem::Kind::url, browser_, name, std::nullopt,
                                  std::nullopt, trimmedSpacesAndTabs(url_), profile, placement_);
    done_(std::move(item));
}

void AddURLSheet::cancel() { done_(std::nullopt); }

} // namespace qb
