#pragma once
// Installed applications on this machine: a desktop entry named after the bundle
// identifier ("org.mozilla.firefox.desktop") in the user's or the system's application
// folders (XDG data directories). The entry's location is the application's; its "Name"
// and "Icon" keys give the shown name and the icon (a file when absolute, else a name of
// the icon theme).
#include "Platform/ApplicationLocator.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qb {

// The user's application folder first, then the system's, in the XDG order.
std::vector<std::filesystem::path> applicationFolders();

class LinuxApplicationLocator : public ApplicationLocator {
public:
    bool isInstalled(const std::string& bundleID) override;
    std::optional<std::string> location(const std::string& bundleID) override;
    IconReference icon(const std::string& location) override;
    std::optional<std::string> displayName(const std::string& location) override;

    // The keys of the "[Desktop Entry]" group of a desktop entry's text, values unescaped.
    static std::map<std::string, std::string> desktopEntryKeys(const std::string& text);
    // The icon when an entry names none.
    static constexpr const char* kGenericIcon = "application-x-executable";
};

} // namespace qb
