#include "Platform/Linux/LinuxApplicationLocator.h"

#include "Platform/Linux/DesktopEntries.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace qb {

std::vector<std::filesystem::path> applicationFolders() {
    std::vector<std::filesystem::path> out;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) out.emplace_back(std::filesystem::path(dataHome) / "applications");
    else if (home && *home) out.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ':'))
        if (!item.empty()) out.emplace_back(std::filesystem::path(item) / "applications");
    return out;
}

bool LinuxApplicationLocator::isInstalled(const std::string& bundleID) { return location(bundleID).has_value(); }

std::optional<std::string> LinuxApplicationLocator::location(const std::string& bundleID) {
    return desktop::entryForID(bundleID);
}

std::vector<OfferedApplication> LinuxApplicationLocator::offeredApplications() {
    std::vector<OfferedApplication> offered;
    auto all = desktop::catalog();
    if (!all) return offered;
    for (const auto& entry : all->entries) {
        if (!entry.facts.shown || !entry.facts.id) continue;
        // One the desktop ignores (a program that is not there) is no application to offer.
        if (!desktop::entryForID(*entry.facts.id)) continue;
        offered.push_back({*entry.facts.id, entry.categories});
    }
    return offered;
}

IconReference LinuxApplicationLocator::icon(const std::string& location) {
    auto entry = desktop::readEntry(location);
    if (entry && entry->icon)
        return {entry->iconIsFile ? IconReference::Kind::file : IconReference::Kind::themed, *entry->icon, {}};
    return {IconReference::Kind::themed, kGenericIcon, {}};
}

std::optional<std::string> LinuxApplicationLocator::displayName(const std::string& location) {
    auto entry = desktop::readEntry(location);
    if (!entry) return std::nullopt;
    return entry->name;
}

std::optional<std::string> LinuxApplicationLocator::defaultApplication(const std::string& documentPath) {
    auto type = desktop::contentType(documentPath);
    if (!type) return std::nullopt;
    return desktop::defaultEntryForType(*type);
}

std::optional<std::string> LinuxApplicationLocator::bundleIdentifier(const std::string& location) {
    auto entry = desktop::readEntry(location);
    if (!entry || !entry->id) return std::nullopt;
    // An entry another one shadows (the user's copy of a system entry) is not the
    // application its identifier names.
    auto found = this->location(*entry->id);
    std::error_code ec;
    if (!found || !std::filesystem::equivalent(*found, location, ec)) return std::nullopt;
    return entry->id;
}

bool LinuxApplicationLocator::isOfferedByLauncher(const std::string& bundleID) {
    return desktop::launcherOffers(bundleID);
}

std::optional<std::string> LinuxApplicationLocator::formerKeyApplication(const std::string& key) {
    if (desktop::entryForID(key)) return std::nullopt;
    auto all = desktop::catalog();
    if (auto i = desktop::entryForWindowClass(all->entries, key)) return all->entries[*i].facts.id;
    return std::nullopt;
}

} // namespace qb
