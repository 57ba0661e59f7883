#include "Platform/Linux/LinuxApplicationLocator.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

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

bool LinuxApplicationLocator::isInstalled(const std::string& bundleID) {
    // A bundle identifier is a reverse-DNS name; anything with a path separator is not one.
    if (bundleID.empty() || bundleID.find('/') != std::string::npos || bundleID == "." || bundleID == "..")
        return false;
    std::error_code ec;
    for (const auto& folder : applicationFolders())
        if (std::filesystem::is_regular_file(folder / (bundleID + ".desktop"), ec)) return true;
    return false;
}

} // namespace qb
