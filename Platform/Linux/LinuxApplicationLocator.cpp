#include "Platform/Linux/LinuxApplicationLocator.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The escapes a desktop entry's string values may hold.
std::string unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (char c = value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += '\\', out += c;
        }
    }
    return out;
}

// Entries are small; a file far beyond any desktop entry is not read.
constexpr std::uintmax_t kMaxEntryBytes = 1 << 20;

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxEntryBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::map<std::string, std::string>> readEntry(const std::string& location) {
    auto text = readSmallFile(location);
    if (!text) return std::nullopt;
    return LinuxApplicationLocator::desktopEntryKeys(*text);
}

// The "mimeapps.list" files in the XDG order of reading: the user's
// configuration, the system's, then beside the application folders.
std::vector<std::filesystem::path> mimeAppsLists() {
    std::vector<std::filesystem::path> out;
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && *configHome) out.emplace_back(std::filesystem::path(configHome) / "mimeapps.list");
    else if (home && *home) out.emplace_back(std::filesystem::path(home) / ".config/mimeapps.list");
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::stringstream ss(dirs && *dirs ? dirs : "/etc/xdg");
    std::string item;
    while (std::getline(ss, item, ':'))
        if (!item.empty()) out.emplace_back(std::filesystem::path(item) / "mimeapps.list");
    for (const auto& folder : applicationFolders()) out.push_back(folder / "mimeapps.list");
    return out;
}

} // namespace

std::map<std::string, std::string> LinuxApplicationLocator::desktopEntryKeys(const std::string& text) {
    return groupKeys(text, "[Desktop Entry]");
}

std::map<std::string, std::string> LinuxApplicationLocator::groupKeys(const std::string& text,
                                                                      const std::string& group) {
    std::map<std::string, std::string> keys;
    std::stringstream in(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            inGroup = t == group;
            continue;
        }
        if (!inGroup) continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(t.substr(0, eq));
        // The first occurrence counts, as in every reader of these files.
        if (!key.empty()) keys.emplace(key, unescape(trim(t.substr(eq + 1))));
    }
    return keys;
}

bool LinuxApplicationLocator::isInstalled(const std::string& bundleID) { return location(bundleID).has_value(); }

std::optional<std::string> LinuxApplicationLocator::location(const std::string& bundleID) {
    // A bundle identifier is a reverse-DNS name; anything with a path separator is not one.
    if (bundleID.empty() || bundleID.find('/') != std::string::npos || bundleID == "." || bundleID == "..")
        return std::nullopt;
    std::error_code ec;
    for (const auto& folder : applicationFolders()) {
        auto path = folder / (bundleID + ".desktop");
        if (std::filesystem::is_regular_file(path, ec)) return path.string();
    }
    return std::nullopt;
}

IconReference LinuxApplicationLocator::icon(const std::string& location) {
    auto keys = readEntry(location);
    if (keys) {
        auto it = keys->find("Icon");
        if (it != keys->end() && !it->second.empty()) {
            if (it->second.front() == '/') return {IconReference::Kind::file, it->second, {}};
            return {IconReference::Kind::themed, it->second, {}};
        }
    }
    return {IconReference::Kind::themed, kGenericIcon, {}};
}

std::optional<std::string> LinuxApplicationLocator::displayName(const std::string& location) {
    auto keys = readEntry(location);
    if (!keys) return std::nullopt;
    auto it = keys->find("Name");
    if (it == keys->end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::optional<std::string> LinuxApplicationLocator::defaultApplication(const std::string& documentPath) {
    if (!mimeTypeOf_) return std::nullopt;
    auto mime = mimeTypeOf_(documentPath);
    if (!mime || mime->empty()) return std::nullopt;
    for (const auto& list : mimeAppsLists()) {
        auto text = readSmallFile(list);
        if (!text) continue;
        auto keys = groupKeys(*text, "[Default Applications]");
        auto it = keys.find(*mime);
        if (it == keys.end()) continue;
        std::stringstream entries(it->second);
        std::string entry;
        while (std::getline(entries, entry, ';')) {
            const std::string suffix = ".desktop";
            if (entry.size() <= suffix.size() || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            if (auto found = location(entry.substr(0, entry.size() - suffix.size()))) return found;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LinuxApplicationLocator::bundleIdentifier(const std::string& location) {
    std::filesystem::path path(location);
    if (path.extension() != ".desktop") return std::nullopt;
    std::string id = path.stem().string();
    // Only an entry the look-up by identifier finds again is an application here.
    auto found = this->location(id);
    std::error_code ec;
    if (!found || !std::filesystem::equivalent(*found, path, ec)) return std::nullopt;
    return id;
}

} // namespace qb
