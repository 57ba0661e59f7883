#include "Platform/Linux/LinuxUIPreferences.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace qb {

namespace {
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}
} // namespace

LinuxUIPreferences::LinuxUIPreferences() {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) config = std::filesystem::path(home) / ".config";
    if (!config.empty()) files_ = {config / "gtk-3.0" / "settings.ini", config / "gtk-4.0" / "settings.ini"};
}

LinuxUIPreferences::LinuxUIPreferences(std::vector<std::filesystem::path> settingsFiles)
    : files_(std::move(settingsFiles)) {}

std::optional<bool> LinuxUIPreferences::animationsEnabled(const std::string& iniText) {
    std::istringstream in(iniText);
    std::string line;
    bool inSettings = false;
    std::optional<bool> value;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            inSettings = line == "[Settings]";
            continue;
        }
        if (!inSettings) continue;
        auto eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != "gtk-enable-animations") continue;
        std::string v = trim(line.substr(eq + 1));
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (v == "true" || v == "1" || v == "yes") value = true;
        else if (v == "false" || v == "0" || v == "no") value = false;
    }
    return value;
}

bool LinuxUIPreferences::reduceMotion() {
    // Read on every call: the user may change the setting while the program runs.
    std::optional<bool> enabled;
    for (const auto& file : files_) {
        std::ifstream in(file);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        if (auto v = animationsEnabled(text.str())) enabled = v;
    }
    return enabled.has_value() && !*enabled;
}

} // namespace qb
