#pragma once
// Installed applications on this machine: a desktop entry named after the bundle
// identifier ("org.mozilla.firefox.desktop") in the user's or the system's application
// folders (XDG data directories). The entry's location is the application's; its "Name"
// and "Icon" keys give the shown name and the icon (a file when absolute, else a name of
// the icon theme).
#include "Platform/ApplicationLocator.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qb {

// The user's application folder first, then the system's, in the XDG order.
std::vector<std::filesystem::path> applicationFolders();

class LinuxApplicationLocator : public ApplicationLocator {
public:
    // Gives a file's MIME type ("text/plain"); none when it cannot tell. Without it no
    // document has a default application.
    using MimeTypeOf = std::function<std::optional<std::string>(const std::string& path)>;
    explicit LinuxApplicationLocator(MimeTypeOf mimeTypeOf = {}) : mimeTypeOf_(std::move(mimeTypeOf)) {}

    bool isInstalled(const std::string& bundleID) override;
    std::optional<std::string> location(const std::string& bundleID) override;
    IconReference icon(const std::string& location) override;
    std::optional<std::string> displayName(const std::string& location) override;
    // The first installed entry the "[Default Applications]" groups of the "mimeapps.list"
    // files name for the document's MIME type, in the XDG order of those files.
    std::optional<std::string> defaultApplication(const std::string& documentPath) override;
    // A desktop entry in one of the application folders: its file name without ".desktop".
    std::optional<std::string> bundleIdentifier(const std::string& location) override;

    // The keys of the "[Desktop Entry]" group of a desktop entry's text, values unescaped.
    static std::map<std::string, std::string> desktopEntryKeys(const std::string& text);
    // The same for any group ("[Default Applications]").
    static std::map<std::string, std::string> groupKeys(const std::string& text, const std::string& group);
    // The icon when an entry names none.
    static constexpr const char* kGenericIcon = "application-x-executable";

private:
    MimeTypeOf mimeTypeOf_;
};

} // namespace qb
