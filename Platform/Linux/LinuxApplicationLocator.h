#pragma once
// Installed applications on this machine: the desktop entry whose identifier is the bundle
// identifier ("org.mozilla.firefox.desktop"), found, read and chosen for documents as the
// desktop itself does it (see DesktopEntries.h). The entry's location is the
// application's; its name and icon are the ones the desktop shows.
#include "Platform/ApplicationLocator.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qb {

// The user's application folder first, then the system's, in the XDG order, read from the
// environment at each call (an open panel starts in the first that exists).
std::vector<std::filesystem::path> applicationFolders();

class LinuxApplicationLocator : public ApplicationLocator {
public:
    // An entry the desktop ignores (Hidden, a failing TryExec, a program that is not
    // there) is not installed.
    bool isInstalled(const std::string& bundleID) override;
    std::optional<std::string> location(const std::string& bundleID) override;
    IconReference icon(const std::string& location) override;
    std::optional<std::string> displayName(const std::string& location) override;
    // The entry the desktop opens the document with: its type from its name and first
    // bytes, then the desktop's defaults for that type.
    std::optional<std::string> defaultApplication(const std::string& documentPath) override;
    // An entry in one of the application folders that the look-up by identifier finds
    // again: its identifier without ".desktop".
    std::optional<std::string> bundleIdentifier(const std::string& location) override;
    // The entry for the identifier or window class (see `desktop::launcherOffers`), from
    // the entries as last read.
    bool isOfferedByLauncher(const std::string& bundleID) override;
    // The entries the launcher shows that the look-up by identifier finds, in the desktop's order.
    std::vector<OfferedApplication> offeredApplications() override;
    // A window class finds the entry its windows carry (see `desktop::entryForWindowClass`).
    std::optional<std::string> formerKeyApplication(const std::string& key) override;

    // The icon when an entry names none.
    static constexpr const char* kGenericIcon = "application-x-executable";
};

} // namespace qb
