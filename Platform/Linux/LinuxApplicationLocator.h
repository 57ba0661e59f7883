#pragma once
// Installed applications on this machine: a desktop entry named after the bundle
// identifier ("org.mozilla.firefox.desktop") in the user's or the system's application
// folders (XDG data directories).
#include "Platform/ApplicationLocator.h"

#include <filesystem>
#include <vector>

namespace qb {

// The user's application folder first, then the system's, in the XDG order.
std::vector<std::filesystem::path> applicationFolders();

class LinuxApplicationLocator : public ApplicationLocator {
public:
    bool isInstalled(const std::string& bundleID) override;
};

} // namespace qb
