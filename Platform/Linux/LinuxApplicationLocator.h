#pragma once
// Installed applications on this machine: a desktop entry named after the bundle
// identifier ("org.mozilla.firefox.desktop") in the user's or the system's application
// folders (XDG data directories).
#include "Platform/ApplicationLocator.h"

namespace qb {

class LinuxApplicationLocator : public ApplicationLocator {
public:
    bool isInstalled(const std::string& bundleID) override;
};

} // namespace qb
